#include "ui/control.h"

#include <algorithm>
#include <chrono>

#include "core/generator.h"
#include "core/placement.h"
#include "core/sort.h"
#include "report/cp1253.h"
#include "report/numtext.h"
#include "report/views.h"

namespace ui {
namespace {

using report::Cat;
using report::MsecStr;
using report::operator""_gr;
using report::PadNum;

enum State : int8_t { Off, On, Keep };

// Enable states after each handler, in the order of Ctl; selectors share one column.
struct Row {
  State init, sort, exec, autoRun, selectors;
};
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

double SteadyDays() {
  using namespace std::chrono;
  return duration<double, std::ratio<86400>>(steady_clock::now().time_since_epoch()).count();
}

RunControl::RunControl(Controls& ui, Clock now)
    : ui_(ui), t_(core::Tables::Create()), rep_(*t_, ui), now_(std::move(now)) {
  t_->Helpers = &crew_;
  core::Commit(*t_);  // at start-up, so that the first run's times are those of any other
}

void RunControl::FormCreate() {
  t_->Verbose = true;
}

void RunControl::InitBtnClick() {
  // The boxes keep these in range; the clamp only guards the tables' bounds.
  t_->TotStud = std::clamp(ui_.Value(Spin::TotStud), 1, core::MaxStud);
  t_->TotCh = std::clamp(ui_.Value(Spin::TotCh), 1, core::MaxCh);
  rep_.AddReport(Cat({"Αρχικοποίηση: "_gr, PadNum(t_->TotStud, 6, false), " μαθητές"_gr}),
                 t_->Verbose);
  InitData();
  rep_.AddReport("Η Αρχικοποίηση Ολοκληρώθηκε!"_gr, t_->Verbose);
  Apply(ui_, kAfterInit);
}

void RunControl::InitData() {
  const bool v = t_->Verbose;
  rep_.AddReport("Αρχικοποίηση Μαθητών:"_gr, v);
  core::InitStudents(*t_, rep_);
  rep_.AddReport("OK!", v);
  rep_.AddReport("Αρχικοποίηση Σχολών:"_gr, v);
  core::InitSchools(*t_);
  for (int c = 100; c <= core::MaxSch; c += 100) rep_.AddReport(t_->Sch[c].Name.view(), v);
  rep_.AddReport(Cat({"Τελευταία: "_gr, t_->Sch[core::MaxSch].Name.view()}), v);
  rep_.AddReport("OK!", v);
}

void RunControl::SortBtnClick() {
  rep_.AddReport("Ταξινόμηση Μαθητών με βάση τη βαθμολογία.."_gr, t_->Verbose);
  t_->IterCount = 0;
  core::QSortStud(*t_, rep_, 1, t_->TotStud);
  if (core::Placed(*t_)) core::RelinkSchools(*t_);
  rep_.AddReport("H Ταξινόμηση Ολοκληρώθηκε!"_gr, t_->Verbose);  // Latin H, as it always read
  Apply(ui_, kAfterSort);
}

void RunControl::ExecBtnClick() {
  core::PlaceStudents(*t_, rep_);
  rep_.ReportSchTable();
  rep_.ReportTotals(t_->Verbose);
  rep_.ReportSortedSch(t_->Verbose);
}

void RunControl::AutoRunBtnClick() {
  ui_.SetEnabled(Ctl::InitBtn, false);
  ui_.SetEnabled(Ctl::SortBtn, false);
  ui_.SetEnabled(Ctl::ExecBtn, false);
  t_->Verbose = false;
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
  rep_.AddReport(Cat({"Συνολικός Χρόνος:     "_gr, MsecStr(now_() - t0)}), true);
  rep_.ReportTotals(true);
  rep_.ReportSortedSch(true);
  t_->Verbose = true;
  Apply(ui_, kAfterAutoRun);
  ShowStudent();
}

void RunControl::TotStudSpinChange() {
  if (ui_.Value(Spin::TotStud) > 200000) ui_.SetValue(Spin::TotStud, 200000);
  if (ui_.Value(Spin::TotStud) < 5000) ui_.SetValue(Spin::TotStud, 5000);
}

void RunControl::TotChSpinChange() {
  if (ui_.Value(Spin::TotCh) > 100) ui_.SetValue(Spin::TotCh, 100);
  if (ui_.Value(Spin::TotCh) < 10) ui_.SetValue(Spin::TotCh, 10);
}

void RunControl::ShowStudent() {
  if (ui_.Value(Spin::SID) > t_->TotStud) ui_.SetValue(Spin::SID, t_->TotStud);
  if (ui_.Value(Spin::SID) < 1) ui_.SetValue(Spin::SID, 1);
  ui_.Clear(Pane::Student);
  const int32_t s = std::clamp(ui_.Value(Spin::SID), 0, core::MaxStud);
  const report::StudentView v = report::ShowStudentLines(*t_, s);
  ui_.Append(Pane::Student, v.name);
  ui_.Append(Pane::Student, v.score);
  const uint16_t school = t_->Stud[s].School;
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
  if (ui_.Value(Spin::Sch) > core::MaxSch) ui_.SetValue(Spin::Sch, core::MaxSch);
  if (ui_.Value(Spin::Sch) < 1) ui_.SetValue(Spin::Sch, 1);
  ui_.Clear(Pane::School);
  const auto c = static_cast<uint16_t>(std::clamp(ui_.Value(Spin::Sch), 1, int32_t{core::MaxSch}));
  for (const std::string& line : report::ShowSchoolLines(*t_, c)) ui_.Append(Pane::School, line);
}

}  // namespace ui
