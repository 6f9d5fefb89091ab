/*
 * Lays each school's linked chain out as one run of Rank positions and sums it up in a Digest.
 * Schools are walked one after another because they share listedAt: whichever list reaches a
 * student first keeps him.
 */
#include "audit/lists.h"

#include <algorithm>

namespace audit::detail {

int32_t Students(const core::Tables& t) {
  return std::clamp(t.TotStud, 0, core::MaxStud);
}
int32_t Choices(const core::Tables& t) {
  return std::clamp(t.TotCh, 0, core::MaxCh);
}

Lists Gather(const core::Tables& t) {
  const int32_t n = Students(t);
  Lists l;
  const auto schools = static_cast<std::size_t>(std::max(t.TotSch, 0));
  l.begin.assign(schools + 2, 0);
  l.cut.assign(schools + 1, false);
  l.digest.assign(schools + 1, {});
  l.listedAt.assign(static_cast<std::size_t>(n) + 1, 0);
  l.entries.reserve(n);
  for (uint16_t c = 1; c <= t.TotSch; ++c) {
    const auto first = static_cast<int32_t>(l.entries.size());
    l.begin[c] = first;
    for (int32_t e = t.Sch[c].Last; e != 0; e = t.Rank[e].Next) {
      // The position is tested before Rank is read; a bad one becomes 0, which the next test
      // rejects.
      const int32_t sid = e >= 1 && e <= n ? t.Rank[e].StudNo : 0;
      if (sid < 1 || sid > n) {
        l.cut[c] = true;
        break;
      }
      // This also ends a chain that loops, so entries never outgrows the n reserved.
      if (l.listedAt[sid] != 0) {
        l.repeated.push_back({sid, c, Rule::ListMember, 0});
        break;
      }
      l.listedAt[sid] = c;
      l.entries.push_back(e);
    }
    // Chains run from the last admitted back to the first.
    std::reverse(l.entries.begin() + first, l.entries.end());

    Digest& d = l.digest[c];
    d.admitted = static_cast<int32_t>(l.entries.size()) - first;
    const auto from = l.entries.begin() + first;
    for (auto i = from; i != l.entries.end(); ++i) {
      const core::TStudRec& st = t.Stud[t.Rank[*i].StudNo];
      // Each lower score restarts the choice maximum: 900 by 1, 800 by 2 and 800 by 4 give low
      // 800, worstAtLow 4. Scanning every entry keeps this right for a list out of order.
      if (i == from || st.Score < d.low) {
        d.low = st.Score;
        d.worstAtLow = 0;
      }
      if (st.Score == d.low) d.worstAtLow = std::max(d.worstAtLow, st.ChoiceNo);
    }
  }
  l.begin[t.TotSch + 1] = static_cast<int32_t>(l.entries.size());
  return l;
}

}  // namespace audit::detail
