// The straightforward build of the automatic run as a whole program, to time whole processes
// against placesim-cli: the reference steps on one thread, tables sized to the run, and the
// panes placesim-cli prints for it (the same bytes but the times).
//   straight [STUDENTS CHOICES]   (100000 30 by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/reference.h"
#include "reference/steps.h"
#include "report/reporter.h"
#include "report/views.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace {

using report::Pane;
using text::Cat;
using text::operator""_gr;

struct Panes final : report::Screen {
  std::vector<std::string> lines[4];
  void Append(Pane pane, std::string_view line) override {
    lines[static_cast<int>(pane)].emplace_back(line);
  }
  void Clear(Pane pane) override { lines[static_cast<int>(pane)].clear(); }
  void SetProgressText(std::string_view) override {}
  bool RefreshChecked() const override { return false; }
};

double Days() {
  using namespace std::chrono;
  return duration<double, std::ratio<86400>>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t students = argc > 2 ? std::atoi(argv[1]) : 100000;
  const int32_t choices = argc > 2 ? std::atoi(argv[2]) : 30;
  if (students < core::GenMinStud || students > core::GenMaxStud || choices < core::GenMinCh ||
      choices > core::GenMaxCh) {
    std::fprintf(stderr, "usage: straight [STUDENTS CHOICES]\n");
    return 2;
  }
  core::Tables t;
  core::Context run;
  Panes panes;
  report::Reporter rep(t, panes);
  core::Silent quiet;

  const double t0 = Days();
  SizeFor(t, students, choices);
  Reference::Init(t, run, quiet);
  rep.AddReport(Cat({"Χρόνος Αρχικοποίησης: "_gr, text::MsecStr(Days() - t0)}), true);
  double at = Days();
  Reference::Sort(t, run, quiet);
  rep.AddReport(Cat({"Χρόνος Ταξινόμησης:   "_gr, text::MsecStr(Days() - at)}), true);
  at = Days();
  Reference::Place(t, quiet);
  for (int32_t c = 1; c <= t.TotSch; ++c) {
    t.TotAdmitted += t.Sch[c].Count;
    t.TotSeats += t.Sch[c].Seats;
  }
  rep.AddReport(Cat({"Χρόνος Κατάταξης:     "_gr, text::MsecStr(Days() - at)}), true);
  rep.AddReport("-----------------------------", true);
  rep.AddReport(Cat({"Συνολικός Χρόνος:     "_gr, text::MsecStr(Days() - t0)}), true);
  rep.ReportTotals(true);
  for (uint16_t c = 1; c <= t.TotSch; ++c) t.SchRank[c] = {t.Sch[c].Base, c};
  reference::QSortSch(t, run, quiet, 1, static_cast<uint16_t>(t.TotSch));
  rep.ReportSortedSch(true);

  // The first student, and with the link his school; the school selector starts at 1, so
  // school 1 is not shown again.
  const report::StudentView v = report::ShowStudentLines(t, 1);
  auto& student = panes.lines[static_cast<int>(Pane::Student)];
  student = {v.name, v.score, v.admission};
  student.insert(student.end(), v.choices.begin(), v.choices.end());
  if (const uint16_t school = t.Stud[1].School; school > 1)
    panes.lines[static_cast<int>(Pane::School)] = report::ShowSchoolLines(t, school);

  std::string out;
  const char* names[] = {"report", "sorted", "student", "school"};
  for (int p = 0; p < 4; ++p) {
    if (panes.lines[p].empty()) continue;
    out += "==> " + std::string(names[p]) + " <==\n";
    for (const std::string& line : panes.lines[p]) out += text::ToUtf8(line) + '\n';
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
