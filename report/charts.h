#pragma once

#include <cstdint>
#include <vector>

#include "core/engine.h"

namespace report {

// One school as the charts show it: its seats split into those filled and those free, and the
// tie extras above them.
struct SchoolBar {
  uint16_t school;
  uint16_t seats;
  int32_t admitted;  // tie extras included
  int32_t extras;    // admitted beyond the seats
  uint16_t base;
  uint16_t top;
  uint16_t minimum;  // its minimum score; 0 = none
  friend bool operator==(const SchoolBar&, const SchoolBar&) = default;
};

// The scores of all students in bands of equal width; band i holds low + i*width and the
// width - 1 scores above it.
struct ScoreBands {
  uint16_t low = 0;
  uint16_t width = 1;
  std::vector<int32_t> students;  // per band
  std::vector<int32_t> admitted;  // per band, those of them in a school
  int Band(uint16_t score) const { return (score - low) / width; }
  friend bool operator==(const ScoreBands&, const ScoreBands&) = default;
};

// What the three charts draw; all empty without a placement.
struct ChartData {
  std::vector<SchoolBar> bySchool;  // school number order
  std::vector<SchoolBar> byBase;    // the sorted list's order: highest base first
  ScoreBands scores;
  friend bool operator==(const ChartData&, const ChartData&) = default;
};

// At most this many bands, of a round width.
constexpr int kBands = 60;

ChartData Charts(const core::Engine& e);

}  // namespace report
