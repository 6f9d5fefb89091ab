#pragma once

#include <cstdint>
#include <string_view>

#include "core/channels.h"
#include "core/tables.h"
#include "report/screen.h"

namespace report {

// The report log and progress channels over one set of tables, and the run reports that use them.
class Reporter final : public core::Progress, public core::Trace {
 public:
  Reporter(core::Tables& t, Screen& screen) : t_(t), screen_(screen) {}

  void AddReport(std::string_view text, bool flag);

  void ReportSchTable();
  void ReportTotals(bool flag);
  void ReportSortedSch(bool flag);

  bool Refresh() const override;
  void Show(int32_t count) override;

  void Evicting(int32_t sid, int32_t evicted) override;
  void ExtraAdding(int32_t sid, uint16_t school) override;
  void Admitted(uint16_t school, uint16_t score, int32_t sid, uint16_t count,
                uint16_t seats) override;

 private:
  core::Tables& t_;
  Screen& screen_;
};

}  // namespace report
