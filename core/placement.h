#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/tables.h"

namespace core {

// The one school whose admissions and evictions are always traced.
constexpr uint16_t TraceSch = 196;

// Places every student of the ranked population by the free-seat, tie-extra and eviction rules.
void PlaceStudents(Tables& t, Trace& trace);
// Sums the schools' seats and admissions into TotSeats and TotAdmitted.
void SumSchools(Tables& t);

}  // namespace core
