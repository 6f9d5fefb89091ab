#include "session/session.h"

#include "audit/audit.h"
#include "years/export.h"

namespace session {

core::Status Session::Audit(std::vector<std::string>& lines) const {
  if (!Placed()) return ui::NoPlacement();
  lines = audit::AuditLines(audit::Check(Engine().Tables()));
  return {};
}

core::Status Session::Explain(int32_t student, std::vector<std::string>& lines) const {
  if (!Placed()) return ui::NoPlacement();
  const int32_t n = Engine().Students();
  if (student < 1 || student > n)
    return core::Status::Fail("there are only " + std::to_string(n) + " students",
                              "υπάρχουν μόνο " + std::to_string(n) + " μαθητές");
  lines = audit::ExplainLines(audit::Explain(Engine().Tables(), student));
  return {};
}

years::Size Session::YearsSize() const {
  return {controls_.Value(ui::Spin::TotStud), controls_.Value(ui::Spin::TotCh)};
}

core::Status Session::RunYears(int32_t n, const years::Hooks& hooks) {
  std::optional<years::Results> results = years::Run(YearsSize(), n, hooks);
  if (!results) return core::Status::Fail("the years run was stopped", "τα έτη διακόπηκαν");
  years_ = std::move(results);
  return {};
}

void Session::KeepYears(years::Results results) {
  years_ = std::move(results);
}

std::vector<std::string> Session::YearsLines() const {
  if (!years_) return {};
  return years::YearsLines(*years_, years::ByMedian(years::Summarise(*years_)));
}

core::Status Session::Chance(int32_t score, std::vector<std::string>& lines) const {
  if (!years_) return core::Status::Fail("no years have been run", "δεν έχουν υπολογιστεί έτη");
  const auto s = static_cast<uint16_t>(score);
  lines = years::ChanceLines(*years_, s, years::ChanceOf(*years_, s));
  return {};
}

core::Status Session::Export(const std::string& dir) {
  if (!CanExport())
    return core::Status::Fail("nothing to export: no placement and no years have been run",
                              "τίποτα για εξαγωγή: δεν έχει γίνει κατάταξη ούτε υπολογισμός ετών");
  if (Placed())
    if (core::Status s = control_.ExportResults(dir); !s.ok()) return s;
  if (years_)
    if (core::Status s = years::Export(*years_, dir); !s.ok()) return s;
  return {};
}

}  // namespace session
