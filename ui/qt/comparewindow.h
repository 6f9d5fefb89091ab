#pragma once

#include <QWidget>

#include "scenario/compare.h"

class QAction;
class QBarSet;
class QMenu;
class QPlainTextEdit;
class QTableView;

namespace ui {

class TForm1;

// "Σύγκριση με…" on menu: asks for a folder, compares its population with the placement, and
// shows the comparison in a CompareWindow.
QAction* AddCompareAction(TForm1& form, QMenu* menu);

// A comparison of the placement (A) with another population's (B): the change of every school's
// base as a bar, the command line's compare pane, and tables of the schools that differ and the
// students whose school differs. Selecting a school or a student there selects it in the form.
class CompareWindow final : public QWidget {
  Q_OBJECT

 public:
  CompareWindow(TForm1& form, scenario::Comparison c);

  QBarSet* BaseChange() const { return change_; }
  QTableView* SchoolTable() const { return schools_; }
  QTableView* StudentTable() const { return students_; }

 private:
  void ExportCsv();

  TForm1& form_;
  scenario::Comparison c_;
  QBarSet* change_;
  QPlainTextEdit* pane_;
  QTableView* schools_;
  QTableView* students_;
};

}  // namespace ui
