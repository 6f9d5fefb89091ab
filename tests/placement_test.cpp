#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using testing_fixture::Population;
using Lines = std::vector<std::string>;

TEST(Placement, FreeSeatsAdmitInVisitingOrder) {
  Population p({{1, 2}});
  const int32_t a = p.Add(1500, {1});
  const int32_t b = p.Add(1400, {1});
  p.Place();
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{a, b}));
  EXPECT_EQ(p.Stud(b).Place, 2);
  EXPECT_EQ(p.Stud(b).ChoiceNo, 1);
  EXPECT_EQ(p.Sch(1).Top, 1500);
  EXPECT_EQ(p.Sch(1).Base, 1400);
  // Only the admission that fills the school is logged.
  EXPECT_EQ(p.panes.log(), (Lines{"Σχολή 001: Βάση= 1400 StudID=000002 2/2"}));
}

TEST(Placement, FullSchoolRejectsAndGivesTheSeatBack) {
  Population p({{1, 1}, {2, 5}});
  p.Add(1500, {1});
  const int32_t b = p.Add(1400, {1, 2});
  const int32_t c = p.Add(1300, {1, 1});  // named twice: tried twice, rejected twice
  p.Place();
  EXPECT_EQ(p.Sch(1).Count, 1);
  EXPECT_EQ(p.Stud(b).School, 2);
  EXPECT_EQ(p.Stud(b).ChoiceNo, 2);
  EXPECT_EQ(p.Stud(c).School, 0);
  EXPECT_EQ(p.Stud(c).ChoiceNo, 0);
  EXPECT_EQ(p.Stud(c).Place, 0);
  EXPECT_EQ(p.Admitted(2), (std::vector<int32_t>{b}));
}

TEST(Placement, SchoolNamedTwiceIsTriedWithTheLaterChoiceNumber) {
  Population p({{1, 1}, {2, 1}, {3, 1}});
  p.Add(1600, {1});
  p.Add(1600, {2});
  const int32_t c = p.Add(1500, {1, 2, 1, 3});
  p.Place();
  EXPECT_EQ(p.Stud(c).School, 3);
  EXPECT_EQ(p.Stud(c).ChoiceNo, 4);
  EXPECT_EQ(p.Sch(1).Count, 1);
}

TEST(Placement, TieAtTheLastSeatAddsAnExtra) {
  Population p({{5, 2}, {9, 1}});
  p.Add(1900, {9});
  p.Add(1800, {5});
  const int32_t a = p.Add(1500, {9, 5});        // rejected by 9, takes the last seat of 5
  const int32_t b = p.Add(1500, {9, 5});        // same score, same choice number: extra seat
  const int32_t c = p.Add(1500, {9, 9, 5, 7});  // worse choice number: rejected by 5
  p.Place();
  EXPECT_EQ(p.Admitted(5), (std::vector<int32_t>{2, a, b}));
  EXPECT_EQ(p.Sch(5).Count, 3);
  EXPECT_EQ(p.Stud(b).Place, 3);
  EXPECT_EQ(p.Stud(c).School, 7);
  EXPECT_EQ(p.Stud(c).ChoiceNo, 4);
  EXPECT_EQ(p.panes.log(), (Lines{
                               "Σχολή 009: Βάση= 1900 StudID=000001 1/1",
                               "Σχολή 005: Βάση= 1500 StudID=000003 2/2",
                               "[000004]: Extra Adding after tie: Σχολή 005",
                               "Σχολή 005: Βάση= 1500 StudID=000004 3/2",
                           }));
}

TEST(Placement, EvictionRewindsAndTheEvictedTriesAgainFromHisFirstChoice) {
  Population p({{2, 1}, {1, 1}, {3, 1}});
  p.Add(1600, {2});
  const int32_t a = p.Add(1500, {2, 1, 3});  // takes school 1 through his second choice
  const int32_t b = p.Add(1500, {1});        // the same school as first choice: evicts a
  p.Place();
  EXPECT_EQ(p.Admitted(1), (std::vector<int32_t>{b}));
  EXPECT_EQ(p.Stud(a).School, 3);
  EXPECT_EQ(p.Stud(a).ChoiceNo, 3);
  EXPECT_EQ(p.Stud(a).Place, 1);
  EXPECT_EQ(p.panes.log(), (Lines{
                               "Σχολή 002: Βάση= 1600 StudID=000001 1/1",
                               "Σχολή 001: Βάση= 1500 StudID=000002 1/1",
                               "Σχολή 001: Βάση= 1500 StudID=000003 1/1",
                               "Σχολή 003: Βάση= 1500 StudID=000002 1/1",
                           }));
}

