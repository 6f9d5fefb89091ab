/*
 * Tests the placement audit from three sides: hand-built tables, whole runs through the window
 * control, and the command line. The hand-built placement breaks no rule, and each table case
 * spoils one detail of it and expects that rule alone to be counted. The generated runs turn this
 * round: Check becomes the judge of the sort and placement code and must find nothing after each
 * stage. In the hand-built tables students are entered before they are admitted, because admission
 * links the Rank positions that entry hands out.
 */
#include "audit/audit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "cli_run.h"
#include "core/placement.h"
#include "core/sort.h"
#include "fixture.h"
#include "text/cp1253.h"
#include "ui/headless.h"

namespace {

using testing_fixture::Utf8;

using audit::Rule;

// The final tables of a small placement, written by hand in the order the rules admit:
//   school 1 (2 seats): students 1, 2        school 2 (2 seats): 4 (1st choice), 3 (2nd)
//   school 3 (2 seats): 6, 5                 school 4 (1 seat):  7
//   student 8 unplaced.
struct Placed {
  // Eight students, each list in five slots: up to four choices and the end.
  std::unique_ptr<core::Tables> t = testing_fixture::NewTables(8, 8 * 5 + 1);
  std::map<int32_t, int32_t> pos;  // student -> Rank position

  // Admit looks positions up in the map, where a student not yet entered would come back as 0, the
  // value that ends a list. Student 4 is admitted before student 3 although ranked after, because
  // on equal scores the better choice goes first.
  Placed() {
    t->TotCh = 5;
    const uint16_t seats[] = {0, 2, 2, 2, 1};
    for (uint16_t c = 1; c <= 4; ++c) t->Sch[c].Seats = seats[c];
    // In Rank order, highest score first.
    Student(7, 2000, {4});
    Student(1, 1900, {1, 2, 3});
    Student(2, 1800, {1, 2, 3});
    Student(3, 1700, {1, 2, 3});
    Student(4, 1700, {2, 3});
    Student(6, 1700, {1, 4, 2, 3});
    Student(5, 1600, {1, 2, 3});
    Student(8, 1000, {1, 2});
    Admit(7, 4, 1);
    Admit(1, 1, 1);
    Admit(2, 1, 1);
    Admit(4, 2, 1);
    Admit(3, 2, 2);
    Admit(6, 3, 4);
    Admit(5, 3, 3);
  }

  void Student(int32_t s, uint16_t score, std::initializer_list<uint16_t> choices) {
    const auto p = static_cast<int32_t>(pos.size()) + 1;
    pos[s] = p;
    t->TotStud = p;
    t->Rank[p] = {score, s, 0};
    core::TStudRec& st = t->Stud[s];
    st.Score = score;
    st.First = static_cast<uint32_t>((s - 1) * 5);
    Choices(s, choices);
  }

  // Pushes the student on the front of the school's list, so Last is the latest admitted.
  // Admitting 4 (position 5) and then 3 (position 4) to school 2 leaves Last = 4, whose Next is 5,
  // whose Next is 0. Base follows each admission while Top keeps the first score. Seats are not
  // checked.
  void Admit(int32_t s, uint16_t c, uint16_t choiceNo) {
    core::TSchRec& sc = t->Sch[c];
    core::TStudRec& st = t->Stud[s];
    t->Rank[pos[s]].Next = sc.Last;
    sc.Last = pos[s];
    st.School = c;
    st.ChoiceNo = choiceNo;
    st.Place = ++sc.Count;
    sc.Base = st.Score;
    if (sc.Count == 1) sc.Top = st.Score;
  }

  // Clears each link on the way, since a leftover Next would stay behind on a student not admitted
  // again. The students' own records are not touched, so the caller has to readmit the same ones.
  void Empty(uint16_t c) {
    for (int32_t e = t->Sch[c].Last; e != 0;) e = std::exchange(t->Rank[e].Next, 0);
    t->Sch[c] = {t->Sch[c].Name, t->Sch[c].Seats, 0, 0, 0, 0, 0};
  }

