#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tables.h"

namespace audit {

// What a placement must satisfy, re-derived from the final tables alone.
enum class Rule : uint8_t {
  // structure
  ListCount,   // a school's chain does not end at 0 after Count entries
  ListPlace,   // Place is not the position counted from the first admitted
  ListOrder,   // not highest score first, and by choice number within one score
  BaseTop,     // Base or Top disagree with the list
  ListMember,  // in the list of a school not his own, or twice
  NotListed,   // admitted but in no list
  ChoiceNo,    // Choice[ChoiceNo] does not name his school
  Unplaced,    // School 0 with ChoiceNo, Place or a link left set
  // capacity
  OverCapacity,  // beyond Seats without sharing score and choice number with the last regular seat
  // justified envy, at a school named before the admitting choice
  FreeSeat,
  BaseBelow,
  TieWorse,  // admitted at his score through a worse choice number
  TieExtra,  // admitted at his score through the same choice number: he was owed an extra seat
};
constexpr int kRules = static_cast<int>(Rule::TieExtra) + 1;

struct Finding {
  int32_t student;  // 0 for a finding about the school as a whole
  uint16_t school;
  Rule rule;
  uint16_t choice;  // the choice number a justified-envy finding concerns; 0 otherwise
};

struct Result {
  int32_t students = 0;
  int32_t schools = 0;
  int64_t total = 0;
  std::array<int64_t, kRules> byRule{};
  std::vector<Finding> shown;  // the first kShown findings, in the order the pass met them
};
constexpr std::size_t kShown = 20;

// One pass over the school lists and one over the students' choices.
Result Check(const core::Tables& t);
std::vector<std::string> AuditLines(const Result& r);

// Why a named school did not admit the student.
enum class Why : uint8_t { BaseAbove, TieBetter, Violation };

struct Step {
  uint16_t choice;
  uint16_t school;
  Why why;
  Rule rule;      // for Why::Violation
  uint16_t base;  // lowest score the school admitted
};

struct Explanation {
  int32_t student = 0;
  uint16_t score = 0;
  std::vector<Step> rejected;  // the schools named above the admitting one, or all when unplaced
  uint16_t school = 0;         // 0 = not admitted
  uint16_t choiceNo = 0;
  int32_t place = 0;
};

// s in 1..TotStud.
Explanation Explain(const core::Tables& t, int32_t s);
std::vector<std::string> ExplainLines(const Explanation& e);

// The rule in words, Windows-1253.
std::string RuleText(Rule r);

}  // namespace audit
