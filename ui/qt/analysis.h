#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

#include "report/charts.h"
#include "years/years.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace ui {

class ChartsWindow;
class SchoolTable;
class TForm1;

// The analysis menu and its windows: why a student was not admitted, the audit of the
// placement and the charts. They follow the form's engine after every handler.
class Analysis final : public QObject {
  Q_OBJECT

 public:
  Analysis(TForm1& form, QMenu* analysis, QMenu* help);

  // The spread of the bases over a years run, for the table of schools.
  void YearsRan(std::vector<years::Summary> summaries);

 private:
  void Follow();
  void ShowExplanation();
  void ShowAudit();
  void ShowCharts();
  void ShowTable();
  void About();
  void Open(QWidget* window);

  TForm1& form_;
  QAction* explain_;
  QAction* audit_;
  QAction* charts_;
  QAction* table_;
  QPlainTextEdit* explanation_;
  QPlainTextEdit* audited_;
  ChartsWindow* chartsWindow_;
  SchoolTable* tableWindow_;
  // The engine's version that the audit and the chart figures were worked out for: the student
  // boxes change neither, and both take a pass over every student.
  std::optional<uint64_t> auditedAt_, chartedAt_, tabledAt_;
  report::ChartData charted_;
  uint16_t highest_ = 0;  // the highest score, for the charts' last band
};

// The program's name, version, desktop file and icon, for the window system.
void SetIdentity();

}  // namespace ui
