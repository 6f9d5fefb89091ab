/*
 * Handles the buttons and number boxes of the window. The button handlers run the steps of engine_
 * in the order init, sort, place, and report through rep_; the rows of enable states open a step
 * once the one before it is done. AutoRunBtnClick calls the same handlers in a row and times them.
 * The engine's verbose flag, read by each step, decides whether its progress lines appear, while
 * ShowStudent and ShowSchool fill their panes from the engine's tables.
 */
#include "ui/control.h"

#include <algorithm>
#include <chrono>

#include "report/views.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace ui {
namespace {

using text::Cat;
using text::MsecStr;
using text::operator""_gr;
using text::PadNum;

enum State : int8_t { Off, On, Keep };

// Enable states after each handler, in the order of Ctl; selectors share one column.
struct Row {
  State init, sort, exec, autoRun, selectors;
};
// Sorting opens only after initialisation and placing only after sorting, so no button can run a
// step on data that is not ready for it.
constexpr Row kAtStart{On, Off, Off, On, Off};
constexpr Row kAfterInit{On, On, Off, On, On};
constexpr Row kAfterSort{On, On, On, On, On};
constexpr Row kAfterAutoRun{On, Off, Off, On, On};

void Apply(Controls& ui, const Row& row) {
  const std::pair<Ctl, State> cells[] = {
      {Ctl::InitBtn, row.init},       {Ctl::SortBtn, row.sort},      {Ctl::ExecBtn, row.exec},
      {Ctl::AutoRunBtn, row.autoRun}, {Ctl::SIDspin, row.selectors}, {Ctl::SchSpin, row.selectors}};
  for (auto [ctl, state] : cells)
    if (state != Keep) ui.SetEnabled(ctl, state == On);
}

}  // namespace

// Days, because MsecStr takes a fraction of a day: half a second is 0.5 / 86400. The steady clock
// does not jump when the system time is set, but its start is arbitrary, so only differences
// between two readings mean anything.
double SteadyDays() {
  using namespace std::chrono;
  return duration<double, std::ratio<86400>>(steady_clock::now().time_since_epoch()).count();
}

RunControl::RunControl(Controls& ui, Clock now, int32_t threads)
    : ui_(ui), engine_(threads), rep_(engine_.Tables(), ui), now_(std::move(now)) {}

void RunControl::FormCreate() {
  engine_.SetVerbose(true);
  Apply(ui_, kAtStart);
}

void RunControl::InitBtnClick() {
  // The boxes keep these in range; the clamp only guards the generator's bounds.
  const int32_t students = std::clamp(ui_.Value(Spin::TotStud), 1, core::GenMaxStud);
  const int32_t choices = std::clamp(ui_.Value(Spin::TotCh), 1, core::GenMaxCh);
  const bool v = engine_.Verbose();
  rep_.AddReport(Cat({"Αρχικοποίηση: "_gr, PadNum(students, 6, false), " μαθητές"_gr}), v);
  InitData(students, choices);
  rep_.AddReport("Η Αρχικοποίηση Ολοκληρώθηκε!"_gr, v);
  AfterInit();
}

// Must follow the filling of the tables, since the new limits of the selectors come from their
// sizes.
void RunControl::AfterInit() {
  ui_.SetMaximum(Spin::Sch, engine_.Schools());
  // A loaded population may be larger than any the boxes generate.
  ui_.SetMaximum(Spin::SID, std::max(RangeOf(Spin::SID).max, engine_.Students()));
  Apply(ui_, kAfterInit);
}

void RunControl::InitData(int32_t students, int32_t choices) {
  const core::Tables& t = engine_.Tables();
  const bool v = engine_.Verbose();
  rep_.AddReport("Αρχικοποίηση Μαθητών:"_gr, v);
  engine_.Init(students, choices, rep_);
  loaded_ = false;
  rep_.AddReport("OK!", v);
  rep_.AddReport("Αρχικοποίηση Σχολών:"_gr, v);
  // Every hundredth school serves as a sign of progress: with 250 schools this names 100 and 200,
  // and the line after it names 250.
  for (int c = 100; c <= t.TotSch; c += 100) rep_.AddReport(t.Sch[c].Name.view(), v);
  rep_.AddReport(Cat({"Τελευταία: "_gr, t.Sch[t.TotSch].Name.view()}), v);
  rep_.AddReport("OK!", v);
}

void RunControl::SortBtnClick() {
  const bool v = engine_.Verbose();
  rep_.AddReport("Ταξινόμηση Μαθητών με βάση τη βαθμολογία.."_gr, v);
  engine_.Sort(rep_);
  rep_.AddReport("H Ταξινόμηση Ολοκληρώθηκε!"_gr, v);  // Latin H, as it always read
  Apply(ui_, kAfterSort);
}

void RunControl::ExecBtnClick() {
  const bool v = engine_.Verbose();
  core::Silent quiet;
  // The two sinks differ in type; the cast to their common base lets the conditional yield a
  // reference to either one.
  engine_.Place(v ? static_cast<core::Trace&>(rep_) : quiet);
  if (v) rep_.ReportSchTable();
  rep_.ReportTotals(v);
  ReportSortedSch(v);
}

