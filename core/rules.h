#pragma once

#include <cstdint>

namespace core {

// Students equal in score and choice number who reach a school's last seat together.
enum class TieRule : uint8_t {
  All,      // all admitted, the extras above the seats
  None,     // none admitted when they do not all fit; the seats stay free
  Lottery,  // higher lottery number first, exactly the seats filled
};

// The rules a placement follows beyond the population's own (its minimum scores and pools).
struct Rules {
  TieRule ties = TieRule::All;
  uint32_t lotterySeed = 0;  // student i's lottery number: the generator's state i steps after it
  friend bool operator==(const Rules&, const Rules&) = default;
};

}  // namespace core
