#include "report/charts.h"

#include <algorithm>

namespace report {
namespace {

SchoolBar Bar(const core::SchoolFigures& f, uint16_t minimum) {
  const int32_t extras = f.admitted > f.seats ? f.admitted - f.seats : 0;
  return {f.school, f.seats, f.admitted, extras, f.base, f.top, minimum};
}

// The smallest width from 1, 2, 5 times a power of ten that needs at most kBands bands, the
// first starting at a multiple of the width at or below lo.
uint16_t Width(int lo, int hi) {
  for (int unit = 1;; unit *= 10)
    for (int m : {1, 2, 5})
      if (hi / (unit * m) - lo / (unit * m) + 1 <= kBands) return static_cast<uint16_t>(unit * m);
}

ScoreBands Bands(const core::Tables& t) {
  ScoreBands b;
  if (t.TotStud < 1) return b;
  uint16_t lo = UINT16_MAX, hi = 0;
  for (int32_t s = 1; s <= t.TotStud; ++s) {
    lo = std::min(lo, t.Stud[s].Score);
    hi = std::max(hi, t.Stud[s].Score);
  }
  b.width = Width(lo, hi);
  b.low = static_cast<uint16_t>(lo - lo % b.width);
  const auto n = static_cast<size_t>(b.Band(hi) + 1);
  b.students.assign(n, 0);
  b.admitted.assign(n, 0);
  for (int32_t s = 1; s <= t.TotStud; ++s) {
    const core::TStudRec& st = t.Stud[s];
    const int i = b.Band(st.Score);
    ++b.students[i];
    if (st.School != 0) ++b.admitted[i];
  }
  return b;
}

}  // namespace

ChartData Charts(const core::Engine& e) {
  ChartData d;
  if (!e.Placed()) return d;
  for (const core::SchoolFigures& f : e.SchoolTable())
    d.bySchool.push_back(Bar(f, e.Tables().Sch[f.school].MinScore));
  for (uint16_t c : e.SchoolsByBase()) d.byBase.push_back(d.bySchool[c - 1]);
  d.scores = Bands(e.Tables());
  return d;
}

}  // namespace report