// The ranking has to run before the report that lists it. With flag false neither happens, so a
// quiet run does not pay for the ranking.
void RunControl::ReportSortedSch(bool flag) {
  if (!flag) return;
  engine_.RankSchools(rep_);
  rep_.ReportSortedSch(true);
}

void RunControl::AutoRunBtnClick() {
  ui_.SetEnabled(Ctl::InitBtn, false);
  ui_.SetEnabled(Ctl::SortBtn, false);
  ui_.SetEnabled(Ctl::ExecBtn, false);
  // The handlers called below read this flag and keep their progress lines back; the timing lines
  // pass true and appear regardless.
  engine_.SetVerbose(false);
  ui_.SetChecked(Box::Refresh, false);
  const double t0 = now_();
  InitBtnClick();
  rep_.AddReport(Cat({"Χρόνος Αρχικοποίησης: "_gr, MsecStr(now_() - t0)}), true);
  double t = now_();
  SortBtnClick();
  rep_.AddReport(Cat({"Χρόνος Ταξινόμησης:   "_gr, MsecStr(now_() - t)}), true);
  t = now_();
  ExecBtnClick();
  rep_.AddReport(Cat({"Χρόνος Κατάταξης:     "_gr, MsecStr(now_() - t)}), true);
  rep_.AddReport("-----------------------------", true);
  // Measured from t0, so it also includes the time spent writing the lines between the steps and
  // can exceed the sum of the three.
  rep_.AddReport(Cat({"Συνολικός Χρόνος:     "_gr, MsecStr(now_() - t0)}), true);
  rep_.ReportTotals(true);
  // ExecBtnClick skipped the ranking because verbose was off; it runs here, after the total has
  // been taken, and is not part of the times.
  ReportSortedSch(true);
  engine_.SetVerbose(true);
  // Replaces the states that the init and sort handlers set on the way. Sort and Exec end up off,
  // so the next manual run starts with initialisation.
  Apply(ui_, kAfterAutoRun);
  ShowStudent();
}

// The limits as each box's change handler applies them: the upper first, then the lower.
void RunControl::Clamp(Spin spin) {
  const core::Tables& t = engine_.Tables();
  // The selectors are held to the current population, which can be smaller than the maximum set on
  // the box.
  const int32_t hi = spin == Spin::SID   ? t.TotStud
                     : spin == Spin::Sch ? t.TotSch
                                         : RangeOf(spin).max;
  const int32_t lo = RangeOf(spin).min;
  if (ui_.Value(spin) > hi) ui_.SetValue(spin, hi);
  // The value is read again after the first correction, so the lower limit wins if the two cross,
  // as they can while a table is empty.
  if (ui_.Value(spin) < lo) ui_.SetValue(spin, lo);
}

void RunControl::SpinChange(Spin spin) {
  switch (spin) {
    case Spin::TotStud:
      return TotStudSpinChange();
    case Spin::TotCh:
      return TotChSpinChange();
    case Spin::SID:
      return SIDspinChange();
    case Spin::Sch:
      return SchSpinChange();
  }
}

void RunControl::TotStudSpinChange() {
  Clamp(Spin::TotStud);
}

void RunControl::TotChSpinChange() {
  Clamp(Spin::TotCh);
}

void RunControl::ShowStudent() {
  const core::Tables& t = engine_.Tables();
  Clamp(Spin::SID);
  ui_.Clear(Pane::Student);
  // Keeps the index within 0..TotStud whatever the box holds; before the first population that
  // leaves entry 0.
  const int32_t s = std::clamp(ui_.Value(Spin::SID), 0, t.TotStud);
  const report::StudentView v = report::ShowStudentLines(t, s);
  ui_.Append(Pane::Student, v.name);
  ui_.Append(Pane::Student, v.score);
  const uint16_t school = t.Stud[s].School;
  // With Link checked the school box follows the student. School 0 means no placement, and the
  // school pane is then emptied so that it does not go on showing another student's school.
  if (ui_.Checked(Box::Link)) {
    if (school > 0)
      ui_.SetValue(Spin::Sch, school);
    else
      ui_.Clear(Pane::School);
  }
  ui_.Append(Pane::Student, v.admission);
  for (const std::string& line : v.choices) ui_.Append(Pane::Student, line);
}

void RunControl::ShowSchool() {
  Clamp(Spin::Sch);
  ui_.Clear(Pane::School);
  const int32_t schools = engine_.Tables().TotSch;
  if (schools < 1) return;  // before the first population there is no school to show
  // std::clamp requires its lower bound not to exceed the upper one, which the return above
  // guarantees.
  const auto c = static_cast<uint16_t>(std::clamp(ui_.Value(Spin::Sch), 1, schools));
  for (const std::string& line : report::ShowSchoolLines(engine_.Tables(), c))
    ui_.Append(Pane::School, line);
}

}  // namespace ui
