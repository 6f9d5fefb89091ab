#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/parallel.h"
#include "core/rules.h"
#include "core/tables.h"

namespace core {

// Placement by limits: each bucket of seats admits the students who reach its limit, a (score,
// choice number) rank; a student goes to the first choice whose limit he reaches; a bucket
// holding more than its seats raises its limit to its last seat's rank, by the tie rule, and
// the students below it move on. Limits only rise, so the result depends on no order of work.

constexpr int32_t MaxLimitEntries = MaxCh - 1;  // entries of a list that are read

struct LimitStudent {
  uint16_t score;          // 1..65535
  uint8_t category;        // 0 = none, else 1..categories
  uint32_t lottery;        // read only under TieRule::Lottery; distinct for distinct students
  const uint16_t* choice;  // 1-based school numbers (choice[1] first), the first 0 ends the list;
                           // a school may repeat; a number above the schools admits nobody
};

struct LimitProblem {
  std::span<const LimitStudent> students;  // in visiting order: index k is ranking position k + 1
  int32_t schools;                         // 1..MaxSch
  std::span<const uint16_t> seats;         // [c] for c in 1..schools (index 0 unused)
  std::span<const uint16_t> minScore;      // [c], 0 = none; empty = no minimum anywhere
  int32_t categories;                      // 0..MaxCategories
  std::span<const uint16_t> poolSeats;     // [(c - 1) * categories + (k - 1)], 0 = no pool;
                                           // empty = no pools
  TieRule ties = TieRule::All;
};

// Buckets: b = c for the general seats of school c; b = schools + (c - 1) * categories + k for
// school c's pool of category k. A student of category k at school c tries the general seats
// first, then the pool, both through the same choice number; a pool keeps the school's minimum.
struct LimitResult {
  std::vector<int32_t> bucket;     // per student index: 0 = not admitted
  std::vector<uint16_t> choiceNo;  // per student index: the choice that admitted him, 0 = none
  // Every bucket's admitted students (student indices): score descending, then choice number
  // ascending, then lottery number descending under TieRule::Lottery, otherwise student index
  // ascending. Bucket b's list is list[begin[b] .. begin[b + 1]); bucket 0's is empty.
  std::vector<int32_t> begin, list;
  int64_t work = 0;  // list entries read and pools tried: at most twice the entries
};

// A ranked population under the rules as a problem: student index k is ranking position k + 1,
// with his lottery number under the lottery; the lists are read where the tables hold them, so
// the tables must outlive it. The ranked records are read on the executor's threads.
class RankedProblem {
 public:
  RankedProblem(const Tables& t, const Rules& rules, const Executor& exec = {});
  RankedProblem(const RankedProblem&) = delete;  // the problem points into its own vectors
  RankedProblem& operator=(const RankedProblem&) = delete;
  const LimitProblem& Get() const { return p_; }
  // The bucket of school c's pool for the category.
  int32_t Bucket(int32_t c, int32_t category) const {
    return p_.schools + (c - 1) * p_.categories + category;
  }

 private:
  std::vector<LimitStudent> students_;
  std::vector<uint16_t> seats_, minScore_, poolSeats_;
  LimitProblem p_;
};

// Throws std::invalid_argument when the problem's sizes or a student's category are out of
// range. Work and memory are linear in students, entries and buckets, up to a sort's logarithm.
LimitResult PlaceByLimits(const LimitProblem& p);

}  // namespace core
