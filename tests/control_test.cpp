/*
 * Drives the window's control through a headless front end and checks what a user would see: which
 * controls are enabled, the lines in each pane and the values in the boxes. Clicks follow the
 * window's order of init, sort and placement, or the automatic run that does all three. Several
 * tests compare two routes to the same result, such as manual against automatic or before against
 * after a repeated sort.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "text/cp1253.h"
#include "ui/headless.h"

namespace {

using testing_fixture::Utf8;

using ui::Box;
using ui::Ctl;
using ui::Headless;
using ui::Pane;
using ui::Spin;
using Lines = std::vector<std::string>;

void Small(Headless& h) {
  h.SetValue(Spin::TotStud, 5000);
  h.SetValue(Spin::TotCh, 10);
}

TEST(RunControl, EnableStates) {
  Headless h;
  Small(h);
  using Row = std::array<bool, 6>;  // InitBtn, SortBtn, ExecBtn, AutoRunBtn, SIDspin, SchSpin
  auto states = [&h] {
    Row r;
    // The cast relies on the first six Ctl values being in the order of the Row comment.
    for (int i = 0; i < 6; ++i) r[i] = h.Enabled(static_cast<Ctl>(i));
    return r;
  };
  ui::RunControl& rc = h.Control();
  EXPECT_EQ(states(), (Row{1, 0, 0, 1, 0, 0})) << "start";
  rc.InitBtnClick();
  EXPECT_EQ(states(), (Row{1, 1, 0, 1, 1, 1})) << "after init";
  rc.SortBtnClick();
  EXPECT_EQ(states(), (Row{1, 1, 1, 1, 1, 1})) << "after sort";
  rc.ExecBtnClick();
  EXPECT_EQ(states(), (Row{1, 1, 1, 1, 1, 1})) << "after placement";
  rc.InitBtnClick();
  EXPECT_EQ(states(), (Row{1, 1, 0, 1, 1, 1})) << "a new init waits for a sort";
  rc.AutoRunBtnClick();
  EXPECT_EQ(states(), (Row{1, 0, 0, 1, 1, 1})) << "after the automatic run";
  EXPECT_FALSE(h.Checked(Box::Refresh));
  EXPECT_TRUE(h.Control().Engine().Verbose());
}

TEST(RunControl, AutomaticRunLogsOnlyTimesAndTotals) {
  double now = 0;
  // The clock counts in days, and 86400000 milliseconds make one day. Each stage takes two
  // readings in a row and so shows 1 msec., while the total also spans the steps between stages: 6
  // msec. means its two readings lie six steps apart.
  Headless h([&now] { return now += 1.0 / 86400000.0; });  // each reading one millisecond on
  Small(h);
  h.Control().AutoRunBtnClick();
  const Lines log = Utf8(h.Lines(Pane::Report));
  EXPECT_EQ(log, (Lines{
                     "Χρόνος Αρχικοποίησης:     1 msec.",
                     "Χρόνος Ταξινόμησης:       1 msec.",
                     "Χρόνος Κατάταξης:         1 msec.",
                     "-----------------------------",
                     "Συνολικός Χρόνος:         6 msec.",
                     "-----------------------------------",
                     "Συνολική Χωρητικότητα Σχολών:   55060 θέσεις.",
                     "Συνολικός Αριθμός Εισαχθέντων:   5000 μαθητές.",
                     " ",
                 }));
  EXPECT_EQ(h.Lines(Pane::Sorted).size(), 300u);
  EXPECT_EQ(h.Lines(Pane::Student).size(), 3u + 10u);
  EXPECT_TRUE(h.ProgressText().empty());
}

TEST(RunControl, AutomaticRunPlacesTheSamePopulationAsAManualRun) {
  Headless manual, automatic;
  Small(manual);
  Small(automatic);
  manual.Control().InitBtnClick();
  manual.Control().SortBtnClick();
  manual.Control().ExecBtnClick();
  automatic.Control().AutoRunBtnClick();
  EXPECT_EQ(manual.Lines(Pane::Sorted), automatic.Lines(Pane::Sorted));
  const core::Engine& engine = manual.Control().Engine();
  EXPECT_EQ(engine.SchoolsByBase(), engine.RankedSchools());
  const Lines& log = manual.Lines(Pane::Report);
  // Compares the last three lines, the two totals and the blank one, since the logs before them
  // differ: the automatic run writes times there.
  EXPECT_EQ(Lines(log.end() - 3, log.end()),
            Lines(automatic.Lines(Pane::Report).end() - 3, automatic.Lines(Pane::Report).end()));
}

TEST(RunControl, ParameterBoxesClampEveryChange) {
  Headless h;
  struct Case {
    Spin spin;
    const char* typed;
    const char* shown;
    int32_t value;
  };
  const Case cases[] = {
      {Spin::TotStud, "3", "5000", 5000}, {Spin::TotStud, "200001", "200000", 200000},
      {Spin::TotStud, "", "", 5000},      {Spin::TotStud, "12345", "12345", 12345},
      {Spin::TotCh, "101", "100", 100},   {Spin::TotCh, "9", "10", 10},
      {Spin::TotCh, "x", "x", 10},        {Spin::TotCh, "-7", "10", 10},
      {Spin::TotCh, "55", "55", 55},
  };
  // The cases share one window, so each starts from the box the last one left. Text that is no
  // number stays as typed but counts as the minimum, not as the previous value: "" after 200000
  // gives 5000, and "x" gives 10.
  for (const Case& c : cases) {
    ui::SpinModel& box = h.Spinbox(c.spin);
    if (box.SetText(c.typed)) {
      if (c.spin == Spin::TotStud)
        h.Control().TotStudSpinChange();
      else
        h.Control().TotChSpinChange();
    }
    EXPECT_EQ(box.Text(), c.shown) << "typed '" << c.typed << "'";
    EXPECT_EQ(box.Value(), c.value) << "typed '" << c.typed << "'";
  }
}

// What the window's boxes do with typed text once it is committed.
TEST(RunControl, CommittedTextIsLimitedOrGivesWay) {
  // On commit, unlike while typing, text that is no number gives way to the earlier 20000, and "12
  // 000" with its space is such text. Numbers are limited to 5000..200000, even 99999999999, which
  // does not fit in 32 bits.
  const std::pair<const char*, const char*> cases[] = {
      {"150000", "150000"},      {"300000", "200000"}, {"3", "5000"},       {"-5", "5000"},
      {"99999999999", "200000"}, {"abc", "20000"},     {"12 000", "20000"}, {"", "20000"},
  };
  for (auto [typed, shown] : cases) {
    Headless h;
    h.SetValue(Spin::TotStud, 20000);
    h.Commit(Spin::TotStud, typed);
    EXPECT_EQ(h.Spinbox(Spin::TotStud).Text(), shown) << "typed '" << typed << "'";
  }
}

Lines AllSchoolViews(Headless& h) {
  Lines all;
  for (int c = 1; c <= 300; ++c) {
    h.Select(Spin::Sch, c);
    all.insert(all.end(), h.Lines(Pane::School).begin(), h.Lines(Pane::School).end());
  }
  return all;
}

TEST(RunControl, SortingAgainAfterAPlacementKeepsReportsAndViews) {
  Headless h;
  // Without the link, selecting student 777 cannot move the school selector or change its pane.
  h.SetChecked(Box::Link, false);
  h.Control().InitBtnClick();  // the defaults: some students stay unplaced
  h.Control().SortBtnClick();
  h.Control().ExecBtnClick();
  const Lines placed = h.Lines(Pane::Report);
  const Lines views = AllSchoolViews(h);
  h.Select(Spin::SID, 777);
  const Lines student = h.Lines(Pane::Student);

  h.Control().SortBtnClick();
  EXPECT_EQ(AllSchoolViews(h), views);
  h.Select(Spin::SID, 777);
  EXPECT_EQ(h.Lines(Pane::Student), student);

  // A further placement sees the same schools: it changes nothing and reports the same lines.
  const size_t before = h.Lines(Pane::Report).size();
  h.Control().ExecBtnClick();
  const Lines& log = h.Lines(Pane::Report);
  // The tail is 300 school lines and four more. It is copied from the first placement, while the
  // size taken before the second click marks where the new lines begin.
  const Lines tail(placed.end() - 304, placed.end());  // per-school lines and totals
  EXPECT_EQ(Lines(log.begin() + before, log.end()), tail);
  EXPECT_EQ(AllSchoolViews(h), views);
}

// Gives the lowest student number in the wanted state, or 0 if there is none, which is why the
// caller can test both results with one product.
int32_t First(const core::Tables& t, bool placed) {
  for (int32_t i = 1; i <= t.TotStud; ++i)
    if ((t.Stud[i].School != 0) == placed) return i;
  return 0;
}

TEST(RunControl, StudentViewDrivesTheSchoolView) {
  Headless h;
  ui::RunControl& rc = h.Control();
  rc.InitBtnClick();
  rc.SortBtnClick();
  rc.ExecBtnClick();
  const core::Tables& t = rc.Engine().Tables();

  const int32_t placed = First(t, true);
  const int32_t unplaced = First(t, false);
  ASSERT_NE(placed * unplaced, 0);
  const uint16_t school = t.Stud[placed].School;
  ASSERT_NE(school, 1);
  h.Select(Spin::SID, placed);
  EXPECT_EQ(h.Value(Spin::Sch), school);
  ASSERT_FALSE(h.Lines(Pane::School).empty());
  // The label before the name, "ΟΝΟΜΑ ΣΧΟΛΗΣ:" and three spaces, is 16 characters. Pane lines hold
  // one byte per Greek letter, so 16 is also the byte offset; in UTF-8 it would be larger.
  EXPECT_EQ(h.Lines(Pane::School)[0].substr(16), t.Sch[school].Name.view());

  // An unplaced student empties the school pane but leaves the selector alone. Going back to the
  // placed student then sets the value it already has, and no change means no rebuild.
  h.Select(Spin::SID, unplaced);
  EXPECT_TRUE(h.Lines(Pane::School).empty());
  EXPECT_EQ(h.Value(Spin::Sch), school);  // the selector keeps its value
  h.Select(Spin::SID, placed);            // same school: nothing rebuilds it
  EXPECT_TRUE(h.Lines(Pane::School).empty());

  h.SetValue(Spin::TotStud, 5000);
  rc.InitBtnClick();
  h.Select(Spin::SID, 150000);  // beyond this population: falls back to its last student
  EXPECT_EQ(h.Value(Spin::SID), 5000);
  EXPECT_EQ(text::ToUtf8(h.Lines(Pane::Student)[0]), "ΟΝΟΜΑ:    ΜΑΘΗΤΗΣ No.005000");
  // Three heading lines and one for each of the 30 default choices, as this test changes the
  // number of students but not of choices.
  EXPECT_EQ(h.Lines(Pane::Student).size(), 3u + 30u);
}

}  // namespace
