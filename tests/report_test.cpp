#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "report/free.h"
#include "report/views.h"
#include "rules_fixture.h"
#include "rules_model.h"

namespace {

using testing_fixture::Utf8;

using testing_fixture::Population;
using testing_fixture::WithRules;
using Lines = std::vector<std::string>;

// Two schools in use, one student left out; the choice lists are two long plus the end marker.
struct Small : Population {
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
  EXPECT_EQ(p.t->TotSeats, 29803);
  core::RankSchools(*p.t, p.run, p.rep);
  std::vector<uint16_t> ranked;
  for (int k = 1; k <= p.t->TotSch; ++k) ranked.push_back(p.t->SchRank[k].SchNo);
  EXPECT_EQ(std::vector<uint16_t>(ranked.begin(), ranked.begin() + 2),
            (std::vector<uint16_t>{1, 2}));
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
  const report::StudentView c = report::ShowStudentLines(*p.t, 3);
  EXPECT_EQ(text::ToUtf8(c.admission), "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)");
  EXPECT_EQ(text::ToUtf8(c.choices[1]), "  ΕΠΙΛΟΓΗ 2η: --ΧΧ--");
}

TEST(Views, School) {
  Small p;
  EXPECT_EQ(Utf8(report::ShowSchoolLines(*p.t, 1)),
            (Lines{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0001", "ΘΕΣΕΙΣ:         2", "ΕΙΣΑΓΟΜΕΝΟΙ:    1",
                   "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 1500", "     1ος: ΜΑΘΗΤΗΣ No.000001 (Β=1500,Ε=1η)"}));
  EXPECT_EQ(Utf8(report::ShowSchoolLines(*p.t, 3)),
            (Lines{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0003", "ΘΕΣΕΙΣ:         100", "ΕΙΣΑΓΟΜΕΝΟΙ:    0",
                   "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 0"}));
}

TEST(Views, SchoolBeyondTheListLimitCountsTheRest) {
  Population p({{1, 300}});
  for (int i = 0; i < 402; ++i) p.Add(1500, {1});  // 102 tie extras
  p.Place();
  ASSERT_EQ(p.Sch(1).Count, 402);
  const Lines lines = Utf8(report::ShowSchoolLines(*p.t, 1));
  ASSERT_EQ(lines.size(), 4u + 400u + 1u);
  EXPECT_EQ(lines[4], "     1ος: ΜΑΘΗΤΗΣ No.000001 (Β=1500,Ε=1η)");
  EXPECT_EQ(lines[403], "   400ος: ΜΑΘΗΤΗΣ No.000400 (Β=1500,Ε=1η)");
  EXPECT_EQ(lines[404], "  ... +2");
}

TEST(Views, SchoolWithTieExtrasListsThemAll) {
  Population p({{1, 2}});
  for (int i = 0; i < 4; ++i) p.Add(1500, {1});
  p.Place();
  const Lines lines = Utf8(report::ShowSchoolLines(*p.t, 1));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "ΕΙΣΑΓΟΜΕΝΟΙ:    4");
  EXPECT_EQ(lines[7], "     4ος: ΜΑΘΗΤΗΣ No.000004 (Β=1500,Ε=1η)");
}

TEST(RunReports, SchoolLinesShowTheMinimumAndThePools) {
  WithRules p;
  ASSERT_EQ(p.Stud(3).Pool, 1);
  p.rep.ReportSchTable();
  p.rep.ReportTotals(true);
  EXPECT_EQ(p.panes.log(),
            (Lines{
                "Σχολή 001: Βάση= 1480 Τελευταίος=000002 #[0002/0002] Ελάχιστη= 1450 "
                "quota: Βάση= 1470 #[0001/0001]",
                "Σχολή 002: Βάση= 1400 Τελευταίος=000004 #[0001/0001] Ελάχιστη=    0",
                "Σχολή 003: Βάση=    0 Τελευταίος=000000 #[0000/0001] Ελάχιστη= 1350",
                "-----------------------------------",
                "Συνολική Χωρητικότητα Σχολών:       5 θέσεις.",
                "Συνολικός Αριθμός Εισαχθέντων:      4 μαθητές.",
                "Δεσμευμένες Θέσεις:                 1 θέσεις.",
                "Εισαχθέντες σε Δεσμευμένες:         1 μαθητές.",
                "Κενές Θέσεις:                       1 θέσεις.",
                "  λόγω Ελάχιστης Βάσης:             1 θέσεις.",
                "  Δεσμευμένες χωρίς Υποψήφιο:       0 θέσεις (δεν δίνονται σε άλλους).",
                "  Γενικές χωρίς Υποψήφιο:           0 θέσεις.",
                " ",
            }));
}

