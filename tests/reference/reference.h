#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/context.h"
#include "core/placement.h"
#include "core/tables.h"

// The straightforward build of the three steps, one draw, one call and one try at a time. The
// fast core is checked against it and measured beside it.
namespace reference {

uint32_t NextRandom(uint32_t& seed, uint32_t n);
uint16_t RandRange(uint32_t& seed, uint16_t lo, uint16_t hi);
// Students 1..TotStud with TotCh slots each, into tables sized for them.
void InitStudents(core::Tables& t, core::Context& run, core::Progress& p);
void InitSchools(core::Tables& t, core::Context& run);

void QSortStud(core::Tables& t, core::Context& run, core::Progress& p, int32_t L, int32_t R);
void QSortSch(core::Tables& t, core::Context& run, core::Progress& p, uint16_t L, uint16_t R);

void PlaceStudents(core::Tables& t, core::Trace& trace);

}  // namespace reference
