#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/status.h"
#include "scenario/compare.h"
#include "scenario/try.h"
#include "ui/control.h"
#include "years/years.h"

namespace session {

// One applicant as a front end takes him: a score, the schools of his list in order, and the
// name of his category (empty for none).
struct Request {
  int32_t score = 0;
  std::vector<int32_t> schools;
  std::string category;
};

// What both front ends ask of a simulation beyond the window's own controls, with the rules of
// when each may be asked and the messages of a refusal: the audit, the explanation and a
// comparison need a placement of the population the tables hold; the chance needs a years run;
// a trial needs either, and so does an export. The run control owns the engine; the session
// keeps what it adds: the years' figures, the latest trial and comparison, and an engine of its
// own for them.
class Session {
 public:
  Session(ui::RunControl& control, const ui::Controls& controls)
      : control_(control), controls_(controls) {}

  const core::Engine& Engine() const { return control_.Engine(); }
  bool Placed() const { return Engine().Placed(); }

  core::Status Audit(std::vector<std::string>& lines) const;
  // student: 1..the population's students.
  core::Status Explain(int32_t student, std::vector<std::string>& lines) const;

  // The seed the years start from, generated and drawn alike; 0 at first.
  uint32_t YearsSeed() const { return seed_; }
  void SetYearsSeed(uint32_t seed) { seed_ = seed; }
  // Where a years run begun now takes its populations: draws from the loaded population the
  // tables hold (copied, for the workers to share), or the generator at the size the number
  // boxes give; the seed above and the rules in force.
  years::Source YearsSource() const;
  // Years 1..n here, kept for the questions below; a run that was stopped keeps nothing.
  core::Status RunYears(int32_t n, const years::Hooks& hooks = {});
  // A run made elsewhere, a worker thread's, kept as RunYears keeps its own.
  void KeepYears(years::Results results);
  const years::Results* Years() const { return years_.get(); }
  std::vector<std::string> YearsLines() const;
  core::Status Chance(int32_t score, std::vector<std::string>& lines) const;

  // A trial's first part: the applicant checked against every population he is to be placed in
  // (the placement's and the years'), and placed in the current placement when there is one;
  // trial.years is set to the years to place him in next, if any.
  core::Status TryPlacement(const Request& r, scenario::Trial& trial);
  // Its second part, on any thread: every year of trial.years placed again with him. False when
  // stopped.
  static bool TryYears(scenario::Trial& trial, const years::Hooks& hooks = {});
  // Both parts, kept for the pane and the export.
  core::Status Try(const Request& r, const years::Hooks& hooks = {});
  std::vector<std::string> TryLines() const;

  // The population in dir, as scenario B, placed by the rules in force and compared with the
  // current placement; kept for the pane and the export.
  core::Status Compare(const std::string& dir);
  // The latest comparison, while the placement it was made with is the current one.
  const scenario::Comparison* Comparison() const;
  std::vector<std::string> CompareLines() const;

  bool CanExport() const { return Placed() || years_ != nullptr; }
  // Into dir as one set: the placement's results, the years' figures, the latest trial's and
  // the latest comparison's files, whichever there are and are current.
  core::Status Export(const std::string& dir);

 private:
  core::Engine& Scratch();
  // The latest trial, while what it was made with is current.
  const scenario::Trial* Trial() const;

  ui::RunControl& control_;
  const ui::Controls& controls_;
  uint32_t seed_ = 0;
  std::shared_ptr<const years::Results> years_;
  std::optional<scenario::Trial> trial_;
  uint64_t trialAt_ = 0;  // the engine's version its placement part was made at
  std::optional<scenario::Comparison> comparison_;
  uint64_t comparedAt_ = 0;
  std::unique_ptr<core::Engine> scratch_;
};

}  // namespace session
