#include "core/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "audit/audit.h"
#include "budgeted.h"
#include "core/engine.h"
#include "core/placement.h"
#include "crowd.h"
#include "fixture.h"
#include "reference/reference.h"

namespace {

using core::LimitProblem;
using core::LimitResult;
using core::TieRule;
using testing_fixture::kSanitized;

// A problem built by hand: schools with seats, optional minima and pools, students in order.
struct Case {
  int32_t schools;
  int32_t categories = 0;
  TieRule ties = TieRule::All;
  std::vector<uint16_t> seats, minScore, poolSeats;
  struct Student {
    uint16_t score;
    uint8_t category;
    uint32_t lottery;
    std::vector<uint16_t> list;  // slot 0 unused, ends at a 0
  };
  std::vector<Student> students;
  std::vector<core::LimitStudent> view;

  Case(std::initializer_list<uint16_t> schoolSeats, int32_t cats = 0)
      : schools(static_cast<int32_t>(schoolSeats.size())), categories(cats), seats{0} {
    seats.insert(seats.end(), schoolSeats);
    if (cats > 0) poolSeats.assign(static_cast<size_t>(schools * cats), 0);
  }
  void Min(uint16_t c, uint16_t score) {
    if (minScore.empty()) minScore.assign(static_cast<size_t>(schools) + 1, 0);
    minScore[c] = score;
  }
  void Pool(uint16_t c, int32_t k, uint16_t n) {
    poolSeats[static_cast<size_t>((c - 1) * categories + k - 1)] = n;
  }
  int32_t Bucket(uint16_t c, int32_t k = 0) const {
    return k == 0 ? c : schools + (c - 1) * categories + k;
  }
  int32_t Add(uint16_t score, std::vector<uint16_t> list, uint8_t category = 0,
              uint32_t lottery = 0) {
    list.insert(list.begin(), 0);
    list.push_back(0);
    students.push_back({score, category, lottery, std::move(list)});
    return static_cast<int32_t>(students.size()) - 1;
  }
  LimitProblem Problem() {
    view.clear();
    for (const Student& s : students)
      view.push_back({s.score, s.category, s.lottery, s.list.data()});
    return {view, schools, seats, minScore, categories, poolSeats, ties};
  }
};

// The limit description taken literally: every student at the first choice whose limit he
// reaches, then every bucket that holds more than its seats raises its limit by the tie rule;
// again until none does.
LimitResult Model(const LimitProblem& p) {
  const int32_t schools = p.schools, cats = p.categories;
  const int32_t buckets = schools * (1 + cats);
  auto seats = [&](int32_t b) -> int32_t {
    if (b <= schools) return p.seats[static_cast<size_t>(b)];
    return p.poolSeats.empty() ? 0 : p.poolSeats[static_cast<size_t>(b - schools - 1)];
  };
  using Rank = std::tuple<int32_t, int32_t, int64_t>;  // score, -choice, lottery: higher is better
  using Limit = std::pair<Rank, bool>;                 // a rank, and whether it must be beaten
  std::vector<std::optional<Limit>> limit(static_cast<size_t>(buckets) + 1);  // none: open
  const auto n = static_cast<int32_t>(p.students.size());
  auto rank = [&](int32_t i, int32_t j) {
    const core::LimitStudent& s = p.students[static_cast<size_t>(i)];
    return Rank{s.score, -j, p.ties == TieRule::Lottery ? int64_t{s.lottery} : 0};
  };
  auto reaches = [&](Rank r, int32_t b) {
    const auto& l = limit[static_cast<size_t>(b)];
    return !l || (l->second ? r > l->first : r >= l->first);
  };
  LimitResult out;
  std::vector<std::vector<int32_t>> held;
  for (bool raised = true; raised;) {
    out.bucket.assign(static_cast<size_t>(n), 0);
    out.choiceNo.assign(static_cast<size_t>(n), 0);
    held.assign(static_cast<size_t>(buckets) + 1, {});
    for (int32_t i = 0; i < n; ++i) {
      const core::LimitStudent& s = p.students[static_cast<size_t>(i)];
      for (int32_t j = 1; j <= core::MaxLimitEntries && s.choice[j] != 0; ++j) {
        const int32_t c = s.choice[j];
        if (c > schools || (!p.minScore.empty() && s.score < p.minScore[static_cast<size_t>(c)]))
          continue;
        std::vector<int32_t> tries{c};
        if (s.category > 0) tries.push_back(schools + (c - 1) * cats + s.category);
        const auto b = std::find_if(tries.begin(), tries.end(), [&](int32_t t) {
          return seats(t) > 0 && reaches(rank(i, j), t);
        });
        if (b == tries.end()) continue;
        out.bucket[static_cast<size_t>(i)] = *b;
        out.choiceNo[static_cast<size_t>(i)] = static_cast<uint16_t>(j);
        held[static_cast<size_t>(*b)].push_back(i);
        break;
      }
    }
    raised = false;
    for (int32_t b = 1; b <= buckets; ++b) {
      const auto q = static_cast<size_t>(seats(b));
      std::vector<Rank> ranks;
      for (int32_t i : held[static_cast<size_t>(b)])
        ranks.push_back(rank(i, out.choiceNo[static_cast<size_t>(i)]));
      if (ranks.size() <= q) continue;
      std::sort(ranks.rbegin(), ranks.rend());
      const Limit next =
          p.ties == TieRule::None ? Limit{ranks[q], true} : Limit{ranks[q - 1], false};
      auto& l = limit[static_cast<size_t>(b)];
      if (l && *l == next) continue;  // the tie extras the limit already keeps
      EXPECT_TRUE(!l || *l < next) << "a limit fell at bucket " << b;
      l = next;
      raised = true;
    }
  }
  out.begin.assign(static_cast<size_t>(buckets) + 2, 0);
  for (int32_t b = 1; b <= buckets; ++b) {
    std::vector<int32_t>& h = held[static_cast<size_t>(b)];
    std::sort(h.begin(), h.end(), [&](int32_t x, int32_t y) {
      const Rank rx = rank(x, out.choiceNo[static_cast<size_t>(x)]);
      const Rank ry = rank(y, out.choiceNo[static_cast<size_t>(y)]);
      return rx != ry ? rx > ry : x < y;
    });
    out.list.insert(out.list.end(), h.begin(), h.end());
    out.begin[static_cast<size_t>(b) + 1] = static_cast<int32_t>(out.list.size());
  }
  return out;
}

void ExpectSame(const LimitResult& want, const LimitResult& got) {
  EXPECT_EQ(want.bucket, got.bucket);
  EXPECT_EQ(want.choiceNo, got.choiceNo);
  EXPECT_EQ(want.begin, got.begin);
  EXPECT_EQ(want.list, got.list);
}

std::vector<int32_t> List(const LimitResult& r, int32_t b) {
  return {r.list.begin() + r.begin[static_cast<size_t>(b)],
          r.list.begin() + r.begin[static_cast<size_t>(b) + 1]};
}

using Ids = std::vector<int32_t>;

TEST(Limits, MinimumTurnsAwayLowerScoresThoughSeatsStayFree) {
  Case k({3, 5});
  k.Min(1, 150);
  const int32_t a = k.Add(200, {1, 2});
  const int32_t b = k.Add(150, {1, 2});
  const int32_t c = k.Add(149, {1, 2});
  const int32_t d = k.Add(100, {1});
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, 1), (Ids{a, b}));
  EXPECT_EQ(List(r, 2), (Ids{c}));
  EXPECT_EQ(r.choiceNo[static_cast<size_t>(c)], 2);
  EXPECT_EQ(r.bucket[static_cast<size_t>(d)], 0);
  ExpectSame(Model(k.Problem()), r);
}

