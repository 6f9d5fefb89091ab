#pragma once

#include <QBrush>
#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "years/years.h"

class QAction;
class QBarSeries;
class QBarSet;
class QBoxPlotSeries;
class QChart;
class QLabel;
class QLineSeries;
class QMenu;
class QProgressDialog;
class QSpinBox;
class QTimer;
class QValueAxis;

namespace ui {

class TForm1;

// "Πολλά έτη…" (F6) on menu: asks for the number of years, then runs them at the size the
// form's number boxes hold, or drawn from the loaded population, from the years' seed that the
// item after it sets; done gets the figures of a run that ended uncancelled.
QAction* AddYearsAction(TForm1& form, QMenu* menu,
                        std::function<void(const years::Results&)> done = {});

// A years run's figures as charts: every school's base as a box (minimum, 10th percentile,
// median, 90th percentile, maximum), schools by median base; under it the chance of a typed
// score at every school, in the same order so that the columns line up.
class YearsWindow final : public QWidget {
  Q_OBJECT

 public:
  YearsWindow(years::Results results, uint16_t score, QWidget* parent = nullptr);

  const years::Results& Results() const { return results_; }
  QBoxPlotSeries* Bases() const { return bases_; }
  QBarSet* Chances() const { return chances_; }
  QSpinBox* ScoreBox() const { return score_; }
  QLineSeries* ScoreLine() const { return scoreLine_; }

 signals:
  // A school's box or bar was clicked.
  void SchoolClicked(int32_t school);

 private:
  void ShowChance(int score);
  // The figures of the school in column k, in the line under the charts.
  void ShowSchool(int k);
  void ExportCsv();

  years::Results results_;
  std::vector<years::Summary> order_;  // by median base, highest first
  std::vector<int32_t> column_;        // index in order_ of every school, 0-based
  std::vector<int32_t> chanceYears_;   // by column: years the chance score got in
  QBoxPlotSeries* bases_;
  QChart* chanceChart_;
  QBarSet* chances_;
  QLineSeries* scoreLine_;
  QValueAxis* baseAxis_ = nullptr;  // takes in the boxes and the chosen score
  uint16_t low_ = 0, high_ = 0;     // of the boxes
  qsizetype marked_ = -1;           // the box that stands out, and its brush before
  QBrush unmarked_;
  QSpinBox* score_;
  QLabel* status_;
};

// One years run on a worker thread, with a progress dialog whose Cancel stops it. When it ends
// uncancelled it shows a YearsWindow, when it fails a warning; either way it then deletes itself.
class YearsRun final : public QObject {
  Q_OBJECT

 public:
  // score: the chance chart's first score. Starts at once.
  YearsRun(years::Source source, int32_t n, uint16_t score, QWidget* parent);
  ~YearsRun() override;  // stops the run and waits for it

  QProgressDialog* Dialog() const;
  bool Cancelled() const { return cancelled_; }

 signals:
  // The window shown, or nullptr when cancelled or failed.
  void Done(ui::YearsWindow* shown);

 private:
  void Cancel();
  void Finished();

  int32_t n_;
  uint16_t score_;
  std::stop_source stop_;
  std::atomic<int32_t> done_{0};
  bool cancelled_ = false;
  std::exception_ptr failure_;        // the worker's, read once the future has finished
  QPointer<QProgressDialog> dialog_;  // the window may delete it first, as its child
  QTimer* timer_;
  QFutureWatcher<std::optional<years::Results>> watcher_;
};

}  // namespace ui
