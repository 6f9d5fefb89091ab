#pragma once

#include <cstdint>

#include "core/parallel.h"
#include "core/rules.h"
#include "core/tables.h"

namespace report {

// The seats a placement left free, general and reserved, each counted under the first of these
// that left its seats so: the none rule turned down a tie group at or above the minimum there;
// a student below the minimum was passed over there; nobody who could take them came, split
// into reserved and general seats. Reserved seats are never given to others.
struct FreeSeats {
  int64_t total = 0;
  int64_t byNone = 0;
  int64_t byMinimum = 0;
  int64_t reservedUnclaimed = 0;
  int64_t generalUnclaimed = 0;
  friend bool operator==(const FreeSeats&, const FreeSeats&) = default;
};

// From the final tables of a placement under these rules; the students' lists are read on the
// executor's threads, with the same result on any number of them.
FreeSeats Free(const core::Tables& t, const core::Rules& rules, const core::Executor& exec = {});

}  // namespace report