// School 1 has 2 seats, one taken above the tie of two through choice 1; a third student of
// the same score reaches it through choice 2 (his choice 1 has no seats); school 3 takes
// whoever is turned down.
TEST(Limits, TieAtTheLastSeatByEachRule) {
  struct Row {
    TieRule ties;
    Ids school1;
    Ids choices;  // of every student
  };
  const Row rows[] = {
      {TieRule::All, {0, 1, 2}, {1, 1, 1, 3}},
      {TieRule::None, {0}, {1, 2, 2, 3}},
      {TieRule::Lottery, {0, 2}, {1, 2, 1, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.ties));
    Case k({2, 0, 5});
    k.ties = row.ties;
    k.Add(200, {1}, 0, 1);
    k.Add(150, {1, 3}, 0, 7);
    k.Add(150, {1, 3}, 0, 9);
    k.Add(150, {2, 1, 3}, 0, 8);
    const LimitResult r = core::PlaceByLimits(k.Problem());
    EXPECT_EQ(List(r, 1), row.school1);
    EXPECT_EQ(Ids(r.choiceNo.begin(), r.choiceNo.end()), row.choices);
    ExpectSame(Model(k.Problem()), r);
  }
}

TEST(Limits, NoneLeavesSeatsFreeAndShutsTheSchoolToLowerRanks) {
  Case k({2, 0, 9});
  k.ties = TieRule::None;
  const int32_t a = k.Add(150, {1});
  const int32_t b = k.Add(150, {2, 1});
  k.Add(150, {2, 1});  // b and this one do not both fit beside a
  const int32_t d = k.Add(100, {1, 3});
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, 1), (Ids{a}));
  EXPECT_EQ(r.bucket[static_cast<size_t>(b)], 0);
  EXPECT_EQ(r.bucket[static_cast<size_t>(d)], 3);
  ExpectSame(Model(k.Problem()), r);
}

