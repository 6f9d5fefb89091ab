#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/context.h"
#include "core/tables.h"

namespace core {

// The linear congruential recurrence behind every draw: seed := seed * RandMul + RandInc.
inline constexpr uint32_t RandMul = 134775813u;
inline constexpr uint32_t RandInc = 1u;

// A draw in 0..n-1 from the recurrence held in seed.
uint32_t NextRandom(uint32_t& seed, uint32_t n);
uint16_t RandRange(uint32_t& seed, uint16_t lo, uint16_t hi);
// The seed after draws more draws, in O(log draws) steps.
uint32_t Advance(uint32_t seed, uint64_t draws);
// Draws one student takes (his score, then his choice slots), and one whole population (its
// students, then one for each school's seats).
uint64_t DrawsOfStudent(int32_t choices);
uint64_t DrawsOfPopulation(int32_t students, int32_t choices);

// Students 1..TotStud with TotCh choice slots each and their ranking entries, one tick each;
// the tables are sized for them.
void InitStudents(Tables& t, Context& run, Progress& p);
// All schools, empty, with fresh capacities; draws after the students'.
void InitSchools(Tables& t, Context& run);

// A population drawn from `from` into t, whose pages are reused: from.TotStud draws from seed,
// draw j = NextRandom(TotStud) + 1 naming the student copied as student j with his name, score,
// category and list; the schools, pools and categories as from has them. The ranking and the
// placement fields are left to the engine to set.
void Resample(const Tables& from, uint32_t seed, Tables& t);

}  // namespace core
