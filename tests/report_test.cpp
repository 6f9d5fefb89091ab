/*
 * Builds small populations, places them and compares the report lines, totals and views with exact
 * Greek text. The constructor of Small already runs the placement, so its trace output is in the
 * log before a test makes its first report call. Tests that need the schools in order of base call
 * RankSchools before reading SchRank or printing the sorted list.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "report/views.h"

namespace {

using testing_fixture::Utf8;

using testing_fixture::Population;
using Lines = std::vector<std::string>;

// Two schools in use, one student left out; the choice lists are two long plus the end marker.
struct Small : Population {
  // The pairs are school number and seats. Student 1 takes one of two seats in school 1, student 2
  // fills school 2, and student 3, with 1300 against its base of 1400, has no other choice.
  Small() : Population({{1, 2}, {2, 1}}) {
    Add(1500, {1, 2});
    Add(1400, {2, 1});
    Add(1300, {2});
    t->TotCh = 3;
    Place();
  }
};

TEST(RunReports, SchoolLinesAndTotals) {
  Small p;
  p.rep.ReportSchTable();
  p.rep.ReportTotals(true);
  const Lines& log = p.panes.log();
  // One line from the placement, when school 2 filled up, then one for each school and four for
  // the totals. School 1 never fills, so it leaves no placement line.
  ASSERT_EQ(log.size(), 1u + 300u + 4u);
  EXPECT_EQ(log[0], "Σχολή 002: Βάση= 1400 StudID=000002 1/1");
  EXPECT_EQ(log[1], "Σχολή 001: Βάση= 1500 Τελευταίος=000001 #[0001/0002]");
  EXPECT_EQ(log[2], "Σχολή 002: Βάση= 1400 Τελευταίος=000002 #[0001/0001]");
  EXPECT_EQ(log[3], "Σχολή 003: Βάση=    0 Τελευταίος=000000 #[0000/0100]");
  EXPECT_EQ(Lines(log.end() - 4, log.end()), (Lines{
                                                 "-----------------------------------",
                                                 "Συνολική Χωρητικότητα Σχολών:   29803 θέσεις.",
                                                 "Συνολικός Αριθμός Εισαχθέντων:      2 μαθητές.",
                                                 " ",
                                             }));
}

TEST(RunReports, QuietRunShowsNothing) {
  Small p;
  // The placement has already logged the filling of school 2, which would hide whether the quiet
  // calls print something.
  p.panes.lines[0].clear();
  p.rep.ReportTotals(false);
  p.rep.ReportSortedSch(false);
  EXPECT_TRUE(p.panes.log().empty());
  EXPECT_TRUE(p.panes.lines[1].empty());
}

// The placement's figures as data: the sums, and the schools by base with the sort's tie order.
TEST(Results, TotalsAndSchoolOrder) {
  Small p;
  EXPECT_EQ(p.t->TotAdmitted, 2);
  // Schools 1 and 2 have 2 + 1 seats and the other 298 keep 100 each: 3 + 29800 = 29803.
  EXPECT_EQ(p.t->TotSeats, 29803);
  core::RankSchools(*p.t, p.run, p.rep);
  std::vector<uint16_t> ranked;
  for (int k = 1; k <= p.t->TotSch; ++k) ranked.push_back(p.t->SchRank[k].SchNo);
  EXPECT_EQ(std::vector<uint16_t>(ranked.begin(), ranked.begin() + 2),
            (std::vector<uint16_t>{1, 2}));
  // The 298 empty schools tie at base 0, so beyond the first two places the check is only that
  // each number from 1 to 300 appears once.
  std::vector<uint16_t> sorted = ranked;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 300; ++k) ASSERT_EQ(sorted[k], k + 1);
  EXPECT_EQ(p.Sch(1).Base, 1500);  // the school records keep what the placement wrote
  EXPECT_EQ(p.Sch(3).Base, 0);
}

TEST(RunReports, SortedListAppendsThreeHundredLinesEachTime) {
  Small p;
  core::RankSchools(*p.t, p.run, p.rep);
  p.rep.ReportSortedSch(true);
  p.rep.ReportSortedSch(true);
  const Lines& sorted = p.panes.lines[1];
  ASSERT_EQ(sorted.size(), 600u);
  EXPECT_EQ(sorted[0], "001: \"ΣΧΟΛΗ No.0001\" Β=[1500,1500] Τελ=000001] #[0001/0002]");
  EXPECT_EQ(sorted[1], "002: \"ΣΧΟΛΗ No.0002\" Β=[1400,1400] Τελ=000002] #[0001/0001]");
  // Which empty school comes last depends on how the sort leaves ties, so its number is left open.
  EXPECT_TRUE(sorted[299].starts_with("300: \"ΣΧΟΛΗ No.0"));
  EXPECT_TRUE(sorted[299].ends_with("\" Β=[0,0] Τελ=000000] #[0000/0100]"));
  EXPECT_EQ(sorted[300], sorted[0]);
}

TEST(Views, Student) {
  Small p;
  const report::StudentView a = report::ShowStudentLines(*p.t, 1);
  EXPECT_EQ(Utf8({a.name, a.score, a.admission}),
            (Lines{"ΟΝΟΜΑ:    ΜΑΘΗΤΗΣ No.000001", "ΒΑΘΜΟΣ:   1500",
                   "ΕΙΣΑΓΩΓΗ: 1ος στη ΣΧΟΛΗ No.0001 (1η επιλογή)"}));
  EXPECT_EQ(Utf8(a.choices),
            (Lines{"  ΕΠΙΛΟΓΗ 1η: ΣΧΟΛΗ No.0001 Βάση=1500)",
                   "  ΕΠΙΛΟΓΗ 2η: ΣΧΟΛΗ No.0002 Βάση=1400)", "  ΕΠΙΛΟΓΗ 3η: --ΧΧ--"}));
  // Student 3 listed one school, so the end marker is already in the second slot; choices counts
  // from 0, which makes that index 1.
  const report::StudentView c = report::ShowStudentLines(*p.t, 3);
  EXPECT_EQ(text::ToUtf8(c.admission), "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)");
  EXPECT_EQ(text::ToUtf8(c.choices[1]), "  ΕΠΙΛΟΓΗ 2η: --ΧΧ--");
}

TEST(Views, School) {
  Small p;
  EXPECT_EQ(Utf8(report::ShowSchoolLines(*p.t, 1)),
            (Lines{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0001", "ΘΕΣΕΙΣ:         2", "ΕΙΣΑΓΟΜΕΝΟΙ:    1",
                   "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 1500", "     1ος: ΜΑΘΗΤΗΣ No.000001 (Β=1500,Ε=1η)"}));
  // A school without admissions shows its four heading lines and no student lines.
  EXPECT_EQ(Utf8(report::ShowSchoolLines(*p.t, 3)),
            (Lines{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0003", "ΘΕΣΕΙΣ:         100", "ΕΙΣΑΓΟΜΕΝΟΙ:    0",
                   "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 0"}));
}

TEST(Views, SchoolBeyondTheListLimitCountsTheRest) {
  Population p({{1, 300}});
  // All have the same score and choice number, so those after the 300th are admitted over the
  // seats as ties.
  for (int i = 0; i < 402; ++i) p.Add(1500, {1});  // 102 tie extras
  p.Place();
  ASSERT_EQ(p.Sch(1).Count, 402);
  const Lines lines = Utf8(report::ShowSchoolLines(*p.t, 1));
  ASSERT_EQ(lines.size(), 4u + 400u + 1u);
  EXPECT_EQ(lines[4], "     1ος: ΜΑΘΗΤΗΣ No.000001 (Β=1500,Ε=1η)");
  // Four headings come first, so the 400th student is at index 4 + 399 = 403. The line after it
  // counts the remaining 402 - 400 = 2.
  EXPECT_EQ(lines[403], "   400ος: ΜΑΘΗΤΗΣ No.000400 (Β=1500,Ε=1η)");
  EXPECT_EQ(lines[404], "  ... +2");
}

TEST(Views, SchoolWithTieExtrasListsThemAll) {
  Population p({{1, 2}});
  for (int i = 0; i < 4; ++i) p.Add(1500, {1});
  p.Place();
  const Lines lines = Utf8(report::ShowSchoolLines(*p.t, 1));
  // Four headings and four students, although the school has only two seats.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "ΕΙΣΑΓΟΜΕΝΟΙ:    4");
  EXPECT_EQ(lines[7], "     4ος: ΜΑΘΗΤΗΣ No.000004 (Β=1500,Ε=1η)");
}

}  // namespace
