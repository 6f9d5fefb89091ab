#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "core/rules.h"
#include "core/tables.h"

namespace audit {

// What a placement must satisfy, re-derived from the final tables alone. "Seats" are a school's
// general seats or one of its pools; each has its own list.
enum class Rule : uint8_t {
  // structure
  ListCount,     // a list does not end at 0 after Count entries
  ListPlace,     // Place is not the position counted from the first admitted
  ListOrder,     // not highest score first, and by choice number within one score
  BaseTop,       // Base or Top disagree with the list
  ListMember,    // in the list of seats not his own, or twice
  NotListed,     // admitted but in no list
  ChoiceNo,      // Choice[ChoiceNo] does not name his school
  Unplaced,      // School 0 with ChoiceNo, Place, Pool or a link left set
  PoolCategory,  // in a pool of a category not his, or of one his school does not have
  // capacity
  OverCapacity,  // under all: beyond Seats without sharing score and choice number with the
                 // last regular seat
  BeyondSeats,   // under none or the lottery: beyond Seats at all
  BelowMinimum,  // admitted below the school's minimum score
  // justified envy, at seats tried before the admitting ones
  FreeSeat,    // a free seat, and no tie group too large for it turned down there
  BaseBelow,   // a lower score admitted
  TieWorse,    // admitted at his score through a worse choice number
  TieExtra,    // under all: admitted at his score through the same choice number
  TieSplit,    // under none: the same, where none of them should have been
  LotteryWon,  // under the lottery: the same, with a lower lottery number than his
};
constexpr int kRules = static_cast<int>(Rule::LotteryWon) + 1;

struct Finding {
  int32_t student;  // 0 for a finding about the seats as a whole
  uint16_t school;
  Rule rule;
  uint16_t choice;   // the choice number a justified-envy finding concerns; 0 otherwise
  uint8_t pool = 0;  // the category of the pool concerned; 0 = the general seats
};

struct Result {
  int32_t students = 0;
  int32_t schools = 0;
  int64_t total = 0;
  std::array<int64_t, kRules> byRule{};
  std::vector<Finding> shown;  // the first kShown findings, in the order the passes met them
  std::vector<std::string> categories;
};
constexpr std::size_t kShown = 20;

// A pass over the lists and one over the students' choices (two under the none rule), on the
// executor's threads; what it finds, and in which order, is the same on any number of them.
Result Check(const core::Tables& t, const core::Rules& rules = {}, const core::Executor& exec = {});
std::vector<std::string> AuditLines(const Result& r);

// Why seats the student tried did not admit him.
enum class Why : uint8_t {
  BaseAbove,      // full, with a lower score than any admitted
  TieBetter,      // full, and those admitted at his score came through a better choice
  BelowMinimum,   // his score is below the school's minimum
  TieTurnedDown,  // under none: a tie group too large for the seats left was turned down there
  LotteryLost,    // under the lottery: a tie at the last seat, and his number was lower
  Violation,
};

struct Step {
  uint16_t choice;
  uint16_t school;
  uint8_t pool = 0;  // the category of the pool; 0 = the general seats
  Why why = Why::BaseAbove;
  Rule rule = Rule::FreeSeat;  // for Why::Violation
  uint16_t base = 0;           // lowest score admitted
  uint16_t minimum = 0;        // for Why::BelowMinimum
  // For Why::TieTurnedDown: the group's score and choice number, its size, the seats left.
  uint16_t tieScore = 0, tieChoice = 0;
  int32_t tied = 0, room = 0;
  // For Why::LotteryLost: his number and the lowest one admitted in the tie.
  uint32_t lottery = 0, lowestAdmitted = 0;
};

struct Explanation {
  int32_t student = 0;
  uint16_t score = 0;
  // The seats tried before those that admitted him, or all when unplaced: at each school his
  // list names, the general seats, then his category's pool there.
  std::vector<Step> rejected;
  uint16_t school = 0;  // 0 = not admitted
  uint16_t choiceNo = 0;
  uint8_t pool = 0;
  int32_t place = 0;
  std::vector<std::string> categories;
};

// s in 1..TotStud.
Explanation Explain(const core::Tables& t, int32_t s, const core::Rules& rules = {},
                    const core::Executor& exec = {});
std::vector<std::string> ExplainLines(const Explanation& e);

// The rule in words, Windows-1253.
std::string RuleText(Rule r);

}  // namespace audit