  // Writes from slot 1 and adds no end mark, so a list shorter than the one it replaces would keep
  // the old tail. The cases below replace four choices by four.
  void Choices(int32_t s, std::initializer_list<uint16_t> choices) {
    int a = 1;
    for (uint16_t c : choices) t->Choice(s)[a++] = c;
  }
};

TEST(Audit, HandBuiltPlacementIsClean) {
  Placed p;
  const audit::Result r = audit::Check(*p.t);
  EXPECT_EQ(r.students, 8);
  EXPECT_EQ(r.schools, 300);
  EXPECT_EQ(r.total, 0);
  EXPECT_EQ(Utf8(audit::AuditLines(r)),
            (std::vector<std::string>{"ΕΛΕΓΧΟΣ:    8 μαθητές, 300 σχολές", "ΠΑΡΑΒΑΣΕΙΣ: 0"}));
}

// Each case breaks one rule and nothing else.
TEST(Audit, EachBrokenRuleIsFoundAndNamed) {
  struct Case {
    const char* what;
    std::function<void(Placed&)> breakIt;
    Rule rule;
    int32_t student;
    uint16_t school;
  };
  // Student and school are those of the first finding shown, and one change may hit several
  // students. With a third seat in school 2, students 5, 6 and 8 would all prefer it to what they
  // got; 5 is expected first, although 6 ranks higher.
  const Case cases[] = {
      {"count above the list", [](Placed& p) { p.t->Sch[3].Count = 3; }, Rule::ListCount, 0, 3},
      {"place renumbered", [](Placed& p) { p.t->Stud[2].Place = 1; }, Rule::ListPlace, 2, 1},
      {"worse choice before the better",
       [](Placed& p) {
         p.Empty(2);
         p.Admit(3, 2, 2);
         p.Admit(4, 2, 1);
       },
       Rule::ListOrder, 4, 2},
      {"top not the first admitted", [](Placed& p) { p.t->Sch[1].Top = 1950; }, Rule::BaseTop, 0,
       1},
      {"list that loops", [](Placed& p) { p.t->Rank[p.pos[7]].Next = p.pos[7]; }, Rule::ListMember,
       7, 4},
      {"admitted, left out of the list",
       [](Placed& p) {
         // Last moves from position 7 to 6 and the link of student 5 is cleared. Count and Base
         // then match the one student left, 6 with 1700, so the list agrees with itself and just
         // the record of student 5 contradicts it.
         core::TSchRec& sc = p.t->Sch[3];
         sc.Last = std::exchange(p.t->Rank[p.pos[5]].Next, 0);
         sc.Count = 1;
         sc.Base = 1700;
       },
       Rule::NotListed, 5, 3},
      {"choice number naming another school", [](Placed& p) { p.t->Stud[5].ChoiceNo = 2; },
       Rule::ChoiceNo, 5, 3},
      {"unplaced with a place", [](Placed& p) { p.t->Stud[8].Place = 3; }, Rule::Unplaced, 8, 0},
      {"unplaced with a link", [](Placed& p) { p.t->Rank[p.pos[8]].Next = p.pos[5]; },
       Rule::Unplaced, 8, 0},
      {"extra through a worse choice", [](Placed& p) { p.t->Sch[2].Seats = 1; }, Rule::OverCapacity,
       3, 2},
      {"seat left free", [](Placed& p) { p.t->Sch[2].Seats = 3; }, Rule::FreeSeat, 5, 2},
      {"lower score admitted",
       [](Placed& p) {
         // Rank, Stud and Base change together so that the records still agree. Student 6, with
         // 1700, is now shut out of school 2 while 1650 is in.
         p.t->Stud[3].Score = p.t->Rank[p.pos[3]].Score = 1650;
         p.t->Sch[2].Base = 1650;
       },
       Rule::BaseBelow, 6, 2},
      {"unplaced, passed over by a lower score",
       [](Placed& p) { p.t->Stud[8].Score = p.t->Rank[p.pos[8]].Score = 1750; }, Rule::BaseBelow, 8,
       2},
      {"tie through a worse choice",
       [](Placed& p) {
         // School 2 becomes the first choice of student 6, who ties at 1700 with student 3,
         // admitted there by a second choice. School 3 stays fourth in the list, so ChoiceNo 4
         // still holds.
         p.Choices(6, {2, 4, 1, 3});
       },
       Rule::TieWorse, 6, 2},
      {"tie through the same choice",
       [](Placed& p) {
         // Now school 2 is the second choice of both 6 and 3 at the same score, so 6 has an equal
         // claim to a place as an extra.
         p.Choices(6, {4, 2, 1, 3});
       },
       Rule::TieExtra, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed p;
    c.breakIt(p);
    const audit::Result r = audit::Check(*p.t);
    ASSERT_GE(r.total, 1);
    // Comparing the whole array shows that the other rules stayed at zero, while the broken one
    // may count more than once.
    std::array<int64_t, audit::kRules> only{};
    only[static_cast<int>(c.rule)] = r.total;
    EXPECT_EQ(r.byRule, only);
    EXPECT_EQ(r.shown[0].rule, c.rule);
    EXPECT_EQ(r.shown[0].student, c.student);
    EXPECT_EQ(r.shown[0].school, c.school);
    // Relies on the order of the Rule values: those from FreeSeat on are also looked up among the
    // choices that Explain lists as rejected.
    if (c.rule >= Rule::FreeSeat) {
      // The explanation of the same student names the same rule at the same choice.
      const audit::Explanation x = audit::Explain(*p.t, c.student);
      bool named = false;
      for (const audit::Step& s : x.rejected)
        named |= s.school == c.school && s.choice == r.shown[0].choice &&
                 s.why == audit::Why::Violation && s.rule == c.rule;
      EXPECT_TRUE(named);
    }
  }
}

TEST(Audit, FindingLinesAndTheCountBeyondTwenty) {
  audit::Result r;
  r.students = 5000;
  r.schools = 300;
  r.total = 23;
  r.shown.push_back({5, 2, Rule::FreeSeat, 2});
  r.shown.push_back({0, 3, Rule::ListCount, 0});
  // Pads the two findings above to the kShown limit of 20, so a total of 23 leaves 3 for the
  // closing line.
  r.shown.resize(audit::kShown, {8, 0, Rule::Unplaced, 0});
  const std::vector<std::string> lines = Utf8(audit::AuditLines(r));
  ASSERT_EQ(lines.size(), 2 + audit::kShown + 1);
  EXPECT_EQ(lines[1], "ΠΑΡΑΒΑΣΕΙΣ: 23");
  EXPECT_EQ(lines[2], "  [000005] Σχολή 002: ελεύθερη θέση (2η επιλογή)");
  EXPECT_EQ(lines[3], "  [000000] Σχολή 003: λίστα με λάθος πλήθος");
  EXPECT_EQ(lines[4], "  [000008] Σχολή 000: μη εισαχθείς με στοιχεία εισαγωγής");
  EXPECT_EQ(lines.back(), "  ... +3");
}

TEST(Explain, OneLinePerReason) {
  Placed p;
  auto lines = [&](int32_t s) { return Utf8(audit::ExplainLines(audit::Explain(*p.t, s))); };
  EXPECT_EQ(lines(6), (std::vector<std::string>{
                          "ΜΑΘΗΤΗΣ:  000006 (Β=1700)",
                          "  1η: Σχολή 001: πλήρης, Βάση=1800",
                          "  2η: Σχολή 004: πλήρης, Βάση=2000",
                          "  3η: Σχολή 002: πλήρης, Βάση=1700, ισοβαθμούντες με καλύτερη επιλογή",
                          "  4η: Σχολή 003: εισαγωγή 1ος",
                      }));
  EXPECT_EQ(lines(8), (std::vector<std::string>{
                          "ΜΑΘΗΤΗΣ:  000008 (Β=1000)",
                          "  1η: Σχολή 001: πλήρης, Βάση=1800",
                          "  2η: Σχολή 002: πλήρης, Βάση=1700",
                          "  (δεν εισήχθη)",
                      }));
  EXPECT_EQ(lines(7), (std::vector<std::string>{"ΜΑΘΗΤΗΣ:  000007 (Β=2000)",
                                                "  1η: Σχολή 004: εισαγωγή 1ος"}));
  // Two admitted to three seats leaves room, so the refusal of student 5 (1600 against a base of
  // 1700) becomes a violation. This comes last because the earlier expectations need two seats.
  p.t->Sch[2].Seats = 3;
  EXPECT_EQ(lines(5), (std::vector<std::string>{
                          "ΜΑΘΗΤΗΣ:  000005 (Β=1600)",
                          "  1η: Σχολή 001: πλήρης, Βάση=1800",
                          "  2η: Σχολή 002: ΠΑΡΑΒΑΣΗ: ελεύθερη θέση",
                          "  3η: Σχολή 003: εισαγωγή 2ος",
                      }));
}

int64_t Violations(ui::Headless& h) {
  return audit::Check(h.Control().Engine().Tables()).total;
}

// Whole runs as the window makes them: a fresh population, then again over the same tables,
// a second placement, and a sort after the placement (which relinks the school lists).
TEST(AuditRuns, NothingFoundOnGeneratedPopulations) {
  ui::Headless h;
  ui::RunControl& rc = h.Control();
  rc.InitBtnClick();
  rc.SortBtnClick();
  rc.ExecBtnClick();
  ASSERT_EQ(rc.Engine().Tables().TotStud, 100000);
  EXPECT_EQ(Violations(h), 0) << "default population";

  std::mt19937 rng(2026);
  for (int run = 0; run < 6; ++run) {
    const auto students = static_cast<int32_t>(5000 * (1 + rng() % 40));
    const auto choices = static_cast<int32_t>(10 + rng() % 91);
    SCOPED_TRACE(std::to_string(students) + "x" + std::to_string(choices));
    h.SetValue(ui::Spin::TotStud, students);
    h.SetValue(ui::Spin::TotCh, choices);
    rc.InitBtnClick();
    rc.SortBtnClick();
    rc.ExecBtnClick();
    EXPECT_EQ(Violations(h), 0) << "placement";
    rc.ExecBtnClick();
    EXPECT_EQ(Violations(h), 0) << "second placement";
    rc.SortBtnClick();
    EXPECT_EQ(Violations(h), 0) << "sort after the placement";
    rc.ExecBtnClick();
    EXPECT_EQ(Violations(h), 0) << "placement after that sort";
  }
}

// Few schools and seats, few distinct scores and repeated choices: ties, extras and chains of
// evictions on every run, the cases where a free seat could be left behind.
TEST(AuditRuns, NothingFoundOnSmallCrowdedPopulations) {
  core::Tables tables;
  core::Tables* t = &tables;
  core::Silent q;
  core::Context one;
  std::mt19937 rng(7);
  for (int run = 0; run < 3000; ++run) {
    testing_fixture::Crowd(*t, rng, 30, 5);
    const int32_t n = t->TotStud;
    core::QSortStud(*t, one, q, 1, n);
    core::PlaceStudents(*t, q);
    ASSERT_EQ(audit::Check(*t).total, 0) << "run " << run;
    // Places again over tables that already hold a placement, then sorts. Next holds Rank
    // positions and sorting moves the entries, so RelinkSchools has to run before Check can follow
    // the lists.
    core::PlaceStudents(*t, q);
    core::QSortStud(*t, one, q, 1, n);
    core::RelinkSchools(*t);
    ASSERT_EQ(audit::Check(*t).total, 0) << "run " << run << ", placed again and sorted";
  }
}

TEST(AuditCli, PanesFollowTheOthersInOrder) {
  // The explain action is given before audit, yet its pane is expected after it: panes have a
  // fixed order, whatever the order of the actions.
  const CliResult r = Cli({"--students", "5000", "--choices", "10", "init", "sort", "place",
                           "explain=1", "audit", "student=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto school = r.out.find("==> school <==\n");
  const auto audit = r.out.find(
      "==> audit <==\nΕΛΕΓΧΟΣ:    5000 μαθητές, 300 σχολές\n"
      "ΠΑΡΑΒΑΣΕΙΣ: 0\n==> explain <==\n");
  ASSERT_NE(school, std::string::npos);
  ASSERT_NE(audit, std::string::npos);
  EXPECT_LT(school, audit);
  EXPECT_TRUE(
      r.out.ends_with("==> explain <==\nΜΑΘΗΤΗΣ:  000001 (Β=1000)\n"
                      "  1η: Σχολή 010: εισαγωγή 20ος\n"));

  // Each pane shows its latest action; --pane prints one bare.
  const CliResult only = Cli({"--students", "5000", "--choices", "10", "--pane", "explain", "auto",
                              "explain=2", "explain=1"});
  EXPECT_EQ(only.out, "ΜΑΘΗΤΗΣ:  000001 (Β=1000)\n  1η: Σχολή 010: εισαγωγή 20ος\n");
  EXPECT_EQ(
      Cli({"--students", "5000", "--pane", "audit", "init", "sort", "place", "sort", "audit"}).out,
      "ΕΛΕΓΧΟΣ:    5000 μαθητές, 300 σχολές\nΠΑΡΑΒΑΣΕΙΣ: 0\n");
  EXPECT_EQ(Cli({"--students", "5000", "auto", "--pane", "audit"}).out, "");
}

TEST(AuditCli, ErrorsNameTheArgumentAndPrintNothing) {
  // Range and state are refused separately: 5001 lies within 1..1000000 but above this population
  // of 5000. A new init drops the placement, so audit is refused even after auto. The audit action
  // takes no value, which makes audit=1 unknown.
  ExpectRefused({
      {{"audit"}, "placesim-cli: audit: no placement has run on this population\n"},
      {{"--students", "5000", "init", "sort", "explain=1"},
       "placesim-cli: explain=1: no placement has run on this population\n"},
      {{"--students", "5000", "auto", "init", "audit"},
       "placesim-cli: audit: no placement has run on this population\n"},
      {{"--students", "5000", "auto", "explain=5001"},
       "placesim-cli: explain=5001: there are only 5000 students\n"},
      {{"explain=0"}, "placesim-cli: explain=0: 0 is out of range 1..1000000\n"},
      {{"explain=x"}, "placesim-cli: explain=x: 'x' is not a whole number\n"},
      {{"audit=1"}, "placesim-cli: audit=1: unknown action\n"},
  });
}

}  // namespace