// Each free seat counts under the first cause that left it so, and reserved seats nobody could
// take stay free; the lines of a cause the placement cannot have are left out.
TEST(RunReports, FreeSeatsByCause) {
  struct Case {
    const char* what;
    core::TieRule ties;
    std::function<void(Population&)> build;
    report::FreeSeats free;
  };
  const Case cases[] = {
      {"a tie group turned down, then a student below the minimum",
       core::TieRule::None,
       [](Population& p) {
         p.t->Sch[1].Seats = 2;
         p.t->Sch[1].MinScore = 1300;
         p.Add(1500, {1});
         p.Add(1400, {1});
         p.Add(1400, {1});
         p.Add(1200, {1});
       },
       {2, 1, 0, 0, 1}},
      {"a student below the minimum at a free seat",
       core::TieRule::All,
       [](Population& p) {
         p.t->Sch[1].MinScore = 1300;
         p.Add(1500, {1});
         p.Add(1400, {1});
         p.Add(1200, {1, 2});
       },
       {1, 0, 1, 0, 0}},
      {"pools nobody of their category reached",
       core::TieRule::All,
       [](Population& p) {
         rules_model::SetPools(*p.t, {"a", "b"}, {{1, 1, 2}, {2, 2, 1}});
         p.t->Stud[p.Add(1500, {1})].Category = 2;
         p.Add(1400, {1, 2});
       },
       {5, 0, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Population p({{1, 3}, {2, 1}});
    p.t->TotSch = 2;
    c.build(p);
    rules_model::Place(*p.t, {c.ties, 0});
    for (int32_t threads : {1, 3})
      EXPECT_EQ(report::Free(*p.t, {c.ties, 0}, core::Executor(threads, nullptr)), c.free);
  }

  WithRules p(core::TieRule::None);
  p.rep.ReportTotals(true, {core::TieRule::None, 0});
  EXPECT_EQ(Lines(p.panes.log().begin() + 6, p.panes.log().end() - 3),
            (Lines{"  λόγω Ελάχιστης Βάσης:             1 θέσεις.",
                   "  λόγω Κανόνα Ισοβαθμίας:           0 θέσεις."}));
  Small plain;
  plain.rep.ReportTotals(true, {core::TieRule::None, 0});
  EXPECT_EQ(Lines(plain.panes.log().end() - 4, plain.panes.log().end()),
            (Lines{"Κενές Θέσεις:                   29801 θέσεις.",
                   "  λόγω Κανόνα Ισοβαθμίας:           0 θέσεις.",
                   "  Γενικές χωρίς Υποψήφιο:       29801 θέσεις.", " "}));
}

TEST(Views, StudentCategoryAndPool) {
  WithRules p;
  const report::StudentView v = report::ShowStudentLines(*p.t, 3);
  EXPECT_EQ(Utf8({v.name, v.score, v.category, v.admission}),
            (Lines{"ΟΝΟΜΑ:    ΜΑΘΗΤΗΣ No.000003", "ΒΑΘΜΟΣ:   1470", "ΚΑΤΗΓΟΡΙΑ: quota",
                   "ΕΙΣΑΓΩΓΗ: 1ος στη ΣΧΟΛΗ No.0001 (1η επιλογή, θέσεις quota)"}));
  EXPECT_EQ(report::ShowStudentLines(*p.t, 4).category, "");
}

TEST(Views, SchoolMinimumAndPools) {
  WithRules p;
  EXPECT_EQ(Utf8(report::ShowSchoolLines(*p.t, 1)),
            (Lines{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0001", "ΘΕΣΕΙΣ:         2", "ΕΙΣΑΓΟΜΕΝΟΙ:    2",
                   "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 1480", "ΕΛΑΧΙΣΤΗ ΒΑΣΗ:  1450",
                   "     1ος: ΜΑΘΗΤΗΣ No.000001 (Β=1500,Ε=1η)",
                   "     2ος: ΜΑΘΗΤΗΣ No.000002 (Β=1480,Ε=1η)",
                   "ΔΕΣΜΕΥΜΕΝΕΣ:    quota: ΘΕΣΕΙΣ=1 ΕΙΣΑΓΟΜΕΝΟΙ=1 ΒΑΣΗ=1470",
                   "     1ος: ΜΑΘΗΤΗΣ No.000003 (Β=1470,Ε=1η)"}));
  EXPECT_EQ(Utf8(report::ShowSchoolLines(*p.t, 2)),
            (Lines{"ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.0002", "ΘΕΣΕΙΣ:         1", "ΕΙΣΑΓΟΜΕΝΟΙ:    1",
                   "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 1400", "     1ος: ΜΑΘΗΤΗΣ No.000004 (Β=1400,Ε=2η)"}));
}

}  // namespace
