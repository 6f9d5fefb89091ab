#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "report/charts.h"
#include "ui/qt/chartfile.h"

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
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

  // Draws the figures and marks the selected school and the band of the selected student's score
  // (0: none). high: the highest score, whose band, when it holds no other, joins the one below.
  // Figures equal to those drawn are not drawn again.
  void Show(const report::ChartData& d, uint16_t high, int32_t school, int32_t student,
            uint16_t score);

  QChartView* View(Tab tab) const { return views_[tab]; }
  QTabWidget* Tabs() const { return tabs_; }

 signals:
  // A point or a bar of a school was clicked.
  void SchoolClicked(int32_t school);

 private:
  // Shows whether there is anything to draw: an empty chart says so and saves nothing.
  void ShowEmpty();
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
  QScatterSeries* extras_;  // a marker on each school whose tie extras went above its seats
  QScatterSeries* chosen_;  // the selected school on the bases chart
  QStackedBarSeries* scores_;
  std::array<QWidget*, kTabs> saves_{};
  QValueAxis* basesX_;
  QValueAxis* basesY_;
  QValueAxis* seatsX_;
  QValueAxis* seatsY_;
  QCategoryAxis* scoresX_;
  QValueAxis* scoresY_;

  report::ChartData data_;
  report::ScoreBands bands_;     // as drawn: a last band of one score joined to the one below
  std::vector<size_t> bySeats_;  // bySchool's indices, most seats first
  int32_t school_ = 0;
  int32_t student_ = 0;
  uint16_t score_ = 0;
};

}  // namespace ui
