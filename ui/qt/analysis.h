#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "report/charts.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace ui {

class ChartsWindow;
class TForm1;

// The analysis menu and its windows: why a student was not admitted, the audit of the
// placement and the charts. They follow the form's engine after every handler.
class Analysis final : public QObject {
  Q_OBJECT

 public:
  Analysis(TForm1& form, QMenu* analysis, QMenu* help);

 private:
  void Follow();
  void ShowExplanation();
  void ShowAudit();
  void ShowCharts();
  void About();
  void Open(QWidget* window);

  TForm1& form_;
  QAction* explain_;
  QAction* audit_;
  QAction* charts_;
  QPlainTextEdit* explanation_;
  QPlainTextEdit* audited_;
  ChartsWindow* chartsWindow_;
  // The engine's version that the audit and the chart figures were worked out for: the student
  // boxes change neither, and both take a pass over every student.
  std::optional<uint64_t> auditedAt_, chartedAt_;
  report::ChartData charted_;
};

// The program's name, version, desktop file and icon, for the window system.
void SetIdentity();

}  // namespace ui
