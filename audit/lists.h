#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "audit/audit.h"
#include "core/tables.h"

namespace audit::detail {

// What a student comparing himself with a school needs: its admitted students as linked.
struct Digest {
  int32_t admitted = 0;
  uint16_t low = 0;         // lowest score admitted
  uint16_t worstAtLow = 0;  // highest choice number among those admitted at that score
};

// Every school's chain walked once, guarded against links out of range and entries met twice,
// so that corrupt tables still cost one pass.
struct Lists {
  std::vector<int32_t> entries;    // Rank positions, school after school, first admitted first
  std::vector<int32_t> begin;      // school c: entries[begin[c] .. begin[c + 1])
  std::vector<bool> cut;           // the chain left 1..TotStud
  std::vector<Finding> repeated;   // entries met a second time; the walk stops
  std::vector<uint16_t> listedAt;  // by student number: the school whose list first held him
  std::vector<Digest> digest;
};

Lists Gather(const core::Tables& t);

// The justified-envy rule broken when a student of this score, who named the school as choice a,
// is not in it; none when it turned him down rightly.
inline std::optional<Rule> Envy(const Digest& d, uint16_t seats, uint16_t score, uint16_t a) {
  if (d.admitted < seats) return Rule::FreeSeat;
  if (d.admitted == 0) return std::nullopt;  // a school without seats owes nobody
  if (d.low < score) return Rule::BaseBelow;
  if (d.low == score && d.worstAtLow > a) return Rule::TieWorse;
  if (d.low == score && d.worstAtLow == a) return Rule::TieExtra;
  return std::nullopt;
}

// Envy in one comparison, for the pass over every choice: it applies exactly when
// Claim(score, a) >= Bar(d, seats), a higher score or, at the same score, a better choice.
inline uint32_t Bar(const Digest& d, uint16_t seats) {
  if (d.admitted < seats) return 0;
  if (d.admitted == 0) return UINT32_MAX;
  return uint32_t{d.low} << 16 | (0xFFFFu - d.worstAtLow);
}
inline uint32_t Claim(uint16_t score, uint16_t a) {
  return uint32_t{score} << 16 | (0xFFFFu - a);
}

int32_t Students(const core::Tables& t);
int32_t Choices(const core::Tables& t);

}  // namespace audit::detail
