#pragma once

#include <cstdint>
#include <functional>

#include "core/parallel.h"
#include "core/tables.h"
#include "report/reporter.h"
#include "report/screen.h"

namespace ui {

using report::Pane;

enum class Spin { TotStud, TotCh, SID, Sch };
enum class Ctl { InitBtn, SortBtn, ExecBtn, AutoRunBtn, SIDspin, SchSpin };
enum class Box { Refresh, Link };

// The controls the handlers read and set; the window and the command line each provide them.
class Controls : public report::Screen {
 public:
  virtual int32_t Value(Spin spin) const = 0;
  // Limits v to the box's range and sets its text; a changed text raises the box's handler.
  virtual void SetValue(Spin spin, int32_t v) = 0;
  virtual void SetEnabled(Ctl ctl, bool on) = 0;
  virtual bool Checked(Box box) const = 0;
  virtual void SetChecked(Box box, bool on) = 0;

  bool RefreshChecked() const final { return Checked(Box::Refresh); }
};

// The time of day, or any monotonic clock, in days.
using Clock = std::function<double()>;
double SteadyDays();

// The window's handlers, written once over Controls. It owns the tables of the simulation.
class RunControl {
 public:
  explicit RunControl(Controls& ui, Clock now = SteadyDays);

  void FormCreate();

  void InitBtnClick();
  void SortBtnClick();
  void ExecBtnClick();
  void AutoRunBtnClick();

  void TotStudSpinChange();
  void TotChSpinChange();
  void SIDspinChange() { ShowStudent(); }
  void SchSpinChange() { ShowSchool(); }

  core::Tables& Tables() { return *t_; }
  const core::Tables& Tables() const { return *t_; }
  report::Reporter& Reporter() { return rep_; }

 private:
  void InitData();
  void ShowStudent();
  void ShowSchool();

  Controls& ui_;
  core::Crew crew_;
  core::TablesPtr t_;
  report::Reporter rep_;
  Clock now_;
};

}  // namespace ui