TEST(Limits, LotteryFillsExactlyTheSeatsHighestNumberFirst) {
  Case k({3, 5});
  k.ties = TieRule::Lottery;
  const int32_t a = k.Add(160, {1}, 0, 1);
  const int32_t b = k.Add(150, {1, 2}, 0, 40);
  const int32_t c = k.Add(150, {1, 2}, 0, 70);
  const int32_t d = k.Add(150, {1, 2}, 0, 55);
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, 1), (Ids{a, c, d}));
  EXPECT_EQ(List(r, 2), (Ids{b}));
  ExpectSame(Model(k.Problem()), r);
}

TEST(Limits, PoolTakesItsCategoryAfterTheGeneralSeatsAndNobodyElse) {
  Case k({1, 9}, 2);
  k.Pool(1, 1, 2);
  const int32_t a = k.Add(200, {1}, 1);     // general seat
  const int32_t b = k.Add(190, {1, 2}, 1);  // general full: the pool
  const int32_t c = k.Add(180, {1, 2});     // no category: the free pool seat is not his
  const int32_t d = k.Add(170, {1, 2}, 2);  // no pool for category 2 at school 1
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, k.Bucket(1)), (Ids{a}));
  EXPECT_EQ(List(r, k.Bucket(1, 1)), (Ids{b}));
  EXPECT_EQ(List(r, k.Bucket(2)), (Ids{c, d}));
  ExpectSame(Model(k.Problem()), r);
}

// Visited first, a reaches school 1 through a worse choice than c, so c has the general seat
// and a his pool, which b, without a category, cannot have.
TEST(Limits, BetterChoiceTakesTheGeneralSeatThePoolItsCategory) {
  Case k({1, 0}, 1);
  k.Pool(1, 1, 1);
  const int32_t a = k.Add(150, {2, 1}, 1);
  const int32_t b = k.Add(150, {2, 1});
  const int32_t c = k.Add(150, {1});
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, k.Bucket(1)), (Ids{c}));
  EXPECT_EQ(List(r, k.Bucket(1, 1)), (Ids{a}));
  EXPECT_EQ(r.choiceNo[static_cast<size_t>(a)], 2);
  EXPECT_EQ(r.bucket[static_cast<size_t>(b)], 0);
  ExpectSame(Model(k.Problem()), r);
}

