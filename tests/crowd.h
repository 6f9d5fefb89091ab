#pragma once

// Loaded populations that crowd large groups of equal scores into six schools, as reported
// against the eviction process.

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "core/channels.h"
#include "core/context.h"
#include "core/tables.h"
#include "reference/reference.h"

namespace crowd {

// The reported schools' seats at 6000 students; other sizes keep the proportion.
constexpr std::array<uint16_t, 6> kSeats{547, 283, 381, 1774, 1385, 13};

enum class Lists {
  Distinct,  // 1..6 distinct schools in random order; scores 1000..1002
  Repeated,  // 0..99 entries over the six schools, repeats allowed; scores 1000..1004
};

// Students 1..students and the six schools as a load hands them to the engine: ranking in
// student order, nobody placed, the lists one after another.
inline core::Tables Population(Lists kind, int32_t students, uint32_t seed) {
  std::mt19937 rng(seed);
  const bool distinct = kind == Lists::Distinct;
  const int32_t entries = distinct ? 6 : 99;
  core::Tables t;
  t.Size(students, static_cast<std::size_t>(students) * (entries + 1) + 1, 6);
  t.TotStud = students;
  t.TotSch = 6;
  t.TotCh = 1;
  for (uint16_t c = 1; c <= t.TotSch; ++c) {
    const int64_t seats = std::max<int64_t>(1, int64_t{kSeats[c - 1u]} * students / 6000);
    t.Sch[c].Seats = static_cast<uint16_t>(std::min<int64_t>(seats, UINT16_MAX));
    t.SchRank[c].SchNo = c;
  }
  std::array<uint16_t, 6> order{1, 2, 3, 4, 5, 6};
  uint32_t used = 1;
  for (int32_t i = 1; i <= students; ++i) {
    core::TStudRec& s = t.Stud[i];
    s.Score = static_cast<uint16_t>(1000 + rng() % (distinct ? 3 : 5));
    s.First = used - 1;
    int32_t n;
    if (distinct) {
      std::shuffle(order.begin(), order.end(), rng);
      n = 1 + static_cast<int32_t>(rng() % 6);
      for (int32_t j = 0; j < n; ++j) t.Choices[used++] = order[static_cast<std::size_t>(j)];
    } else {
      n = static_cast<int32_t>(rng() % (entries + 1));
      for (int32_t j = 0; j < n; ++j) t.Choices[used++] = static_cast<uint16_t>(1 + rng() % 6);
    }
    t.Choices[used++] = 0;
    t.TotCh = std::max(t.TotCh, n + 1);
    t.Rank[i] = {s.Score, i, 0};
  }
  t.Size(students, used, t.TotSch);  // as tight as a load leaves the lists
  return t;
}

// A small loaded population with crowded ties: 3..300 students of 1..3 scores, 2..8 schools of
// 0..4 seats, lists of 0..8 entries that may repeat a school.
inline core::Tables Random(std::mt19937& rng) {
  auto draw = [&](uint32_t n) { return static_cast<int32_t>(rng() % n); };
  const int32_t n = 3 + (draw(4) == 0 ? draw(298) : draw(40));
  const int32_t schools = 2 + draw(7), levels = 1 + draw(3);
  core::Tables t;
  t.Size(n, static_cast<std::size_t>(n) * 9 + 1, schools);
  t.TotStud = n;
  t.TotSch = schools;
  t.TotCh = 1;
  for (uint16_t c = 1; c <= schools; ++c) {
    t.Sch[c].Seats = static_cast<uint16_t>(draw(5) == 0 ? 0 : 1 + draw(4));
    t.SchRank[c].SchNo = c;
  }
  uint32_t used = 1;
  for (int32_t i = 1; i <= n; ++i) {
    core::TStudRec& s = t.Stud[i];
    s.Score = static_cast<uint16_t>(1500 + draw(static_cast<uint32_t>(levels)));
    s.First = used - 1;
    const int32_t len = draw(9);
    for (int32_t j = 0; j < len; ++j)
      t.Choices[used++] = static_cast<uint16_t>(1 + draw(static_cast<uint32_t>(schools)));
    t.Choices[used++] = 0;
    t.TotCh = std::max(t.TotCh, len + 1);
    t.Rank[i] = {s.Score, i, 0};
  }
  t.Size(n, used, schools);
  return t;
}

// Ranked by score as the sort step ranks it.
inline void Rank(core::Tables& t) {
  core::Context run;
  core::Silent quiet;
  reference::QSortStud(t, run, quiet, 1, t.TotStud);
}

// List entries of students 1..TotStud, up to the end of each list.
inline int64_t Entries(const core::Tables& t) {
  int64_t n = 0;
  for (int32_t i = 1; i <= t.TotStud; ++i)
    for (const uint16_t* c = t.Choice(i) + 1; *c != 0; ++c) ++n;
  return n;
}

}  // namespace crowd
