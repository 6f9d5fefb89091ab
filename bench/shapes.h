#pragma once

#include <cstdint>
#include <string_view>

#include "core/parallel.h"
#include "core/tables.h"

// Synthetic populations the size of national placements, for measuring what a loaded population
// costs. The same shape always gives the same population, whatever the threads.
namespace shapes {

struct Shape {
  std::string_view name;
  int32_t students;
  int32_t choices;  // every list is this long
  int32_t schools;
};

inline constexpr Shape kShapes[] = {
    {"largest", 1000000, 112, 927},  // the most students with the longest lists
    {"places", 923000, 24, 13200},  {"programmes", 887000, 12, 13200},
    {"schools", 563000, 12, 7900},  {"engineering", 173000, 112, 927},
};

// nullptr when no shape has the name.
const Shape* Find(std::string_view name);

// Schools of unequal popularity (the chance to be named falls with a power of a random rank) and
// seats (about 0.85 a student in all, part by popularity, part at random), scores spread
// 1..20000 about 13000 with many ties, and lists without repeats.
core::Tables Make(const Shape& shape, const core::Executor& exec);

}  // namespace shapes
