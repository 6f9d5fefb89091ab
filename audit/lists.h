#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "core/parallel.h"
#include "core/rules.h"
#include "core/tables.h"

namespace audit::detail {

// One school's general seats, or one of its pools, as its record holds them. School c's general
// seats are seats c; its pools follow all schools, pool p being seats TotSch + p.
struct Seats {
  uint16_t school = 0;
  uint8_t category = 0;  // 0 = the general seats
  uint16_t seats = 0;
  uint16_t minimum = 0;  // the school's
  int32_t count = 0;
  int32_t last = 0;
  uint16_t base = 0;
  uint16_t top = 0;
};

// What a student comparing himself with seats needs: its admitted students as linked, and
// under the none rule, where seats stayed free, the best rank turned down there.
struct Digest {
  int32_t admitted = 0;
  uint16_t low = 0;         // lowest score admitted
  uint16_t worstAtLow = 0;  // highest choice number among those admitted at that score
  uint32_t lowLottery = 0;  // under the lottery: lowest number among those at both
  uint32_t refused = 0;     // a Claim; 0 = nobody at or above the minimum turned down
  int32_t refusedTied = 0;  // how many were turned down at it
  // None left the seats free rightly: the tie group turned down could not all have fitted.
  bool TurnedDown(uint16_t seats) const {
    return refusedTied > 0 && int64_t{admitted} + refusedTied > seats;
  }
};

// Every list walked once, guarded against links out of range and entries met twice, so that
// corrupt tables still cost one pass.
struct Lists {
  int32_t schools = 0;
  std::vector<Seats> seats;        // entry 0 unused
  std::vector<int32_t> poolsFrom;  // school c's pools are seats poolsFrom[c] .. poolsFrom[c + 1]
  std::vector<int32_t> poolOf;     // [k * (schools + 1) + c]: school c's pool for category k
  std::vector<int32_t> entries;    // Rank positions, seats after seats, first admitted first
  std::vector<int32_t> begin;      // seats b: entries[begin[b] .. begin[b + 1])
  std::vector<uint8_t> cut;        // the list left 1..TotStud
  std::vector<int32_t> repeated;   // by seats: the student met a second time, where the walk
                                   // stopped; 0 = none
  std::vector<int32_t> listedAt;   // by student number: the seats whose list first held him
  std::vector<Digest> digest;

  int32_t Count() const { return static_cast<int32_t>(seats.size()) - 1; }
  // 0 also for a category no table can hold, which only corrupt records name.
  int32_t Pool(uint8_t category, uint16_t c) const {
    if (category == 0 || category > core::MaxCategories || c > schools) return 0;
    return poolOf[category * static_cast<std::size_t>(schools + 1) + c];
  }
};

// The lists, and the digests the rules need: the lottery's under it, the none rule's turned
// down ranks under that rule.
Lists Gather(const core::Tables& t, const core::Rules& rules, const core::Executor& exec);

// A rank in one comparison: a higher score or, at the same score, a better choice.
inline uint32_t Claim(uint16_t score, uint16_t a) {
  return uint32_t{score} << 16 | (0xFFFFu - a);
}

// The rule broken when a student of this score, who tried the seats through choice a, is not
// in them; none when they turned him down rightly. lottery() is his number, asked for only at
// a tie under the lottery.
template <typename Lottery>
std::optional<Rule> Envy(const Digest& d, const Seats& k, core::TieRule ties, uint16_t score,
                         uint16_t a, Lottery lottery) {
  if (score < k.minimum || k.seats == 0) return std::nullopt;
  if (d.admitted < k.seats) {
    if (ties != core::TieRule::None || !d.TurnedDown(k.seats)) return Rule::FreeSeat;
    if (d.admitted == 0) return std::nullopt;
  }
  if (d.low < score) return Rule::BaseBelow;
  if (d.low > score || d.worstAtLow < a) return std::nullopt;
  if (d.worstAtLow > a) return Rule::TieWorse;
  switch (ties) {
    case core::TieRule::All:
      return Rule::TieExtra;
    case core::TieRule::None:
      return Rule::TieSplit;
    case core::TieRule::Lottery:
      if (lottery() > d.lowLottery) return Rule::LotteryWon;
      return std::nullopt;
  }
  return std::nullopt;
}

// Envy may apply only where Claim(score, a) >= Bar(d, k, ties), so that the pass over every
// choice mostly compares once.
inline uint32_t Bar(const Digest& d, const Seats& k, core::TieRule ties) {
  if (k.seats == 0) return UINT32_MAX;
  const uint32_t minimum = uint32_t{k.minimum} << 16;
  if (d.admitted < k.seats && (ties != core::TieRule::None || !d.TurnedDown(k.seats)))
    return minimum;
  if (d.admitted == 0) return UINT32_MAX;
  const uint32_t low = Claim(d.low, d.worstAtLow);
  return low > minimum ? low : minimum;
}

// The seats student s tried and that turned him down, in order: at each school named above his
// admitting choice (every one when unplaced, up to ch), the general seats, then his category's
// pool; at the admitting choice, the general seats when a pool admitted him. fn(a, c, seats).
// Returns the choice number the walk stopped at: the admitting one, or the end of his list.
template <typename Fn>
int32_t Refusals(const core::Tables& t, const Lists& l, int32_t s, int32_t ch, Fn fn) {
  const core::TStudRec& st = t.Stud[s];
  const uint16_t* choice = t.Choice(s);
  const int32_t until = st.School != 0 ? std::min<int32_t>(st.ChoiceNo, ch) : ch;
  int32_t a = 1;
  for (; a <= until && choice[a] != 0; ++a) {
    const uint16_t c = choice[a];
    if (c > t.TotSch) continue;
    const auto a16 = static_cast<uint16_t>(a);
    const bool admitting = st.School != 0 && a == st.ChoiceNo;
    if (admitting && st.Pool == 0) break;
    fn(a16, c, int32_t{c});
    if (admitting) break;
    if (const int32_t p = l.Pool(st.Category, c); p != 0) fn(a16, c, p);
  }
  return a;
}

// "Σχολή 002", and a pool's category after it: "Σχολή 002 (quota)".
std::string SeatsName(uint16_t school, uint8_t pool, const std::vector<std::string>& categories);

int32_t Students(const core::Tables& t);
int32_t Choices(const core::Tables& t);

}  // namespace audit::detail
