#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using testing_fixture::Panes;

struct Counting : core::Progress {
  bool Refresh() const override { return true; }
  void Show(int32_t count) override { shown.push_back(count); }
  std::vector<int32_t> shown;
};

std::vector<int32_t> SortOrder(std::initializer_list<uint16_t> scores, int32_t* calls = nullptr) {
  auto t = testing_fixture::NewTables(static_cast<int32_t>(scores.size()));
  core::Context run;
  run.Verbose = true;
  int32_t i = 0;
  for (uint16_t s : scores) ++i, t->Rank[i] = {s, i, 0};
  Counting p;
  core::QSortStud(*t, run, p, 1, i);
  if (calls) *calls = run.IterCount;
  std::vector<int32_t> order;
  for (int32_t k = 1; k <= i; ++k) order.push_back(t->Rank[k].StudNo);
  return order;
}

TEST(QSortStud, TieOrderOfTheScheme) {
  int32_t calls = 0;
  // Equal keys are exchanged pairwise from both ends, then each half again.
  EXPECT_EQ(SortOrder({7, 7, 7, 7}, &calls), (std::vector<int32_t>{3, 4, 1, 2}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(SortOrder({10, 20, 10, 20}, &calls), (std::vector<int32_t>{4, 2, 1, 3}));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(SortOrder({5, 5}, &calls), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SortOrder({1}, &calls), (std::vector<int32_t>{1}));
  EXPECT_EQ(calls, 1);
}

std::unique_ptr<core::Tables> Generated(core::Context& run, core::Progress& p) {
  auto t = testing_fixture::NewTables(5000, 5000 * 10 + 1);
  t->TotCh = 10;
  core::InitStudents(*t, run, p);
  return t;
}

TEST(QSortStud, SortsDescendingAndMovesWholeEntries) {
  core::Context run;
  core::Silent quiet;
  auto t = Generated(run, quiet);
  for (int32_t i = 1; i <= 5000; ++i) t->Rank[i].Next = i;  // rides along with its entry
  core::QSortStud(*t, run, quiet, 1, 5000);
  std::vector<bool> seen(5001);
  for (int32_t k = 1; k <= 5000; ++k) {
    const core::TRankRec& r = t->Rank[k];
    if (k > 1) {
      ASSERT_GE(t->Rank[k - 1].Score, r.Score);
    }
    ASSERT_EQ(r.Score, t->Stud[r.StudNo].Score);
    ASSERT_EQ(r.Next, r.StudNo);
    ASSERT_FALSE(seen[r.StudNo]);
    seen[r.StudNo] = true;
  }
}

TEST(QSortStud, ProgressCountsCompletedCalls) {
  core::Context run;
  run.Verbose = true;
  Counting p;
  auto t = Generated(run, p);
  run.IterCount = 0;
  p.shown.clear();
  core::QSortStud(*t, run, p, 1, 5000);
  const int32_t calls = run.IterCount;
  EXPECT_GT(calls, 1000);
  ASSERT_FALSE(p.shown.empty());
  EXPECT_EQ(p.shown.back(), calls / 100 * 100);
  for (size_t k = 0; k < p.shown.size(); ++k) EXPECT_EQ(p.shown[k], 100 * int32_t(k + 1));

  Panes off;  // not refreshed: no count at all
  report::Reporter quiet(*t, off);
  run.IterCount = 0;
  core::QSortStud(*t, run, quiet, 1, 5000);
  EXPECT_EQ(run.IterCount, 0);
}

// An order made so that every range's middle entry is its highest key splits off one entry per
// call: quadratic work, and calls nested as deep as the table is long. The sort gives up within
// its bound and ranks equal scores by student number instead, the same on any number of threads.
TEST(QSortStud, CraftedOrderEndsWithinItsBound) {
  constexpr int32_t n = 60000, pivots = 30000;
  std::vector<uint16_t> key(n + 1, 1);
  std::vector<int32_t> at(n + 1);  // at[k]: the entry the scheme will find at position k
  for (int32_t k = 1; k <= n; ++k) at[k] = k;
  for (int32_t L = 1; L <= pivots; ++L) {
    const int32_t m = (L + n) / 2;
    key[at[m]] = static_cast<uint16_t>(65535 - L);
    std::swap(at[L], at[m]);
  }
  for (int32_t threads : {1, 4}) {
    auto t = testing_fixture::NewTables(n);
    for (int32_t i = 1; i <= n; ++i) t->Rank[i] = {key[i], i, 0};
    core::Crew crew(3);
    core::Context run{0, 0, false, core::Executor(threads, &crew)};
    core::Silent quiet;
    core::QSortStud(*t, run, quiet, 1, n);
    for (int32_t k = 1; k <= pivots; ++k) ASSERT_EQ(t->Rank[k].Score, 65535 - k) << k;
    for (int32_t k = pivots + 2; k <= n; ++k)
      ASSERT_LT(t->Rank[k - 1].StudNo, t->Rank[k].StudNo) << threads << " threads, " << k;
  }
}

TEST(QSortSch, OrdersByKeyWithTheSameScheme) {
  auto t = testing_fixture::NewTables();
  core::Context run;
  const uint16_t keys[] = {0, 1500, 0, 1500, 1700};
  for (uint16_t k = 1; k <= 4; ++k) t->SchRank[k] = {keys[k], k};
  Counting p;
  core::QSortSch(*t, run, p, 1, 4);
  std::vector<int> order;
  for (int k = 1; k <= 4; ++k) order.push_back(t->SchRank[k].SchNo);
  // Equal bases end in the order the scheme leaves them, not by school number.
  EXPECT_EQ(order, (std::vector<int>{4, 3, 1, 2}));
  EXPECT_EQ(run.IterCount, 0);  // not verbose: no ticks
}

}  // namespace