TEST(Placement, EvictedStudentWithNowhereLeftEndsUnplacedAndUnlinked) {
  Population p({{2, 1}, {1, 1}});
  p.Add(1600, {2});
  const int32_t a = p.Add(1500, {2, 1});
  p.Add(1500, {1});
  p.Place();
  EXPECT_EQ(p.Stud(a).School, 0);
  EXPECT_EQ(p.Stud(a).ChoiceNo, 0);
  EXPECT_EQ(p.Stud(a).Place, 0);
  EXPECT_EQ(p.t->Rank[a].Next, 0);
  EXPECT_EQ(p.Sch(1).Count, 1);
}

TEST(Placement, EvictsAlsoFromASchoolWithFreeSeats) {
  Population p({{7, 1}, {196, 5}});
  p.Add(1600, {7});
  const int32_t a = p.Add(1500, {7, 196});
  const int32_t b = p.Add(1500, {196});
  p.Place();
  // a comes back after b through the free-seat rule
  EXPECT_EQ(p.Admitted(196), (std::vector<int32_t>{b, a}));
  EXPECT_EQ(p.Stud(a).Place, 2);
  EXPECT_EQ(p.Stud(a).ChoiceNo, 2);
  EXPECT_EQ(p.panes.log(), (Lines{
                               "Σχολή 007: Βάση= 1600 StudID=000001 1/1",
                               "Σχολή 196: Βάση= 1500 StudID=000002 1/5",
                               "[000003]: Evicting 000002",
                               "Σχολή 196: Βάση= 1500 StudID=000003 1/5",
                               "Σχολή 196: Βάση= 1500 StudID=000002 2/5",
                           }));
}

TEST(Placement, RevisitEvictsAStudentAheadOfItWithoutRewinding) {
  Population p({{1, 1}, {2, 1}, {196, 1}});
  p.Add(1600, {1});
  const int32_t c = p.Add(1500, {1, 2, 196});
  const int32_t d = p.Add(1500, {1, 1, 1, 196});
  const int32_t e = p.Add(1500, {2});  // evicts c, who on his revisit evicts d from 196
  p.Place();
  EXPECT_EQ(p.Stud(c).School, 196);
  EXPECT_EQ(p.Stud(c).ChoiceNo, 3);
  EXPECT_EQ(p.Stud(d).School, 0);  // reached in order after c, and finds nothing
  EXPECT_EQ(p.Stud(e).School, 2);
  EXPECT_EQ(p.panes.log(), (Lines{
                               "Σχολή 001: Βάση= 1600 StudID=000001 1/1",
                               "Σχολή 002: Βάση= 1500 StudID=000002 1/1",
                               "Σχολή 196: Βάση= 1500 StudID=000003 1/1",
                               "Σχολή 002: Βάση= 1500 StudID=000004 1/1",
                               "[000002]: Evicting 000003",
                               "Σχολή 196: Βάση= 1500 StudID=000002 1/1",
                           }));
}

// The properties every placement of a once-sorted population has, over every school.
void ExpectConsistent(const core::Tables& t) {
  std::vector<int> listed(t.TotStud + 1);
  for (uint16_t c = 1; c <= core::GenSch; ++c) {
    const core::TSchRec& s = t.Sch[c];
    std::vector<int32_t> list;  // newest first
    for (int32_t e = s.Last; e != 0; e = t.Rank[e].Next) list.push_back(e);
    ASSERT_EQ(list.size(), s.Count) << "school " << c;
    if (s.Count == 0) continue;
    EXPECT_EQ(s.Base, t.Rank[list.front()].Score) << "school " << c;
    EXPECT_EQ(s.Top, t.Rank[list.back()].Score) << "school " << c;
    for (size_t k = 0; k < list.size(); ++k) {
      const int32_t sid = t.Rank[list[k]].StudNo;
      const core::TStudRec& st = t.Stud[sid];
      ++listed[sid];
      ASSERT_EQ(st.School, c);
      ASSERT_EQ(st.Place, list.size() - k);
      ASSERT_EQ(t.Choice(sid)[st.ChoiceNo], c);
      if (k + 1 < list.size()) {
        const core::TStudRec& before = t.Stud[t.Rank[list[k + 1]].StudNo];
        ASSERT_GE(before.Score, st.Score);
        if (before.Score == st.Score) {
          ASSERT_LE(before.ChoiceNo, st.ChoiceNo);
        }
      }
    }
  }
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    const core::TStudRec& st = t.Stud[i];
    ASSERT_EQ(listed[i], st.School != 0 ? 1 : 0) << "student " << i;
    if (st.School == 0) {
      ASSERT_EQ(st.ChoiceNo + st.Place, 0) << "student " << i;
    }
  }
}

