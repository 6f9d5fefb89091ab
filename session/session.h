#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "ui/control.h"
#include "years/years.h"

namespace session {

// What both front ends ask of a simulation beyond the window's own controls, with the rules of
// when each may be asked and the messages of a refusal: the audit and the explanation need a
// placement of the population the tables hold; the chance needs a years run; an export needs
// either. The run control owns the engine; the session keeps what it adds, the years' figures.
class Session {
 public:
  Session(ui::RunControl& control, const ui::Controls& controls)
      : control_(control), controls_(controls) {}

  const core::Engine& Engine() const { return control_.Engine(); }
  bool Placed() const { return Engine().Placed(); }

  core::Status Audit(std::vector<std::string>& lines) const;
  // student: 1..the population's students.
  core::Status Explain(int32_t student, std::vector<std::string>& lines) const;

  // The size the number boxes give every year.
  years::Size YearsSize() const;
  // Years 1..n here, kept for the questions below; a run that was stopped keeps nothing.
  core::Status RunYears(int32_t n, const years::Hooks& hooks = {});
  // A run made elsewhere, a worker thread's, kept as RunYears keeps its own.
  void KeepYears(years::Results results);
  const years::Results* Years() const { return years_ ? &*years_ : nullptr; }
  std::vector<std::string> YearsLines() const;
  core::Status Chance(int32_t score, std::vector<std::string>& lines) const;

  bool CanExport() const { return Placed() || years_.has_value(); }
  // The placement's results and the years' figures into dir, whichever there are.
  core::Status Export(const std::string& dir);

 private:
  ui::RunControl& control_;
  const ui::Controls& controls_;
  std::optional<years::Results> years_;
};

}  // namespace session
