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
  auto t = core::Tables::Create();
  t->Verbose = true;
  int32_t i = 0;
  for (uint16_t s : scores) ++i, t->Rank[i] = {s, i, 0};
  Counting p;
  core::QSortStud(*t, p, 1, i);
  if (calls) *calls = t->IterCount;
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

TEST(QSortStud, SortsDescendingAndMovesWholeEntries) {
  auto t = core::Tables::Create();
  t->TotStud = 5000;
  t->TotCh = 10;
  Panes panes;
  report::Reporter rep(*t, panes);
  core::InitStudents(*t, rep);
  for (int32_t i = 1; i <= 5000; ++i) t->Rank[i].Next = i;  // rides along with its entry
  core::QSortStud(*t, rep, 1, 5000);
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
  auto t = core::Tables::Create();
  t->TotStud = 5000;
  t->TotCh = 10;
  t->Verbose = true;
  Counting p;
  core::InitStudents(*t, p);
  t->IterCount = 0;
  p.shown.clear();
  core::QSortStud(*t, p, 1, 5000);
  const int32_t calls = t->IterCount;
  EXPECT_GT(calls, 1000);
  ASSERT_FALSE(p.shown.empty());
  EXPECT_EQ(p.shown.back(), calls / 100 * 100);
  for (size_t k = 0; k < p.shown.size(); ++k) EXPECT_EQ(p.shown[k], 100 * int32_t(k + 1));

  Panes off;  // not refreshed: no count at all
  report::Reporter quiet(*t, off);
  t->IterCount = 0;
  core::QSortStud(*t, quiet, 1, 5000);
  EXPECT_EQ(t->IterCount, 0);
}

TEST(QSortSch, OrdersByKeyWithTheSameScheme) {
  auto t = core::Tables::Create();
  const uint16_t keys[] = {0, 1500, 0, 1500, 1700};
  for (uint16_t k = 1; k <= 4; ++k) t->SchRank[k] = {keys[k], k};
  Counting p;
  core::QSortSch(*t, p, 1, 4);
  std::vector<int> order;
  for (int k = 1; k <= 4; ++k) order.push_back(t->SchRank[k].SchNo);
  // Equal bases end in the order the scheme leaves them, not by school number.
  EXPECT_EQ(order, (std::vector<int>{4, 3, 1, 2}));
  EXPECT_EQ(t->IterCount, 0);  // not verbose: no ticks
}

}  // namespace