using Ids = std::vector<int32_t>;

// Under any rule but the default ones the limits place, and the trace is theirs: in ranking
// order, each admission with its final place, the extra-seat line beyond the seats. The
// process would have admitted 1 to school 5, then put him out for 2, who reaches it through a
// better choice.
TEST(PlacementRules, TraceOfAPlacementByLimits) {
  Population p({{5, 1}, {9, 0}, {196, 3}});
  p.t->Sch[5].MinScore = 1;  // turns nobody away, but the process does not know minima
  p.Add(1500, {9, 5, 196});
  p.Add(1500, {5});
  p.Add(1500, {5});
  p.Add(1400, {196});
  EXPECT_EQ(p.Place(), core::Method::Limits);
  EXPECT_EQ(p.Admitted(5), (Ids{2, 3}));
  EXPECT_EQ(p.Admitted(196), (Ids{1, 4}));
  EXPECT_EQ(p.Stud(1).ChoiceNo, 3);
  EXPECT_EQ(p.panes.log(), (Lines{
                               "Σχολή 196: Βάση= 1500 StudID=000001 1/3",
                               "Σχολή 005: Βάση= 1500 StudID=000002 1/1",
                               "[000003]: Extra Adding after tie: Σχολή 005",
                               "Σχολή 005: Βάση= 1500 StudID=000003 2/1",
                               "Σχολή 196: Βάση= 1400 StudID=000004 2/3",
                           }));
}

TEST(PlacementRules, MinimumTurnsAwayLowerScoresThoughSeatsStayFree) {
  Population p({{1, 3}, {2, 5}});
  p.t->Sch[1].MinScore = 1500;
  const int32_t a = p.Add(1600, {1});
  const int32_t b = p.Add(1500, {1, 2});
  const int32_t c = p.Add(1499, {1, 2});
  const int32_t d = p.Add(1400, {1});
  p.Place();
  EXPECT_EQ(p.Admitted(1), (Ids{a, b}));
  EXPECT_EQ(std::tie(p.Sch(1).Count, p.Sch(1).Base, p.Sch(1).Top), std::tuple(2, 1500, 1600));
  EXPECT_EQ(p.Admitted(2), (Ids{c}));
  EXPECT_EQ(p.Stud(c).ChoiceNo, 2);
  EXPECT_EQ(p.Stud(d).School, 0);
}

