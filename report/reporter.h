#pragma once

#include <cstdint>
#include <string_view>

#include "core/channels.h"
#include "core/tables.h"
#include "report/screen.h"

namespace report {

// The report log and progress channels over one set of tables, and the wording of the run
// reports; the figures they word are the core's, read as they stand. It follows the admissions
// of one school, TracedSchool, in the trace.
class Reporter final : public core::Progress, public core::Trace {
 public:
  Reporter(const core::Tables& t, Screen& screen) : t_(t), screen_(screen) {}

  void AddReport(std::string_view text, bool flag);

  // One line per school.
  void ReportSchTable();
  // TotSeats and TotAdmitted as the placement summed them.
  void ReportTotals(bool flag);
  // The schools in SchRank's order, as the core ranked them.
  void ReportSortedSch(bool flag);

  bool Refresh() const override;
  void Show(int32_t count) override;

  int32_t TracedSchool() const override { return kTracedSchool; }
  void Evicting(int32_t sid, int32_t evicted) override;
  void ExtraAdding(int32_t sid, uint16_t school) override;
  void Admitted(uint16_t school, uint16_t score, int32_t sid, int32_t count,
                uint16_t seats) override;

  static constexpr int32_t kTracedSchool = 196;

 private:
  const core::Tables& t_;
  Screen& screen_;
};

}  // namespace report
