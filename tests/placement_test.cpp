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

struct Counter : core::Progress, core::Trace {
  bool Refresh() const override { return false; }
  void Show(int32_t) override {}
  int32_t TracedSchool() const override { return report::Reporter::kTracedSchool; }
  void Evicting(int32_t, int32_t) override { ++evictions; }
  void ExtraAdding(int32_t, uint16_t) override { ++extras; }
  void Admitted(uint16_t, uint16_t, int32_t, int32_t, uint16_t) override {}
  int evictions = 0, extras = 0;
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

}  // namespace