// Under None a tie that does not fit the general seat fills the pool, and the seat stays free
// until a better rank comes; a lower one may not have it.
TEST(Limits, PoolFilledWhileTheGeneralSeatStaysFree) {
  Case k({1, 5}, 1);
  k.ties = TieRule::None;
  k.Pool(1, 1, 2);
  const int32_t a = k.Add(150, {1}, 1);
  const int32_t b = k.Add(150, {1}, 1);
  const int32_t c = k.Add(140, {1, 2});
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, k.Bucket(1)), (Ids{}));
  EXPECT_EQ(List(r, k.Bucket(1, 1)), (Ids{a, b}));
  EXPECT_EQ(r.bucket[static_cast<size_t>(c)], 2);
  ExpectSame(Model(k.Problem()), r);
}

TEST(Limits, ZeroSeatsRepeatsAndFullLists) {
  Case k({0, 1, 4});
  const int32_t a = k.Add(300, {1, 2});     // school 1 has no seat
  const int32_t b = k.Add(200, {2, 3, 3});  // school 3 named twice: its first choice number
  const int32_t c = k.Add(200, {3, 2});
  const int32_t d = k.Add(100, {2, 1, 2});  // only schools that cannot take him
  const LimitResult r = core::PlaceByLimits(k.Problem());
  EXPECT_EQ(List(r, 2), (Ids{a}));
  EXPECT_EQ(List(r, 3), (Ids{c, b}));
  EXPECT_EQ(r.choiceNo[static_cast<size_t>(b)], 2);
  EXPECT_EQ(r.bucket[static_cast<size_t>(d)], 0);
  ExpectSame(Model(k.Problem()), r);
}

// Few schools and seats, few scores, short lists with repeats: every rule, with and without
// minima, categories with and without pools, and now and then an order no ranking made.
Case RandomCase(std::mt19937& rng, TieRule ties, bool minima, bool pools) {
  auto draw = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
  const int32_t schools = 1 + draw(5);
  Case k({}, pools ? 1 + draw(3) : draw(2));
  k.schools = schools;
  k.ties = ties;
  k.seats.assign(static_cast<size_t>(schools) + 1, 0);
  for (int32_t c = 1; c <= schools; ++c)
    k.seats[static_cast<size_t>(c)] = static_cast<uint16_t>(draw(5) == 0 ? 0 : 1 + draw(3));
  const int32_t levels = 1 + draw(4);
  if (minima)
    for (uint16_t c = 1; c <= schools; ++c)
      k.Min(c, static_cast<uint16_t>(draw(2) ? 0 : 100 + draw(levels + 1)));
  if (pools) {
    k.poolSeats.assign(static_cast<size_t>(schools * k.categories), 0);
    for (uint16_t& n : k.poolSeats) n = static_cast<uint16_t>(draw(2) ? 0 : 1 + draw(2));
  }
  const int32_t n = 1 + draw(30);
  std::vector<uint32_t> lottery(static_cast<size_t>(n));
  std::iota(lottery.begin(), lottery.end(), 1u);
  std::shuffle(lottery.begin(), lottery.end(), rng);
  for (int32_t i = 0; i < n; ++i) {
    std::vector<uint16_t> list(static_cast<size_t>(draw(9)));
    for (uint16_t& c : list) c = static_cast<uint16_t>(1 + draw(schools));
    k.Add(static_cast<uint16_t>(100 + draw(levels)), std::move(list),
          static_cast<uint8_t>(draw(k.categories + 1)), lottery[static_cast<size_t>(i)]);
  }
  if (draw(4) != 0)
    std::stable_sort(k.students.begin(), k.students.end(),
                     [](const auto& x, const auto& y) { return x.score > y.score; });
  return k;
}

