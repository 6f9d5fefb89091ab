#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/tables.h"

namespace core {

// Places every student of the ranked population by the free-seat, tie-extra and eviction rules.
void PlaceStudents(Tables& t, Trace& trace);
// Sums the seats and admissions of every school and pool into TotSeats and TotAdmitted.
void SumSchools(Tables& t);

}  // namespace core
