#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "session/session.h"
#include "ui/control.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace ui {

class TSpinBox;

// The main window: its controls, and handlers that each hand the event to the run control.
class TForm1 final : public QWidget, public Controls {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr, Clock now = SteadyDays);

  RunControl& Control() { return control_; }
  session::Session& Session() { return session_; }
  // A line in the status bar: what ran, loaded or saved.
  void ShowStatus(const QString& line);
  // Runs a handler that reports a fault as its result, as the window runs its own handlers;
  // tables or memory that cannot be had end as such a result, worded in Greek.
  core::Status Handled(const std::function<core::Status()>& handler);
  // What the user typed into the number boxes becomes their values, as before every step: a
  // step runs with the values the boxes show.
  void CommitBoxes();
  // A school or a student clicked in a pane, a chart or a table: the selector takes it, and
  // its view shows it, once the population holds it.
  void SelectSchool(int32_t school);
  void SelectStudent(int32_t student);

  int32_t Value(Spin spin) const override;
  void SetValue(Spin spin, int32_t v) override;
  void SetMaximum(Spin spin, int32_t max) override;
  void SetEnabled(Ctl ctl, bool on) override;
  bool Checked(Box box) const override;
  void SetChecked(Box box, bool on) override;
  void Append(Pane pane, std::string_view line) override;
  void Clear(Pane pane) override;
  void SetProgressText(std::string_view text) override;

  void FormCreate();
  void InitBtnClick();
  void SortBtnClick();
  void ExecBtnClick();
  void AutoRunBtnClick();
  void TotStudSpinChange();
  void TotChSpinChange();
  void SIDspinChange();
  void SchSpinChange();

 signals:
  // After every handler, once its texts are in the panes: menus and windows that follow the
  // engine look again.
  void StateChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  template <class F>
  void Handle(F&& handler);
  // A run step: handled, then named in the status bar with the time it took.
  template <class F>
  void Step(std::string_view name, F&& handler);
  void Flush();
  void Refill();
  void MarkStale();
  int Stage() const;
  static QString StageText(int stage);
  void ShowStage();
  void Arrange();
  void FitWidths();
  void LinkClicks();
  void BuildMenus();
  QSize Outer() const;

  QPlainTextEdit* ReportSpace;
  QPushButton* InitBtn;
  QPushButton* SortBtn;
  TSpinBox* TotStudSpin;
  QLineEdit* QSortIter;
  QCheckBox* DoRefresh;
  QPushButton* ExecBtn;
  QPlainTextEdit* SchRecMemo;
  QPlainTextEdit* StudRecMemo;
  TSpinBox* SIDspin;
  TSpinBox* SchSpin;
  QPushButton* AutoRunBtn;
  TSpinBox* TotChSpin;
  QCheckBox* LinkChkBox;
  QPlainTextEdit* SortedSchMemo;
  QLabel* Label1;
  QLabel* Label4;
  QLabel* Label2;
  QLabel* Label3;
  QProgressBar* ProgressBar;
  QMenuBar* MenuBar;
  QStatusBar* StatusBar;
  QMenu* FileMenu = nullptr;
  QMenu* AnalysisMenu = nullptr;
  QMenu* HelpMenu = nullptr;

  // Indexed by Spin, Ctl, Box and Pane.
  std::array<TSpinBox*, kSpins> spins_;
  std::array<QWidget*, kCtls> ctls_;
  std::array<QCheckBox*, kBoxes> boxes_;
  std::array<QPlainTextEdit*, kPanes> panes_;

  // Lines appended during a handler; they go into their panes once, when it returns.
  std::array<QStringList, kPanes> pending_;
  int depth_ = 0;
  bool initialising_ = false;
  // The engine's version each view was last built for.
  std::optional<uint64_t> studentAt_, schoolAt_;
  bool shown_ = false;

  RunControl control_;
  session::Session session_{control_, *this};
};

}  // namespace ui