TEST(Limits, MatchesTheModelOnSmallRandomPopulations) {
  std::mt19937 rng(20260419);
  const int runs = kSanitized ? 150 : 1500;
  for (TieRule ties : {TieRule::All, TieRule::None, TieRule::Lottery})
    for (bool minima : {false, true})
      for (bool pools : {false, true})
        for (int run = 0; run < runs; ++run) {
          Case k = RandomCase(rng, ties, minima, pools);
          const LimitProblem p = k.Problem();
          const LimitResult r = core::PlaceByLimits(p);
          SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(ties) << ", minima "
                                          << minima << ", pools " << pools << ", run " << run);
          ASSERT_NO_FATAL_FAILURE(ExpectSame(Model(p), r));
          size_t entries = 0;
          for (const Case::Student& s : k.students) entries += s.list.size() - 2;
          EXPECT_LE(r.work, 2 * static_cast<int64_t>(entries));
          if (HasFailure()) return;
        }
}

// Bounds the work by what the lists hold, and reads no list once nothing is left for a score.
TEST(Limits, WorkStaysWithinTheEntries) {
  for (crowd::Lists kind : {crowd::Lists::Distinct, crowd::Lists::Repeated}) {
    core::Tables t = crowd::Population(kind, kSanitized ? 2000 : 20000, 5);
    crowd::Rank(t);
    for (TieRule ties : {TieRule::All, TieRule::None, TieRule::Lottery}) {
      const core::RankedProblem problem(t, {ties, 7});
      EXPECT_LE(core::PlaceByLimits(problem.Get()).work, crowd::Entries(t));  // each entry once
    }
  }

  Case k({1, 1}, 1);
  k.Pool(2, 1, 1);
  k.Min(1, 300);
  k.Add(300, {1, 2});     // reads 1
  k.Add(200, {1, 2});     // reads 1, shut below 300, and 2
  k.Add(100, {2, 2}, 1);  // reads 2, full, and tries its pool
  for (int32_t i = 0; i < 50; ++i)
    k.Add(50, {1, 2, 1, 2, 1, 2}, static_cast<uint8_t>(i % 2));  // nothing left
  EXPECT_EQ(core::PlaceByLimits(k.Problem()).work, 1 + 2 + 2);
}

TEST(Limits, RefusesProblemsOutOfRange) {
  Case k({1, 1}, 1);
  k.Add(100, {1}, 1);
  const LimitProblem good = k.Problem();
  EXPECT_NO_THROW(core::PlaceByLimits(good));
  const std::vector<uint16_t> shortList{0};
  std::vector<core::LimitStudent> badCategory{{100, 2, 0, k.view[0].choice}};
  const LimitProblem bad[] = {
      {good.students, 0, good.seats, {}, 1, good.poolSeats},
      {good.students, 2, shortList, {}, 1, good.poolSeats},
      {good.students, 2, good.seats, shortList, 1, good.poolSeats},
      {good.students, 2, good.seats, {}, 9, good.poolSeats},
      {good.students, 2, good.seats, {}, 2, good.poolSeats},
      {badCategory, 2, good.seats, {}, 1, good.poolSeats},
  };
  for (const LimitProblem& p : bad) EXPECT_THROW(core::PlaceByLimits(p), std::invalid_argument);

  // A list without its end is read up to its last entry and no further.
  std::vector<uint16_t> endless(core::MaxLimitEntries + 9, 2);
  endless[core::MaxLimitEntries + 1] = 1;
  const std::vector<uint16_t> seats{0, 1, 0};
  const core::LimitStudent alone{100, 0, 0, endless.data()};
  const LimitResult r = core::PlaceByLimits({{&alone, 1}, 2, seats, {}, 0, {}});
  EXPECT_EQ(r.bucket[0], 0);
  EXPECT_EQ(r.work, core::MaxLimitEntries);
}

// A school's list as Rank positions, first admitted first.
Ids Chain(const core::Tables& t, uint16_t c) {
  Ids list;
  for (int32_t e = t.Sch[c].Last; e != 0; e = t.Rank[e].Next) list.insert(list.begin(), e);
  return list;
}

