#pragma once

#include <QWidget>
#include <array>

#include "report/charts.h"
#include "ui/qt/chartfile.h"

class QChart;
class QChartView;
class QLineSeries;
class QStackedBarSeries;
class QTabWidget;
class QValueAxis;
class QCategoryAxis;

namespace ui {

// The placement in three charts, one per tab: the bases and tops along the sorted list, the
// seats and admissions of every school, and the scores of all students.
class ChartsWindow final : public QWidget {
  Q_OBJECT

 public:
  enum Tab { Bases, Seats, Scores };
  static constexpr int kTabs = 3;

  explicit ChartsWindow(QWidget* parent = nullptr, SaveReport report = {});

  // Draws the figures and marks the band of the selected student's score (student 0: none).
  // Figures equal to those drawn are not drawn again.
  void Show(const report::ChartData& d, int32_t student, uint16_t score);

  QChartView* View(Tab tab) const { return views_[tab]; }
  QTabWidget* Tabs() const { return tabs_; }

 private:
  void DrawBases();
  void DrawSeats();
  void DrawScores();
  void Mark();
  void HoverBase(const QPointF& point, bool on);
  void HoverSeats(bool on, int index);
  void HoverScores(bool on, int index);

  QTabWidget* tabs_;
  std::array<QChartView*, kTabs> views_{};
  QLineSeries* bases_;
  QLineSeries* tops_;
  QStackedBarSeries* seats_;
  QStackedBarSeries* scores_;
  QValueAxis* basesX_;
  QValueAxis* basesY_;
  QCategoryAxis* seatsX_;
  QValueAxis* seatsY_;
  QCategoryAxis* scoresX_;
  QValueAxis* scoresY_;

  report::ChartData data_;
  int32_t student_ = 0;
  uint16_t score_ = 0;
};

}  // namespace ui
