#pragma once

// Loaded populations that crowd large groups of equal scores into six schools, as reported
// against the eviction process, on today's tables; and those tables as a limit problem.

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "core/channels.h"
#include "core/limits.h"
#include "core/tables.h"
#include "reference/reference.h"

namespace crowd {

// The reported schools' seats at 6000 students; other sizes keep the proportion.
constexpr std::array<uint16_t, 6> kSeats{547, 283, 381, 1774, 1385, 13};

enum class Lists {
  Distinct,  // 1..6 distinct schools in random order; scores 1000..1002
  Repeated,  // 0..99 entries over the six schools, repeats allowed; scores 1000..1004
};

// Fills t with students 1..students and the six schools, ranked by score as the sort step
// ranks a loaded population, nobody placed.
inline void Fill(core::Tables& t, Lists kind, int32_t students, uint32_t seed) {
  std::mt19937 rng(seed);
  const bool distinct = kind == Lists::Distinct;
  const int32_t entries = distinct ? 6 : core::MaxCh - 1;
  t.TotStud = students;
  t.TotCh = entries + 1;
  t.TotSch = static_cast<int32_t>(kSeats.size());
  for (uint16_t c = 1; c <= t.TotSch; ++c) {
    const int64_t seats = std::max<int64_t>(1, int64_t{kSeats[c - 1u]} * students / 6000);
    t.Sch[c] = {{}, 0, static_cast<uint16_t>(std::min<int64_t>(seats, UINT16_MAX)), 0, 0, 0};
  }
  std::array<uint16_t, 6> order{1, 2, 3, 4, 5, 6};
  for (int32_t i = 1; i <= students; ++i) {
    core::TStudRec& s = t.Stud[i];
    s.Score = static_cast<uint16_t>(1000 + rng() % (distinct ? 3 : 5));
    s.School = s.ChoiceNo = s.Place = 0;
    int32_t n;
    if (distinct) {
      std::shuffle(order.begin(), order.end(), rng);
      n = 1 + static_cast<int32_t>(rng() % 6);
      std::copy_n(order.begin(), n, &s.Choice[1]);
    } else {
      n = static_cast<int32_t>(rng() % (entries + 1));
      for (int32_t j = 1; j <= n; ++j) s.Choice[j] = static_cast<uint16_t>(1 + rng() % 6);
    }
    std::fill(&s.Choice[n + 1], &s.Choice[entries + 2], uint16_t{0});
    t.Rank[i] = {s.Score, i, 0};
  }
  core::Silent quiet;
  reference::QSortStud(t, quiet, 1, students);
}

// List entries of students 1..TotStud, up to the end of each list.
inline int64_t Entries(const core::Tables& t) {
  int64_t n = 0;
  for (int32_t i = 1; i <= t.TotStud; ++i)
    for (int32_t j = 1; j <= core::MaxCh && t.Stud[i].Choice[j] != 0; ++j) ++n;
  return n;
}

// The ranked tables as a problem without rules: index k is ranking position k + 1. The lists
// are read where the tables hold them, so the tables must outlive the problem.
class Problem {
 public:
  explicit Problem(const core::Tables& t)
      : students_(static_cast<size_t>(t.TotStud)), seats_(static_cast<size_t>(t.TotSch) + 1) {
    for (int32_t k = 0; k < t.TotStud; ++k) {
      const core::TStudRec& s = t.Stud[t.Rank[k + 1].StudNo];
      students_[static_cast<size_t>(k)] = {s.Score, 0, 0, s.Choice};
    }
    for (int32_t c = 1; c <= t.TotSch; ++c) seats_[static_cast<size_t>(c)] = t.Sch[c].Seats;
  }

  std::vector<core::LimitStudent>& Students() { return students_; }
  core::LimitProblem Get() const {
    return {students_, static_cast<int32_t>(seats_.size()) - 1, seats_, {}, 0, {}};
  }

 private:
  std::vector<core::LimitStudent> students_;
  std::vector<uint16_t> seats_;
};

}  // namespace crowd
