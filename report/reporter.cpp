#include "report/reporter.h"

#include <string>

#include "text/cp1253.h"
#include "text/numtext.h"

namespace report {

using text::Cat;
using text::operator""_gr;
using text::PadNum;

void Reporter::AddReport(std::string_view text, bool flag) {
  if (flag) screen_.Append(Pane::Report, text);
}

void Reporter::ReportSchTable() {
  for (int c = 1; c <= t_.TotSch; ++c) {
    const core::TSchRec& s = t_.Sch[c];
    AddReport(Cat({"Σχολή "_gr, PadNum(c, 3, true), ": Βάση="_gr, PadNum(s.Base, 5, false),
                   " Τελευταίος="_gr, PadNum(t_.Rank[s.Last].StudNo, 6, true), " #[",
                   PadNum(s.Count, 4, true), "/", PadNum(s.Seats, 4, true), "]"}),
              true);
  }
}

void Reporter::ReportTotals(bool flag) {
  AddReport("-----------------------------------", flag);
  AddReport(
      Cat({"Συνολική Χωρητικότητα Σχολών:  "_gr, PadNum(t_.TotSeats, 6, false), " θέσεις."_gr}),
      flag);
  AddReport(
      Cat({"Συνολικός Αριθμός Εισαχθέντων: "_gr, PadNum(t_.TotAdmitted, 6, false), " μαθητές."_gr}),
      flag);
  AddReport(" ", flag);
}

void Reporter::ReportSortedSch(bool flag) {
  if (!flag) return;
  for (int k = 1; k <= t_.TotSch; ++k) {
    const core::TSchRec& s = t_.Sch[t_.SchRank[k].SchNo];
    screen_.Append(
        Pane::Sorted,
        Cat({PadNum(k, 3, true), ": \"", s.Name.view(), "\" Β=["_gr, std::to_string(s.Top), ",",
             std::to_string(s.Base), "] Τελ="_gr, PadNum(t_.Rank[s.Last].StudNo, 6, true), "] #[",
             PadNum(s.Count, 4, true), "/", PadNum(s.Seats, 4, true), "]"}));
  }
}

bool Reporter::Refresh() const {
  return screen_.RefreshChecked();
}

void Reporter::Show(int32_t count) {
  screen_.SetProgressText(PadNum(count, 8, true));
}

void Reporter::Evicting(int32_t sid, int32_t evicted) {
  AddReport(Cat({"[", PadNum(sid, 6, true), "]: Evicting ", PadNum(evicted, 6, true)}), true);
}

void Reporter::ExtraAdding(int32_t sid, uint16_t school) {
  AddReport(Cat({"[", PadNum(sid, 6, true), "]: Extra Adding after tie: Σχολή "_gr,
                 PadNum(school, 3, true)}),
            true);
}

void Reporter::Admitted(uint16_t school, uint16_t score, int32_t sid, int32_t count,
                        uint16_t seats) {
  AddReport(Cat({"Σχολή "_gr, PadNum(school, 3, true), ": Βάση="_gr, PadNum(score, 5, false),
                 " StudID=", PadNum(sid, 6, true), " ", std::to_string(count), "/",
                 std::to_string(seats)}),
            true);
}

}  // namespace report