// Two placements of one ranked population give every student the same school and choice
// number, and every school the same count, base and top.
void ExpectSameOutcome(const core::Tables& want, const core::Tables& got) {
  for (int32_t pos = 1; pos <= want.TotStud; ++pos) {
    const core::TStudRec& a = want.Stud[want.Rank[pos].StudNo];
    const core::TStudRec& b = got.Stud[got.Rank[pos].StudNo];
    ASSERT_EQ(std::tie(a.School, a.ChoiceNo), std::tie(b.School, b.ChoiceNo)) << "position " << pos;
  }
  for (uint16_t c = 1; c <= want.TotSch; ++c) {
    const core::TSchRec &a = want.Sch[c], &b = got.Sch[c];
    ASSERT_EQ(std::tie(a.Count, a.Base, a.Top), std::tie(b.Count, b.Base, b.Top)) << "school " << c;
  }
}

// Every placement field alike.
void ExpectSamePlacement(const core::Tables& want, const core::Tables& got) {
  for (int32_t i = 1; i <= want.TotStud; ++i) {
    const core::TStudRec &a = want.Stud[i], &b = got.Stud[i];
    ASSERT_EQ(std::tie(a.School, a.ChoiceNo, a.Pool, a.Place),
              std::tie(b.School, b.ChoiceNo, b.Pool, b.Place))
        << "student " << i;
    ASSERT_EQ(want.Rank[i].Next, got.Rank[i].Next) << "position " << i;
  }
  for (uint16_t c = 1; c <= want.TotSch; ++c) {
    const core::TSchRec &a = want.Sch[c], &b = got.Sch[c];
    ASSERT_EQ(std::tie(a.Count, a.Last, a.Base, a.Top), std::tie(b.Count, b.Last, b.Base, b.Top))
        << "school " << c;
  }
}

// Of the lists that hold a tie (two or more equal in score and choice number), how many the
// process orders otherwise than the limits do.
struct Orders {
  int64_t ties = 0, differ = 0;

  void Count(const core::Tables& process, const core::Tables& limits) {
    for (uint16_t c = 1; c <= process.TotSch; ++c) {
      const Ids list = Chain(limits, c);
      for (size_t q = 1; q < list.size(); ++q) {
        const core::TStudRec& a = limits.Stud[limits.Rank[list[q - 1]].StudNo];
        const core::TStudRec& b = limits.Stud[limits.Rank[list[q]].StudNo];
        if (a.Score == b.Score && a.ChoiceNo == b.ChoiceNo) {
          ++ties;
          differ += Chain(process, c) != list;
          break;
        }
      }
    }
  }
  void Record(const std::string& name) const {
    testing::Test::RecordProperty(name + "_lists_with_ties", std::to_string(ties));
    testing::Test::RecordProperty(name + "_tie_order_differs", std::to_string(differ));
  }
};

// The placement by limits of a ranked population, as the tables hold it: its lists in the
// documented order, Place the position in them, Base and Top their ends.
void ExpectListsInOrder(const core::Tables& t) {
  for (uint16_t c = 1; c <= t.TotSch; ++c) {
    const Ids list = Chain(t, c);
    ASSERT_EQ(static_cast<int32_t>(list.size()), t.Sch[c].Count) << "school " << c;
    for (size_t q = 0; q < list.size(); ++q) {
      const core::TStudRec& s = t.Stud[t.Rank[list[q]].StudNo];
      ASSERT_EQ(s.Place, static_cast<int32_t>(q) + 1) << "school " << c;
      if (q == 0) continue;
      const core::TStudRec& before = t.Stud[t.Rank[list[q - 1]].StudNo];
      ASSERT_LT(std::tuple(-before.Score, before.ChoiceNo, list[q - 1]),
                std::tuple(-s.Score, s.ChoiceNo, list[q]))
          << "school " << c;
    }
  }
}

// The trace as data, line by line.
struct Lines final : core::Trace {
  std::vector<std::tuple<int, int32_t, int32_t, int32_t>> lines;
  int32_t TracedSchool() const override { return 2; }
  void Evicting(int32_t sid, int32_t evicted) override { lines.emplace_back(0, sid, evicted, 0); }
  void ExtraAdding(int32_t sid, uint16_t c) override { lines.emplace_back(1, sid, c, 0); }
  void Admitted(uint16_t c, uint16_t score, int32_t sid, int32_t count, uint16_t seats) override {
    lines.emplace_back(2 + c * 100000 + score, sid, count, seats);
  }
};

