#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/status.h"
#include "io/atomic.h"
#include "report/reporter.h"
#include "report/screen.h"

namespace ui {

using report::Pane;

enum class Spin { TotStud, TotCh, SID, Sch };
enum class Ctl { InitBtn, SortBtn, ExecBtn, AutoRunBtn, SIDspin, SchSpin };
enum class Box { Refresh, Link };
constexpr int kSpins = 4;
constexpr int kCtls = 6;
constexpr int kBoxes = 2;
constexpr int kPanes = 4;

// A number box as the window starts it.
struct SpinRange {
  int32_t value, min, max, increment;
};
// Indexed by Spin. The change handlers keep the run parameters within the first two; the
// selectors' handlers keep their values within the population.
constexpr SpinRange kSpinRanges[kSpins] = {{100000, core::GenMinStud, core::GenMaxStud, 5000},
                                           {30, core::GenMinCh, core::GenMaxCh, 1},
                                           {1, 1, core::GenMaxStud, 1},
                                           {1, 1, core::GenSch, 1}};
constexpr const SpinRange& RangeOf(Spin spin) {
  return kSpinRanges[static_cast<int>(spin)];
}

// The controls the handlers read and set; the window and the command line each provide them.
class Controls : public report::Screen {
 public:
  virtual int32_t Value(Spin spin) const = 0;
  // Limits v to the box's range and sets its text; a changed text raises the box's handler.
  virtual void SetValue(Spin spin, int32_t v) = 0;
  // The school selector's range follows the population's schools.
  virtual void SetMaximum(Spin spin, int32_t max) = 0;
  virtual void SetEnabled(Ctl ctl, bool on) = 0;
  virtual bool Checked(Box box) const = 0;
  virtual void SetChecked(Box box, bool on) = 0;

  bool RefreshChecked() const final { return Checked(Box::Refresh); }
};

// Why a question about the placement cannot be answered yet.
core::Status NoPlacement();

// The time of day, or any monotonic clock, in days.
using Clock = std::function<double()>;
double SteadyDays();

// The window's handlers, written once over Controls. It owns the engine of the simulation.
class RunControl {
 public:
  // threads: what the engine's steps may use, 0 = one per core.
  explicit RunControl(Controls& ui, Clock now = SteadyDays, int32_t threads = 0);

  // Verbose on, and the controls' enabled states as the window starts.
  void FormCreate();

  void InitBtnClick();
  void SortBtnClick();
  void ExecBtnClick();
  void AutoRunBtnClick();

  // The file menu: a failure changed nothing. A load acts as the initialisation does on the
  // controls.
  core::Status LoadPopulation(const std::string& dir);
  core::Status SavePopulation(const std::string& dir);
  core::Status ExportResults(const std::string& dir);
  // The placement's files and more, as one set.
  core::Status ExportResults(const std::string& dir, std::vector<io::FilePieces> more);
  bool CanSave() const { return engine_.Students() > 0; }
  bool CanExport() const { return engine_.Placed(); }

  void TotStudSpinChange();
  void TotChSpinChange();
  void SIDspinChange() { ShowStudent(); }
  void SchSpinChange() { ShowSchool(); }
  // The change handler of that box.
  void SpinChange(Spin spin);

  const core::Engine& Engine() const { return engine_; }
  // The tables hold a loaded population, not a generated one.
  bool Loaded() const { return loaded_; }

 private:
  void InitData(int32_t students, int32_t choices);
  void AfterInit();
  void ReportSortedSch(bool flag);
  void ShowStudent();
  void ShowSchool();
  void Clamp(Spin spin);

  Controls& ui_;
  core::Engine engine_;
  report::Reporter rep_;
  Clock now_;
  bool loaded_ = false;
};

}  // namespace ui
