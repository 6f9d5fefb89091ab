#include "core/sort.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace core {
namespace {

uint16_t Key(const TRankRec& r) { return r.Score; }
uint16_t Key(const TSchRankRec& r) { return r.Key; }

// Hoare partition around the middle entry's key; equal keys stop both scans and are exchanged.
template <typename Entry, typename Index>
void QSort(Tables& t, Progress& p, Entry* a, Index L, Index R) {
  const uint16_t pivot = Key(a[(L + R) / 2]);
  Index i = L;
  Index j = R;
  do {
    while (pivot < Key(a[i])) ++i;
    while (pivot > Key(a[j])) --j;
    if (i <= j) {
      std::swap(a[i], a[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (L < j) QSort(t, p, a, L, j);
  if (i < R) QSort(t, p, a, i, R);
  ShowProgress(t, p, 100);
}

}  // namespace

void QSortStud(Tables& t, Progress& p, int32_t L, int32_t R) { QSort(t, p, t.Rank, L, R); }

void QSortSch(Tables& t, Progress& p, uint16_t L, uint16_t R) {
  // Signed indices: the scan below may step j to L-1, which must not wrap at L = 0.
  QSort(t, p, t.SchRank, int32_t{L}, int32_t{R});
}

void RelinkSchools(Tables& t) {
  std::vector<int32_t> admitted;
  for (int32_t pos = 1; pos <= t.TotStud; ++pos) {
    t.Rank[pos].Next = 0;
    if (t.Stud[t.Rank[pos].StudNo].School != 0) admitted.push_back(pos);
  }
  auto order = [&t](int32_t pos) {
    const TStudRec& s = t.Stud[t.Rank[pos].StudNo];
    return std::pair{s.School, s.Place};
  };
  std::sort(admitted.begin(), admitted.end(),
            [&](int32_t a, int32_t b) { return order(a) < order(b); });
  for (int c = 1; c <= MaxSch; ++c) t.Sch[c].Last = 0;
  for (int32_t pos : admitted) {
    TSchRec& sch = t.Sch[t.Stud[t.Rank[pos].StudNo].School];
    t.Rank[pos].Next = sch.Last;
    sch.Last = pos;
  }
}

}  // namespace core
