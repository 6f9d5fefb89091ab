/*
 * Words the state of the tables and the events of a running placement as lines for the screen's
 * panes. The report methods read the tables through a reference at the moment of the call, so they
 * describe whatever placement is there then. The overrides serve the core while it runs: progress
 * goes to the progress box, trace events go to the report pane.
 */
#include "report/reporter.h"

#include <string>

#include "report/free.h"
#include "text/cp1253.h"
#include "text/numtext.h"

namespace report {

using text::Cat;
using text::operator""_gr;
using text::PadNum;

void Reporter::AddReport(std::string_view text, bool flag) {
  // The caller has already built the text, so a false flag saves the append but not the wording.
  if (flag) screen_.Append(Pane::Report, text);
}

void Reporter::ReportSchTable() {
  // Asked once for the whole table: if it holds, a school without a minimum also gets the column,
  // showing 0.
  const bool minimum = t_.HasMinimum();
  for (int c = 1; c <= t_.TotSch; ++c) {
    const core::TSchRec& s = t_.Sch[c];
    // Last is an index into Rank, not a student number, so the number has to be fetched through
    // Rank.
    std::string line = Cat({"Σχολή "_gr, PadNum(c, 3, true), ": Βάση="_gr, PadNum(s.Base, 5, false),
                            " Τελευταίος="_gr, PadNum(t_.Rank[s.Last].StudNo, 6, true), " #[",
                            PadNum(s.Count, 4, true), "/", PadNum(s.Seats, 4, true), "]"});
    if (minimum) line += Cat({" Ελάχιστη="_gr, PadNum(s.MinScore, 5, false)});
    // The pools of school c are the entries from PoolBegin[c] up to, not including, PoolBegin[c +
    // 1]; the last school therefore needs one more entry after its own.
    if (t_.HasPools())
      for (int32_t p = t_.PoolBegin[c]; p < t_.PoolBegin[c + 1]; ++p) {
        // Category counts from 1 while Categories is indexed from 0.
        const core::TPoolRec& pool = t_.Pools[static_cast<std::size_t>(p)];
        line +=
            Cat({" ", t_.Categories[pool.Category - 1u], ": Βάση="_gr, PadNum(pool.Base, 5, false),
                 " #[", PadNum(pool.Count, 4, true), "/", PadNum(pool.Seats, 4, true), "]"});
      }
    AddReport(line, true);
  }
}

// placed must be the rules the tables were placed under, since the tie rule decides how the free
// seats are explained.
void Reporter::ReportTotals(bool flag, const core::Rules& placed, const core::Executor& exec) {
  auto seats = [](std::string_view label, int64_t n, std::string_view unit) {
    return Cat({label, PadNum(n, 6, false), unit});
  };
  AddReport("-----------------------------------", flag);
  AddReport(seats("Συνολική Χωρητικότητα Σχολών:  "_gr, t_.TotSeats, " θέσεις."_gr), flag);
  AddReport(seats("Συνολικός Αριθμός Εισαχθέντων: "_gr, t_.TotAdmitted, " μαθητές."_gr), flag);
  const bool minimum = t_.HasMinimum();
  const bool none = placed.ties == core::TieRule::None;
  // The flag is tested here too, so that a silent call does not pay for Free, which walks the
  // students' lists.
  if (flag && (minimum || none || t_.HasPools())) {
    if (t_.HasPools()) {
      int64_t reserved = 0, admitted = 0;
      // Pools are numbered from 1; entry 0 is not a pool.
      for (std::size_t p = 1; p < t_.Pools.size(); ++p) {
        reserved += t_.Pools[p].Seats;
        admitted += t_.Pools[p].Count;
      }
      AddReport(seats("Δεσμευμένες Θέσεις:            "_gr, reserved, " θέσεις."_gr), true);
      AddReport(seats("Εισαχθέντες σε Δεσμευμένες:    "_gr, admitted, " μαθητές."_gr), true);
    }
    // A reason's line is left out below when this placement cannot have produced it, so the
    // printed parts still add up to the free total.
    const FreeSeats free = Free(t_, placed, exec);
    AddReport(seats("Κενές Θέσεις:                  "_gr, free.total, " θέσεις."_gr), true);
    if (minimum)
      AddReport(seats("  λόγω Ελάχιστης Βάσης:        "_gr, free.byMinimum, " θέσεις."_gr), true);
    if (none)
      AddReport(seats("  λόγω Κανόνα Ισοβαθμίας:      "_gr, free.byNone, " θέσεις."_gr), true);
    if (t_.HasPools())
      AddReport(seats("  Δεσμευμένες χωρίς Υποψήφιο:  "_gr, free.reservedUnclaimed,
                      " θέσεις (δεν δίνονται σε άλλους)."_gr),
                true);
    AddReport(seats("  Γενικές χωρίς Υποψήφιο:      "_gr, free.generalUnclaimed, " θέσεις."_gr),
              true);
  }
  AddReport(" ", flag);
}

void Reporter::ReportSortedSch(bool flag) {
  if (!flag) return;
  for (int k = 1; k <= t_.TotSch; ++k) {
    // k is the place in the ranking; the line opens with it, not with the school's number.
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
  // Eight digits with leading zeros: 1500 shows as 00001500.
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