// The reported population, small: the eviction process runs past a thousand times its students
// and list entries on it. The placement gives up on the process early, audits clean, and every
// student ends where the limit description, worked out literally, puts him, each list in its
// documented order.
TEST(Limits, ReportedCrowdPlacesByTheDescription) {
  core::Silent quiet;
  // Seeds on which the process, left alone, finishes after 7000 and 5500 times the units.
  const std::pair<crowd::Lists, uint32_t> recipes[] = {{crowd::Lists::Distinct, 7},
                                                       {crowd::Lists::Repeated, 9}};
  for (auto [kind, seed] : recipes) {
    SCOPED_TRACE(kind == crowd::Lists::Distinct ? "distinct lists" : "repeated lists");
    const int32_t n = 1000;
    core::Tables loaded = crowd::Population(kind, n, seed);
    {
      core::Tables t = loaded.Copy();
      crowd::Rank(t);
      EXPECT_FALSE(budgeted::Place(t, 1000 * (n + crowd::Entries(t))).finished);
      crowd::Rank(t = loaded.Copy());
      EXPECT_FALSE(core::PlaceStudents(t, quiet, core::ProcessBudget(t)).finished);
    }
    core::Engine e(2);
    ASSERT_TRUE(e.Adopt(std::move(loaded)).ok());
    e.Sort(quiet);
    e.Place(quiet);
    const core::Tables& t = e.Tables();
    EXPECT_EQ(audit::Check(t).total, 0);
    const core::RankedProblem problem(t, {});
    const LimitResult want = Model(problem.Get());
    for (int32_t pos = 1; pos <= n; ++pos) {
      const core::TStudRec& s = t.Stud[t.Rank[pos].StudNo];
      const auto q = static_cast<size_t>(pos - 1);
      ASSERT_EQ(s.School, want.bucket[q]) << "position " << pos;
      ASSERT_EQ(s.ChoiceNo, want.choiceNo[q]) << "position " << pos;
    }
    for (uint16_t c = 1; c <= t.TotSch; ++c) {
      Ids positions = List(want, c);
      for (int32_t& k : positions) ++k;
      EXPECT_EQ(Chain(t, c), positions) << "school " << c;
    }
    ExpectListsInOrder(t);

    // Placed again, nobody gets in: the placement by limits is where the process stops.
    const core::Tables before = t.Copy();
    Lines lines;
    e.Place(lines);
    EXPECT_TRUE(lines.lines.empty());
    ExpectSamePlacement(before, e.Tables());
  }
}

// A ranked population placed by the straightforward process, if it finishes within the step
// budget, beside the placement: where that is the process's, table for table and line for line;
// by limits (then or when asked), the same outcome. False when the process did not finish.
bool AgreesWithTheProcess(const core::Tables& ranked, int64_t steps, Orders& orders) {
  core::Tables t = ranked.Copy();
  if (!budgeted::Place(t, steps).finished) return false;
  core::Tables ref = ranked.Copy(), placed = ranked.Copy(), limits = ranked.Copy();
  Lines refLines, lines;
  reference::PlaceStudents(ref, refLines);
  if (core::PlaceStudents(placed, {}, lines) == core::Method::Process) {
    EXPECT_NO_FATAL_FAILURE(ExpectSamePlacement(ref, placed));
    EXPECT_EQ(refLines.lines, lines.lines);
  } else {
    EXPECT_NO_FATAL_FAILURE(ExpectSameOutcome(ref, placed));
  }
  core::Silent quiet;
  core::PlaceByLimits(limits, {}, quiet);
  EXPECT_NO_FATAL_FAILURE(ExpectSameOutcome(ref, limits));
  EXPECT_NO_FATAL_FAILURE(ExpectListsInOrder(limits));
  EXPECT_EQ(audit::Check(limits).total, 0);
  orders.Count(ref, limits);
  return true;
}