// Two seats at school 1, one taken above a tie of four for the other; school 2 takes whoever
// school 1 turns down. Student i's lottery number is the generator's state i steps after the
// seed: from 0, students 2..5 draw 134775814, 3698175007, 870078620 and 1172187917; from 2026
// 4036483552, 3461267809, 3058158310 and 456494719.
TEST(PlacementRules, TieAtTheLastSeatByEachRule) {
  struct Row {
    const char* name;
    core::Rules rules;
    Ids school1, school2;
    Lines log;
  };
  const Row rows[] = {
      {"all",
       {core::TieRule::All, 0},
       {1, 2, 3, 4, 5},
       {6},
       {"Σχολή 001: Βάση= 1500 StudID=000002 2/2", "[000003]: Extra Adding after tie: Σχολή 001",
        "Σχολή 001: Βάση= 1500 StudID=000003 3/2", "[000004]: Extra Adding after tie: Σχολή 001",
        "Σχολή 001: Βάση= 1500 StudID=000004 4/2", "[000005]: Extra Adding after tie: Σχολή 001",
        "Σχολή 001: Βάση= 1500 StudID=000005 5/2"}},
      // The limit rises above the whole tie, so 6, below it, is turned down too.
      {"none",
       {core::TieRule::None, 0},
       {1},
       {2, 3, 4, 5, 6},
       {"Σχολή 002: Βάση= 1400 StudID=000006 5/5"}},
      {"lottery from 0",
       {core::TieRule::Lottery, 0},
       {1, 3},
       {5, 4, 2, 6},
       {"Σχολή 001: Βάση= 1500 StudID=000003 2/2"}},
      {"lottery from 2026",
       {core::TieRule::Lottery, 2026},
       {1, 2},
       {3, 4, 5, 6},
       {"Σχολή 001: Βάση= 1500 StudID=000002 2/2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Population p({{1, 2}, {2, 5}});
    p.Add(1600, {1});
    for (int k = 0; k < 4; ++k) p.Add(1500, {1, 2});
    p.Add(1400, {1, 2});
    p.Place(row.rules);
    EXPECT_EQ(p.Admitted(1), row.school1);
    EXPECT_EQ(p.Admitted(2), row.school2);
    EXPECT_EQ(p.panes.log(), row.log);
    ExpectConsistent(*p.t);
  }
}

// School 1 has one general seat and a pool of two for category 1, none for category 2.
TEST(PlacementRules, ReservedSeatsAfterTheGeneralOnes) {
  Population p({{1, 1}, {2, 5}});
  p.Reserve({"Α", "Β"}, {{1, 1, 2}});
  const int32_t a = p.Add(1600, {1}, 1);     // the general seat
  const int32_t b = p.Add(1500, {1}, 1);     // general seats full: the pool
  const int32_t c = p.Add(1450, {1, 2}, 2);  // no pool for his category
  const int32_t d = p.Add(1400, {1, 2});     // no category: a free pool seat is not his
  const int32_t e = p.Add(1300, {2, 1}, 1);  // school 2 first
  const int32_t f = p.Add(1200, {1}, 1);     // the pool's last seat
  EXPECT_EQ(p.Place(), core::Method::Limits);
  EXPECT_EQ(p.Admitted(1), (Ids{a}));
  EXPECT_EQ(p.Admitted(1, 1), (Ids{b, f}));
  EXPECT_EQ(p.Admitted(2), (Ids{c, d, e}));
  EXPECT_EQ(std::tie(p.Stud(a).Pool, p.Stud(b).Pool, p.Stud(f).Pool), std::tuple(0, 1, 1));
  EXPECT_EQ(std::tie(p.Stud(f).Place, p.Stud(f).ChoiceNo), std::tuple(2, 1));
  const core::TPoolRec& pool = p.Pool(1, 1);
  EXPECT_EQ(std::tie(pool.Count, pool.Base, pool.Top), std::tuple(2, 1200, 1500));
  EXPECT_EQ(p.t->TotAdmitted, 6);  // the pools count too
  EXPECT_EQ(p.t->TotSeats, 30000 - 200 + 1 + 5 + 2);
}

// Under None a tie that does not fit the general seat fills the pool, and the seat stays free
// for anyone ranked above the tie; those below it may not have it.
TEST(PlacementRules, PoolFilledWhileTheGeneralSeatStaysFree) {
  Population p({{1, 1}, {2, 5}});
  p.Reserve({"Α"}, {{1, 1, 2}});
  const int32_t a = p.Add(1500, {1}, 1);
  const int32_t b = p.Add(1500, {1}, 1);
  const int32_t c = p.Add(1400, {1, 2});
  p.Place({core::TieRule::None, 0});
  EXPECT_EQ(p.Admitted(1), (Ids{}));
  EXPECT_EQ(std::tie(p.Sch(1).Count, p.Sch(1).Base, p.Sch(1).Last), std::tuple(0, 0, 0));
  EXPECT_EQ(p.Admitted(1, 1), (Ids{a, b}));
  EXPECT_EQ(p.Stud(c).School, 2);
}

struct Counter : core::Progress, core::Trace {
  bool Refresh() const override { return false; }
  void Show(int32_t) override {}
  int32_t TracedSchool() const override { return report::Reporter::kTracedSchool; }
  void Evicting(int32_t, int32_t) override { ++evictions; }
  void ExtraAdding(int32_t, uint16_t) override { ++extras; }
  void Admitted(uint16_t, uint16_t, int32_t, int32_t, uint16_t) override { ++admissions; }
  int evictions = 0, extras = 0, admissions = 0;
};

std::unique_ptr<core::Engine> FirstRun(int32_t students, int32_t choices, Counter& n) {
  auto e = std::make_unique<core::Engine>();
  e->Init(students, choices, n);
  e->Sort(n);
  e->Place(n);
  return e;
}

TEST(Placement, DefaultPopulation) {
  Counter n;
  auto e = FirstRun(100000, 30, n);
  const core::Tables* t = &e->Tables();
  EXPECT_EQ(n.extras, 30);
  int admitted = 0, seats = 0;
  for (int c = 1; c <= core::GenSch; ++c) {
    EXPECT_LE(t->Sch[c].Count, t->Sch[c].Seats + 2) << "school " << c;
    admitted += t->Sch[c].Count;
    seats += t->Sch[c].Seats;
  }
  EXPECT_GT(admitted, seats);
  ExpectConsistent(*t);

  // A second placement finds nothing left to change.
  Counter again;
  e->Place(again);
  EXPECT_EQ(again.extras + again.evictions, 0);
  ExpectConsistent(*t);
}

TEST(Placement, SmallPopulationAllAdmittedWithoutTies) {
  Counter n;
  auto e = FirstRun(5000, 10, n);
  const core::Tables* t = &e->Tables();
  EXPECT_EQ(n.extras, 0);
  EXPECT_EQ(n.evictions, 0);
  int admitted = 0;
  for (int c = 1; c <= core::GenSch; ++c) {
    EXPECT_LE(t->Sch[c].Count, t->Sch[c].Seats);
    admitted += t->Sch[c].Count;
  }
  EXPECT_EQ(admitted, 5000);
  ExpectConsistent(*t);
}

// Every placement field of students and schools.
std::vector<std::tuple<int, int, int, int>> Placement(const core::Tables& t) {
  std::vector<std::tuple<int, int, int, int>> out;
  for (int32_t i = 1; i <= t.TotStud; ++i)
    out.emplace_back(t.Stud[i].School, t.Stud[i].ChoiceNo, t.Stud[i].Place, t.Rank[i].Next);
  for (int c = 1; c <= t.TotSch; ++c)
    out.emplace_back(t.Sch[c].Count, t.Sch[c].Last, t.Sch[c].Base, t.Sch[c].Top);
  return out;
}

// Placed again under other rules the population is placed afresh; under the same ones (a
// lottery seed counts only under the lottery) the tables stay as they are, with no trace.
TEST(PlacementRules, SecondPlacement) {
  Population p({{1, 2}, {2, 5}});
  p.Add(1600, {1});
  for (int k = 0; k < 4; ++k) p.Add(1500, {1, 2});
  p.Add(1400, {1, 2});
  auto fresh = [&](const core::Rules& rules) {
    core::Engine e(1);
    EXPECT_TRUE(e.Adopt(p.t->Copy()).ok());
    e.SetRules(rules);
    Counter n;
    e.Place(n);
    return Placement(e.Tables());
  };
  core::Engine e(1);
  ASSERT_TRUE(e.Adopt(p.t->Copy()).ok());
  const core::Rules steps[] = {{core::TieRule::None, 0},    {core::TieRule::None, 0},
                               {core::TieRule::All, 0},     {core::TieRule::Lottery, 2026},
                               {core::TieRule::Lottery, 0}, {core::TieRule::Lottery, 0},
                               {core::TieRule::All, 0},     {core::TieRule::All, 2026}};
  core::Rules before{core::TieRule::All, 99};  // none yet
  for (const core::Rules& r : steps) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.ties) << " from " << r.lotterySeed);
    const bool same = before.ties == r.ties &&
                      (r.ties != core::TieRule::Lottery || before.lotterySeed == r.lotterySeed);
    const auto was = Placement(e.Tables());
    e.SetRules(r);
    Counter n;
    e.Place(n);
    EXPECT_EQ(Placement(e.Tables()), fresh(r));
    if (same) {
      EXPECT_EQ(Placement(e.Tables()), was);
      EXPECT_EQ(n.admissions + n.extras + n.evictions, 0);
    }
    before = r;
  }
}

