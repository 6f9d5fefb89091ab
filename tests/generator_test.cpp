#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "core/parallel.h"
#include "fixture.h"

namespace {

using testing_fixture::Panes;

struct Generated {
  std::unique_ptr<core::Tables> t = std::make_unique<core::Tables>();
  core::Context run;
  Panes panes;
  report::Reporter rep{*t, panes};

  void Init(int32_t students, int32_t choices) {
    t->Size(students, static_cast<std::size_t>(students) * static_cast<std::size_t>(choices) + 1,
            core::GenSch);
    t->TotStud = students;
    t->TotCh = choices;
    core::InitStudents(*t, run, rep);
    core::InitSchools(*t, run);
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
  const uint16_t* choice = r.t->Choice(1);
  EXPECT_EQ(choice[1], 10);
  EXPECT_EQ(choice[30], 0);  // the last drawn slot is the end marker
  EXPECT_NE(choice[29], 0);
  EXPECT_EQ(r.t->Sch[1].Seats, 206);
  EXPECT_EQ(r.t->Sch[2].Seats, 83);
  EXPECT_EQ(r.t->Sch[3].Seats, 266);
  EXPECT_EQ(text::ToUtf8(r.t->Sch[300].Name.view()), "ΣΧΟΛΗ No.0300");
  EXPECT_EQ(r.t->SchRank[300].SchNo, 300);
  for (int32_t i : {1, 500, 100000}) {
    EXPECT_EQ(r.t->Rank[i].StudNo, i);
    EXPECT_EQ(r.t->Rank[i].Score, r.t->Stud[i].Score);
  }
  EXPECT_EQ(r.run.IterCount, 100000);  // each student's number is stored, ticks or not
  EXPECT_TRUE(r.panes.progress.empty());
}

TEST(Generator, DrawsStayInRange) {
  Generated r;
  r.Init(5000, 10);
  for (int32_t i = 1; i <= 5000; ++i) {
    const core::TStudRec& s = r.t->Stud[i];
    const uint16_t* choice = r.t->Choice(i);
    ASSERT_GE(s.Score, 1000);
    ASSERT_LE(s.Score, 2000);
    for (int j = 1; j < 10; ++j) ASSERT_TRUE(choice[j] >= 1 && choice[j] <= 300);
    ASSERT_EQ(choice[10], 0);
  }
  for (int c = 1; c <= 300; ++c) ASSERT_TRUE(r.t->Sch[c].Seats >= 60 && r.t->Sch[c].Seats <= 300);
}

TEST(Generator, SecondInitialisationContinuesTheSequence) {
  Generated r;
  r.Init(5000, 10);
  uint32_t seed = 0;
  for (int k = 0; k < 5000 * 11 + 300; ++k) core::NextRandom(seed, 2);
  EXPECT_EQ(r.run.RandSeed, seed);
  const uint16_t expected = core::RandRange(seed, 1000, 2000);
  r.Init(5000, 10);
  EXPECT_EQ(r.t->Stud[1].Score, expected);
}

// The tables follow each population's size; a smaller one after a larger one is the population
// that the same generator state gives in fresh tables.
TEST(Generator, SmallerInitialisationIsSizedToItself) {
  Generated r, fresh;
  r.Init(6000, 20);
  fresh.run.RandSeed = r.run.RandSeed;
  r.Init(5000, 10);
  fresh.Init(5000, 10);
  EXPECT_EQ(r.t->Stud.size(), 5001u);
  EXPECT_EQ(r.t->Choices.size(), fresh.t->Choices.size());
  EXPECT_EQ(std::memcmp(r.t->Choices.data(), fresh.t->Choices.data(), fresh.t->Choices.size() * 2),
            0);
  EXPECT_EQ(std::memcmp(r.t->Stud.data(), fresh.t->Stud.data(),
                        fresh.t->Stud.size() * sizeof(core::TStudRec)),
            0);
  EXPECT_EQ(r.run.RandSeed, fresh.run.RandSeed);
}

TEST(Generator, ProgressShowsEveryHundredthStudentWhenRefreshedAndVerbose) {
  Generated r;
  r.panes.refresh = true;
  r.run.Verbose = true;
  r.Init(5000, 10);
  ASSERT_EQ(r.panes.progress.size(), 50u);
  EXPECT_EQ(r.panes.progress.front(), "00000100");
  EXPECT_EQ(r.panes.progress.back(), "00005000");
  r.panes.progress.clear();
  r.run.Verbose = false;
  r.Init(5000, 10);
  EXPECT_TRUE(r.panes.progress.empty());
}

// A table keeps its rows when it grows, within its pages and beyond them, and what it forgets
// when it shrinks reads as zero when it grows again: the sentinels and fresh rows rely on it.
TEST(Rows, GrowKeepsShrinkForgets) {
  core::Rows<uint32_t> rows(1000);
  for (uint32_t i = 0; i < 1000; ++i) rows[i] = i + 1;
  rows.Resize(3000000);  // past its pages: moved, not copied
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(rows[i], i + 1);
  ASSERT_EQ(rows[2999999], 0u);
  rows[2999999] = 7;
  rows.Resize(500);
  rows.Resize(3000000);
  for (uint32_t i = 0; i < 500; ++i) ASSERT_EQ(rows[i], i + 1);
  for (uint32_t i : {500u, 999u, 1000u, 4096u, 2999999u}) ASSERT_EQ(rows[i], 0u) << i;
  const core::Rows<uint32_t> copy = rows.Copy();
  EXPECT_EQ(copy.size(), rows.size());
  EXPECT_EQ(copy[499], 500u);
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

// A step's thread that throws, helper or caller, hands its exception to the caller once every
// index is done, so that the tables a step writes are never left to a thread still working.
TEST(Crew, AThrowReachesTheCallerAfterTheRound) {
  for (int32_t thrower : {0, 3}) {
    core::Crew crew(5);
    std::atomic<int32_t> done{0};
    auto body = [&](int32_t k) {
      if (k == thrower) throw std::bad_alloc();
      done.fetch_add(1);
    };
    EXPECT_THROW(crew.Run(6, body), std::bad_alloc);
    EXPECT_EQ(done.load(), 5);
    auto fine = [&](int32_t) { done.fetch_add(1); };
    crew.Run(6, fine);  // the crew goes on working
    EXPECT_EQ(done.load(), 11);
  }
  std::atomic<int32_t> done{0};
  const core::Executor fresh(4, nullptr);  // threads started for the step, without a crew
  EXPECT_THROW(fresh.RunEach(4,
                             [&](int32_t k) {
                               if (k == 2) throw std::bad_alloc();
                               done.fetch_add(1);
                             }),
               std::bad_alloc);
  EXPECT_EQ(done.load(), 3);
}

}  // namespace