// Loaded populations with crowded ties (few scores, schools without seats, repeated choices),
// and the reported recipes at sizes where the process still finishes: wherever it finishes
// within a step budget, the placement agrees with it.
TEST(Limits, AgreesWithTheProcessOnCrowdedPopulations) {
  std::mt19937 rng(23);
  Orders crowds, recipes;
  int finished = 0;
  const int runs = kSanitized ? 300 : 3000;
  for (int run = 0; run < runs; ++run) {
    core::Tables t = crowd::Random(rng);
    crowd::Rank(t);
    finished += AgreesWithTheProcess(t, 200 * (t.TotStud + crowd::Entries(t)), crowds);
    ASSERT_FALSE(HasFailure()) << "run " << run;
  }
  EXPECT_GE(finished, runs * 9 / 10);
  int recipesFinished = 0;
  for (crowd::Lists kind : {crowd::Lists::Distinct, crowd::Lists::Repeated})
    for (int32_t n : {100, 300, 500}) {
      if (kSanitized && n > 300) continue;
      for (uint32_t seed = 1; seed <= 4; ++seed) {
        core::Tables t = crowd::Population(kind, n, seed);
        crowd::Rank(t);
        recipesFinished += AgreesWithTheProcess(t, 1000 * (n + crowd::Entries(t)), recipes);
        ASSERT_FALSE(HasFailure()) << n << " students, seed " << seed;
      }
    }
  EXPECT_GE(recipesFinished, kSanitized ? 12 : 18);
  RecordProperty("crowds_finished", finished);
  RecordProperty("recipes_finished", recipesFinished);
  crowds.Record("crowds");
  recipes.Record("recipes");
}

// A finished process whose trace is longer than can be held back is run again to write it.
TEST(Limits, LongTraceIsWrittenWhole) {
  const int32_t n = 140000;  // one seat, all tied: 2n - 1 lines
  core::Tables t;
  t.Size(n, 2 * static_cast<std::size_t>(n) + 1, 1);
  t.TotStud = n;
  t.TotSch = 1;
  t.TotCh = 2;
  t.Sch[1].Seats = 1;
  for (int32_t i = 1; i <= n; ++i) {
    t.Stud[i].Score = 1500;
    t.Stud[i].First = static_cast<uint32_t>(2 * i - 2);
    t.Choices[static_cast<std::size_t>(2 * i - 1)] = 1;
    t.Rank[i] = {1500, i, 0};
  }
  core::Tables ref = t.Copy();
  Lines refLines, lines;
  reference::PlaceStudents(ref, refLines);
  ASSERT_EQ(core::PlaceStudents(t, {}, lines), core::Method::Process);
  EXPECT_EQ(lines.lines.size(), 2u * n - 1);
  EXPECT_EQ(lines.lines, refLines.lines);
  ExpectSamePlacement(ref, t);
}

// Generated populations: the process takes an eighth of its budget at most, and the limits give
// its outcome. Its order within a tie is that of admission, which now and then puts a student
// evicted and admitted again after a later one.
TEST(Limits, MatchesTheProcessOnGeneratedPopulations) {
  core::Engine engine(4);
  core::Silent quiet;
  Orders orders;
  const std::pair<int32_t, int32_t> sizes[] = {
      {5000, 10}, {50000, 30}, {100000, 30}, {200000, 100}};
  for (auto [n, m] : sizes) {
    if (kSanitized && n > 50000) continue;
    for (int init = 0; init < 2; ++init) {
      SCOPED_TRACE(testing::Message() << n << "x" << m << ", initialisation " << init);
      engine.Init(n, m, quiet);
      engine.Sort(quiet);
      core::Tables limits = engine.Tables().Copy(), process = engine.Tables().Copy();
      EXPECT_TRUE(core::PlaceStudents(process, quiet, core::ProcessBudget(process) / 8).finished);
      engine.Place(quiet);
      core::PlaceByLimits(limits, {}, quiet);
      ASSERT_NO_FATAL_FAILURE(ExpectSameOutcome(engine.Tables(), limits));
      orders.Count(engine.Tables(), limits);
    }
  }
  orders.Record("generated");
}

}  // namespace
