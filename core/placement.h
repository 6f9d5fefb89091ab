#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/parallel.h"
#include "core/rules.h"
#include "core/tables.h"

namespace core {

// How a placement was made.
enum class Method : uint8_t {
  Process,  // today's eviction process
  Limits,   // by limits (core/limits.h)
};

// The placement of the ranked students under the rules. The eviction process places when the
// rules are the default ones and the population has no minimum score and no reserved seats,
// within ProcessBudget(t); when the budget runs out, or under any other rules, the limits place
// afresh. A run that the process finished reads as it always did; by limits every student gets
// the school and choice number the process would have given him wherever it finishes, each
// list is ordered by score, choice number, then lottery number under the lottery and ranking
// position otherwise, and the trace is PlaceByLimits's. The limits read and write the tables
// on the executor's threads, with the same outcome on any number.
Method PlaceStudents(Tables& t, const Rules& rules, Trace& trace, const Executor& exec = {});
// The same under the default rules.
void PlaceStudents(Tables& t, Trace& trace);

// Whether the eviction process may place t under the rules.
bool ByProcess(const Tables& t, const Rules& rules);
// Work units the eviction process may take on t: a multiple of what one pass over its students
// and lists takes, far above what generated populations take, yet short enough that giving up
// and placing by limits stays well within a second at the largest sizes.
int64_t ProcessBudget(const Tables& t);
// Today's eviction process, counting its work: a unit for each position visited and each
// student evicted; an eighth for each list slot scanned, each 64 positions passed over at once
// after a rewind, each position looked at when a school has a free seat again, and each 8
// schools looked at when the score changes. It stops once the work passes the budget, leaving
// the tables half placed and the trace with the lines of what it did.
struct Attempt {
  bool finished;
  int64_t work;
};
Attempt PlaceStudents(Tables& t, Trace& trace, int64_t budget);
// Places afresh by limits, writing every placement field: each student's School, ChoiceNo,
// Pool and Place (his position in his seats' list), each school's and pool's Count, Base, Top
// and list. The trace, in ranking order, has each admission to general seats that the process
// would have logged had it admitted him at his final place: the extra-seat line when that place
// is beyond the seats, the admission line when it is at or beyond them or at the traced school.
// No eviction lines, and none for reserved seats.
void PlaceByLimits(Tables& t, const Rules& rules, Trace& trace, const Executor& exec = {});

// Every placement field back to "nobody placed", as an initialisation leaves them.
void ClearPlacement(Tables& t);
// The schools' and pools' part of it, with the totals.
void ClearSeats(Tables& t);
// Sums the seats and admissions of every school and pool into TotSeats and TotAdmitted.
void SumSchools(Tables& t);

}  // namespace core