// Before any population, a placement under any rule places nobody.
TEST(PlacementRules, NothingToPlace) {
  for (core::TieRule ties : {core::TieRule::All, core::TieRule::None, core::TieRule::Lottery}) {
    core::Engine e(1);
    e.SetRules({ties, 1});
    Counter n;
    e.Place(n);
    EXPECT_EQ(e.TotalAdmitted(), 0);
    EXPECT_EQ(n.admissions, 0);
  }
}

// A generated population after a loaded one with categories and pools keeps none of them: it
// places under any rule as a population without categories.
TEST(PlacementRules, InitialisationAfterAPopulationWithPools) {
  Population p({{1, 1}, {2, 5}});
  p.Reserve({"Α", "Β"}, {{1, 2, 2}});
  for (int k = 0; k < 6; ++k) p.Add(static_cast<uint16_t>(1600 - k), {1, 2}, 2);
  core::Engine e(1);
  ASSERT_TRUE(e.Adopt(p.t->Copy()).ok());
  Counter n;
  e.Sort(n);
  e.Place(n);
  ASSERT_EQ(e.Tables().Pools[1].Count, 2);
  e.Init(5000, 10, n);
  e.Sort(n);
  e.SetRules({core::TieRule::None, 0});
  e.Place(n);
  const core::Tables& t = e.Tables();
  for (int32_t i = 1; i <= t.TotStud; ++i) {
    ASSERT_EQ(t.Stud[i].Category, 0) << "student " << i;
    ASSERT_EQ(t.Stud[i].Pool, 0) << "student " << i;
  }
  EXPECT_EQ(e.TotalAdmitted(), 5000);
}

}  // namespace
