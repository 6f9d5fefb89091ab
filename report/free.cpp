/*
 * Counts the seats a finished placement left free and finds one reason for each set of seats,
 * general or reserved. It first marks the sets that still have room, then lets worker threads walk
 * the students' lists and note which of those sets turned somebody down, and last merges the notes
 * and sorts the free seats by reason.
 */
#include "report/free.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace report {

FreeSeats Free(const core::Tables& t, const core::Rules& rules, const core::Executor& exec) {
  // Seats: school c's general seats are c, pool p is TotSch + p.
  const auto pools = static_cast<int32_t>(t.Pools.size() > 0 ? t.Pools.size() - 1 : 0);
  const int32_t seats = t.TotSch + pools;
  std::vector<uint8_t> open(static_cast<std::size_t>(seats) + 1);
  uint16_t highestMinimum = 0;
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    // Tie extras can push Count past Seats; such a school is not open, so the subtraction below
    // stays positive.
    open[c] = t.Sch[c].Count < t.Sch[c].Seats;
    highestMinimum = std::max(highestMinimum, t.Sch[c].MinScore);
  }
  for (int32_t p = 1; p <= pools; ++p) open[t.TotSch + p] = t.Pools[p].Count < t.Pools[p].Seats;

  const bool none = rules.ties == core::TieRule::None;
  constexpr uint8_t kNone = 1, kMinimum = 2;
  constexpr int32_t kBlock = 8192;
  const int32_t blocks = (t.TotStud + kBlock - 1) / kBlock;
  const int32_t threads = exec.Workers(blocks, 1);
  // One array per thread, so marking needs no lock; the arrays are ORed at the end, which makes
  // the split of the work irrelevant.
  std::vector<std::vector<uint8_t>> marks(static_cast<std::size_t>(threads));
  std::atomic<int32_t> next{0};
  exec.RunEach(threads, [&](int32_t k) {
    std::vector<uint8_t>& mark = marks[static_cast<std::size_t>(k)];
    mark.assign(open.size(), 0);
    auto refused = [&](int32_t b, uint16_t score, uint16_t c) {
      if (!open[b]) return;
      if (score < t.Sch[c].MinScore)
        mark[b] |= kMinimum;
      else if (none)
        mark[b] |= kNone;
    };
    for (int32_t blk; (blk = next.fetch_add(1)) < blocks;) {
      const int32_t end = std::min(t.TotStud, (blk + 1) * kBlock);
      for (int32_t s = blk * kBlock + 1; s <= end; ++s) {
        const core::TStudRec& st = t.Stud[s];
        // Without the none rule a mark needs a score below some school's minimum.
        if (!none && st.Score >= highestMinimum) continue;  // no refusal of his can count
        const uint16_t* choice = t.Choice(s);
        const int32_t last = st.School != 0 ? st.ChoiceNo : t.TotCh;
        for (int32_t a = 1; a <= last && choice[a] != 0; ++a) {
          const uint16_t c = choice[a];
          if (c > t.TotSch) continue;
          const bool admitting = st.School != 0 && a == st.ChoiceNo;
          // General seats took him, so nothing here refused him. When a pool took him, the general
          // seats did refuse him, and they are marked before the list ends.
          if (admitting && st.Pool == 0) break;
          refused(c, st.Score, c);
          if (const int32_t p = admitting ? 0 : t.Pool(c, st.Category); p != 0)
            refused(t.TotSch + p, st.Score, c);
        }
      }
    }
  });

  FreeSeats f;
  for (int32_t b = 1; b <= seats; ++b) {
    if (!open[b]) continue;
    uint8_t why = 0;
    for (const std::vector<uint8_t>& m : marks) why |= m[b];
    const int64_t n = b <= t.TotSch ? t.Sch[b].Seats - t.Sch[b].Count
                                    : t.Pools[b - t.TotSch].Seats - t.Pools[b - t.TotSch].Count;
    f.total += n;
    // A set with both marks counts under the none rule.
    if (why & kNone)
      f.byNone += n;
    else if (why & kMinimum)
      f.byMinimum += n;
    else if (b > t.TotSch)
      f.reservedUnclaimed += n;
    else
      f.generalUnclaimed += n;
  }
  return f;
}

}  // namespace report
