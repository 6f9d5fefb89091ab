#pragma once

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <optional>
#include <stop_token>

#include "scenario/try.h"
#include "session/session.h"

class QAction;
class QBarSet;
class QChart;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTimer;

namespace ui {

class TForm1;

// "Το μηχανογραφικό μου…" on menu: opens the window of one applicant's list.
QAction* AddTryAction(TForm1& form, QMenu* menu);

// One applicant: a score, a category and an ordered list of schools, and where they place him.
// Every change places him again in the form's placement at once; "Σε όλα τα έτη" places him in
// every year of the form's years run, on a worker thread with progress and Cancel. The outcome
// is a bar per choice and one for not admitted, and the command line's try pane beside it.
class TryWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit TryWindow(TForm1& form);
  ~TryWindow() override;  // stops a years run and waits for it

  QSpinBox* ScoreBox() const { return score_; }
  QComboBox* CategoryBox() const { return category_; }
  QLineEdit* Filter() const { return filter_; }
  QListWidget* Schools() const { return schools_; }
  QListWidget* Chosen() const { return chosen_; }
  QBarSet* Placement() const { return single_; }
  QBarSet* OverYears() const { return overYears_; }
  QPushButton* YearsButton() const { return yearsButton_; }
  QProgressDialog* Progress() const;
  // The trial the charts show.
  const std::optional<scenario::Trial>& Shown() const { return trial_; }
  // The request the controls hold.
  session::Request Request() const;

  // The form's population or placement changed: the schools and the placement again.
  void Follow();

 signals:
  // After each redraw, with the years run's result or without.
  void Redrawn();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillSchools();
  void Add();
  void Remove();
  void Move(int by);
  void Changed();
  void Place();
  void RunYears();
  void CancelYears();
  void YearsDone();
  void Draw();
  void ExportCsv();

  TForm1& form_;
  QSpinBox* score_;
  QComboBox* category_;
  QLineEdit* filter_;
  QListWidget* schools_;
  QListWidget* chosen_;
  QChart* chart_;
  QBarSet* single_;
  QBarSet* overYears_;
  QPlainTextEdit* pane_;
  QLabel* status_;
  QPushButton* yearsButton_;
  QPushButton* exportButton_;
  QTimer* again_;  // coalesces the changes of one event into one placement
  std::optional<scenario::Trial> trial_;
  uint64_t schoolsAt_ = UINT64_MAX;  // the engine's version the school list was filled at
  const years::Results* yearsOf_ = nullptr;

  // The years run: the trial it works on, its progress and its stop.
  QPointer<QProgressDialog> dialog_;
  QTimer* tick_;
  std::stop_source stop_;
  std::atomic<int32_t> done_{0};
  std::exception_ptr failure_;
  scenario::Trial running_;
  QFutureWatcher<bool> watcher_;
};

}  // namespace ui
