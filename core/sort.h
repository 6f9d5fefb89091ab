#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/context.h"
#include "core/tables.h"

namespace core {

// Rank[L..R] by Score, highest first. The tie order of this exact quicksort decides placements.
// Its work is bounded: on an order that would make it quadratic it gives up and ranks equal
// scores by student number instead.
void QSortStud(Tables& t, Context& run, Progress& p, int32_t L, int32_t R);
// SchRank[L..R] by Key, highest first, by the same scheme and bound.
void QSortSch(Tables& t, Context& run, Progress& p, int32_t L, int32_t R);
// The same calls on any array of school keys, uncounted.
void SortSchoolsByKey(TSchRankRec* a, int32_t L, int32_t R);

// Reordering Rank moves entries under the seats' admitted lists, whose links are positions;
// this threads every list again from the student records, in order of Place.
void RelinkSchools(Tables& t);
// SchRank from the bases, sorted highest first; ticks as the sort does.
void RankSchools(Tables& t, Context& run, Progress& p);

}  // namespace core
