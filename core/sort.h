#pragma once

#include <cstdint>

#include "core/channels.h"
#include "core/tables.h"

namespace core {

// Rank[L..R] by Score, highest first. The tie order of this exact quicksort decides placements.
void QSortStud(Tables& t, Progress& p, int32_t L, int32_t R);
// SchRank[L..R] by Key, highest first, by the same scheme.
void QSortSch(Tables& t, Progress& p, uint16_t L, uint16_t R);
// The same calls on any array of school keys, uncounted.
void SortSchoolsByKey(TSchRankRec* a, int32_t L, int32_t R);

// Reordering Rank moves entries under the schools' admitted lists, whose links are positions;
// this threads every list again from the student records, in order of Place.
void RelinkSchools(Tables& t);
// SchRank from the bases, sorted highest first; ticks as the sort does.
void RankSchools(Tables& t, Progress& p);

}  // namespace core
