#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/tables.h"

namespace core {

// A draw in 0..n-1 from the linear congruential recurrence held in seed.
uint32_t NextRandom(uint32_t& seed, uint32_t n);
uint16_t RandRange(uint32_t& seed, uint16_t lo, uint16_t hi);
// The seed after draws more draws, in O(log draws) steps.
uint32_t Advance(uint32_t seed, uint64_t draws);

// Students 1..TotStud with TotCh choice slots and their ranking entries, one tick each.
void InitStudents(Tables& t, Progress& p);
// All schools, empty, with fresh capacities; draws after the students'.
void InitSchools(Tables& t);

}  // namespace core
