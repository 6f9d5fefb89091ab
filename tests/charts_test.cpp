/*
 * Checks the chart figures against the engine's tables. Each test fills an engine, sorts and
 * places, then recounts from the student and school records what report::Charts returned. Other
 * tests put chosen scores or a hand-made population in through Adopt, to reach band limits and
 * school minimums that a generated population need not show.
 */
#include "report/charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

struct Year {
  core::Engine e{2};
  core::Silent quiet;
  Year(int32_t students, int32_t choices) { e.Init(students, choices, quiet); }
  void Place() {
    e.Sort(quiet);
    e.Place(quiet);
  }
};

TEST(Charts, EmptyWithoutPlacement) {
  Year r(5000, 10);
  EXPECT_EQ(report::Charts(r.e), report::ChartData{});
  r.Place();
  EXPECT_NE(report::Charts(r.e), report::ChartData{});
  r.e.Init(5000, 10, r.quiet);
  EXPECT_EQ(report::Charts(r.e), report::ChartData{});
}

TEST(Charts, FiguresOfThePlacement) {
  Year r(100000, 30);
  r.Place();
  const core::Tables& t = r.e.Tables();
  const report::ChartData d = report::Charts(r.e);

  ASSERT_EQ(d.bySchool.size(), 300u);
  int extras = 0;
  for (uint16_t c = 1; c <= 300; ++c) {
    const report::SchoolBar& b = d.bySchool[c - 1];
    const core::TSchRec& s = t.Sch[c];
    EXPECT_EQ(b.school, c);
    EXPECT_EQ(std::tie(b.seats, b.admitted, b.base, b.top),
              std::tie(s.Seats, s.Count, s.Base, s.Top));
    EXPECT_EQ(b.extras, std::max(0, s.Count - s.Seats));
    extras += b.extras;
  }
  EXPECT_GT(extras, 0) << "the run should show tie extras";

  // The sorted list's order: every school once, highest base first.
  std::vector<uint16_t> order;
  for (const report::SchoolBar& b : d.byBase) order.push_back(b.school);
  EXPECT_EQ(order, r.e.SchoolsByBase());
  // Strict comparison lets schools with equal bases stand side by side; their exact order is
  // settled by SchoolsByBase above.
  EXPECT_TRUE(std::is_sorted(d.byBase.begin(), d.byBase.end(),
                             [](const auto& a, const auto& b) { return a.base > b.base; }));

  const report::ScoreBands& h = d.scores;
  EXPECT_EQ(h.width, 20);  // scores 1000..2000 in 51 bands of round width
  EXPECT_EQ(std::accumulate(h.students.begin(), h.students.end(), 0), t.TotStud);
  EXPECT_EQ(std::accumulate(h.admitted.begin(), h.admitted.end(), 0), t.TotAdmitted);
  std::vector<int32_t> students(h.students.size()), admitted(h.students.size());
  for (int32_t s = 1; s <= t.TotStud; ++s) {
    const uint16_t score = t.Stud[s].Score;
    ASSERT_GE(score, h.low);
    ++students[h.Band(score)];
    admitted[h.Band(score)] += t.Stud[s].School != 0;
  }
  EXPECT_EQ(students, h.students);
  EXPECT_EQ(admitted, h.admitted);
}

// The bands start at a multiple of the width, below the lowest score: still at most kBands.
TEST(Charts, BandsCoverTheScoresWithinTheLimit) {
  struct Case {
    uint16_t lo, hi, width;
  };
  // The first two cases both span 120 scores. From 1000 to 1119, width 2 makes 60 bands; from 1001
  // to 1120 the start drops to 1000 and width 2 would make 61, so the width goes up to 5.
  for (const Case& c : {Case{1001, 1120, 5}, Case{1000, 1119, 2}, Case{1059, 1060, 1},
                        Case{1000, 2000, 20}, Case{1999, 2000, 1}}) {
    Year r(5000, 10);
    core::Tables p = r.e.Tables().Copy();
    // The remainder runs through the whole range, at most 1001 values for 5000 students, so both
    // c.lo and c.hi occur and the bands have to reach each end.
    for (int32_t s = 1; s <= p.TotStud; ++s)
      p.Stud[s].Score = static_cast<uint16_t>(c.lo + s % (c.hi - c.lo + 1));
    ASSERT_TRUE(r.e.Adopt(std::move(p)).ok());
    r.Place();
    const core::Tables& t = r.e.Tables();
    const report::ScoreBands h = report::Charts(r.e).scores;
    EXPECT_EQ(h.width, c.width) << c.lo << ".." << c.hi;
    EXPECT_LE(h.students.size(), size_t{report::kBands}) << c.lo << ".." << c.hi;
    EXPECT_EQ(h.low % h.width, 0);
    EXPECT_LE(h.low, c.lo);
    // The highest score falls in the last band, so no empty bands trail after it.
    EXPECT_EQ(h.Band(c.hi), static_cast<int>(h.students.size()) - 1);
    EXPECT_EQ(std::accumulate(h.students.begin(), h.students.end(), 0), t.TotStud);
  }
}

TEST(Charts, SchoolsCarryTheirMinimum) {
  core::Tables t;
  t.Size(2, 2 * 2 + 1, 2);
  t.TotStud = 2;
  t.TotCh = 2;
  t.TotSch = 2;
  t.Sch[1].Seats = t.Sch[2].Seats = 1;
  t.Sch[1].MinScore = 1500;
  // Student 1 gets 1600 and student 2 gets 1400, one on each side of the minimum of school 1. Each
  // has two slots: school 1 in the first, the end of the list in the second.
  for (int32_t i = 1; i <= 2; ++i) {
    t.Stud[i].Score = static_cast<uint16_t>(1400 + 200 * (i % 2));
    t.Stud[i].First = static_cast<uint32_t>((i - 1) * 2);
    t.Choice(i)[1] = 1;
  }
  core::Engine e(1);
  ASSERT_TRUE(e.Adopt(std::move(t)).ok());
  core::Silent quiet;
  e.Sort(quiet);
  e.Place(quiet);
  const report::ChartData d = report::Charts(e);
  EXPECT_EQ(d.bySchool[0].minimum, 1500);
  EXPECT_EQ(d.bySchool[1].minimum, 0);
}

}  // namespace
