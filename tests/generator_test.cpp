#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/parallel.h"
#include "fixture.h"

namespace {

using testing_fixture::Panes;

struct Generated {
  core::TablesPtr t = core::Tables::Create();
  Panes panes;
  report::Reporter rep{*t, panes};

  void Init(int32_t students, int32_t choices) {
    t->TotStud = students;
    t->TotCh = choices;
    core::InitStudents(*t, rep);
    core::InitSchools(*t);
  }
};

TEST(Generator, FirstDrawsAfterStart) {
  uint32_t seed = 0;
  EXPECT_EQ(core::NextRandom(seed, 1001), 0u);
  EXPECT_EQ(seed, 1u);
  EXPECT_EQ(core::RandRange(seed, 1, 300), 10);
}

TEST(Generator, DefaultFirstInitialisation) {
  Generated r;
  r.Init(100000, 30);
  const core::TStudRec& s1 = r.t->Stud[1];
  EXPECT_EQ(text::ToUtf8(s1.Name.view()), "ΜΑΘΗΤΗΣ No.000001");
  EXPECT_EQ(s1.Score, 1000);
  EXPECT_EQ(s1.Choice[1], 10);
  EXPECT_EQ(s1.Choice[30], 0);  // the last drawn slot is the end marker
  EXPECT_NE(s1.Choice[29], 0);
  EXPECT_EQ(r.t->Sch[1].Seats, 206);
  EXPECT_EQ(r.t->Sch[2].Seats, 83);
  EXPECT_EQ(r.t->Sch[3].Seats, 266);
  EXPECT_EQ(text::ToUtf8(r.t->Sch[300].Name.view()), "ΣΧΟΛΗ No.0300");
  EXPECT_EQ(r.t->SchRank[300].SchNo, 300);
  for (int32_t i : {1, 500, 100000}) {
    EXPECT_EQ(r.t->Rank[i].StudNo, i);
    EXPECT_EQ(r.t->Rank[i].Score, r.t->Stud[i].Score);
  }
  EXPECT_EQ(r.t->IterCount, 100000);  // each student's number is stored, ticks or not
  EXPECT_TRUE(r.panes.progress.empty());
}

TEST(Generator, DrawsStayInRange) {
  Generated r;
  r.Init(5000, 10);
  for (int32_t i = 1; i <= 5000; ++i) {
    const core::TStudRec& s = r.t->Stud[i];
    ASSERT_GE(s.Score, 1000);
    ASSERT_LE(s.Score, 2000);
    for (int j = 1; j < 10; ++j) ASSERT_TRUE(s.Choice[j] >= 1 && s.Choice[j] <= 300);
    ASSERT_EQ(s.Choice[10], 0);
  }
  for (int c = 1; c <= 300; ++c) ASSERT_TRUE(r.t->Sch[c].Seats >= 60 && r.t->Sch[c].Seats <= 300);
}

TEST(Generator, SecondInitialisationContinuesTheSequence) {
  Generated r;
  r.Init(5000, 10);
  uint32_t seed = 0;
  for (int k = 0; k < 5000 * 11 + 300; ++k) core::NextRandom(seed, 2);
  EXPECT_EQ(r.t->RandSeed, seed);
  const uint16_t expected = core::RandRange(seed, 1000, 2000);
  r.Init(5000, 10);
  EXPECT_EQ(r.t->Stud[1].Score, expected);
}

TEST(Generator, SmallerInitialisationLeavesOldEntriesBeyondItsBounds) {
  Generated r;
  r.Init(6000, 20);
  const core::TStudRec old = r.t->Stud[5500];
  const uint16_t oldSlot = r.t->Stud[1].Choice[15];
  r.Init(5000, 10);
  EXPECT_EQ(r.t->Stud[5500].Score, old.Score);
  EXPECT_EQ(r.t->Stud[1].Choice[10], 0);  // the end marker hides the longer old list
  EXPECT_EQ(r.t->Stud[1].Choice[15], oldSlot);
}

TEST(Generator, ProgressShowsEveryHundredthStudentWhenRefreshedAndVerbose) {
  Generated r;
  r.panes.refresh = true;
  r.t->Verbose = true;
  r.Init(5000, 10);
  ASSERT_EQ(r.panes.progress.size(), 50u);
  EXPECT_EQ(r.panes.progress.front(), "00000100");
  EXPECT_EQ(r.panes.progress.back(), "00005000");
  r.panes.progress.clear();
  r.t->Verbose = false;
  r.Init(5000, 10);
  EXPECT_TRUE(r.panes.progress.empty());
}

TEST(Tables, BackingPagesKeepsWhatTheyHold) {
  Generated r;
  r.Init(5000, 10);
  const core::TStudRec first = r.t->Stud[1];
  const core::TSchRec last = r.t->Sch[300];
  core::BackPages(*r.t);
  EXPECT_EQ(std::memcmp(&r.t->Stud[1], &first, sizeof first), 0);
  EXPECT_EQ(std::memcmp(&r.t->Sch[300], &last, sizeof last), 0);
  EXPECT_EQ(r.t->TotStud, 5000);
}

// Each round hands every index to exactly one thread and returns only when all are done, also
// for rounds smaller than the crew and for a crew of no helpers.
TEST(Crew, EveryIndexOnceThenBack) {
  for (int32_t helpers : {0, 1, 5}) {
    core::Crew crew(helpers);
    ASSERT_EQ(crew.Size(), helpers + 1);
    for (int32_t round = 0; round < 50; ++round) {
      const int32_t n = 1 + round % crew.Size();
      std::vector<std::atomic<int32_t>> hits(static_cast<size_t>(n));
      auto body = [&](int32_t k) { hits[static_cast<size_t>(k)].fetch_add(1); };
      crew.Run(n, body);
      for (int32_t k = 0; k < n; ++k)
        ASSERT_EQ(hits[static_cast<size_t>(k)].load(), 1) << helpers << " helpers, index " << k;
    }
  }
}

}  // namespace
