/*
 * Lays out a finished comparison as a window and opens such windows from the menu. The constructor
 * fills the chart and the text pane at once, while the two tables fetch each cell from c_ when the
 * view asks for it. Hovering over a bar or selecting a table row turns a position back into an
 * entry of c_, so its vectors must keep their order and size for as long as the window lives. The
 * menu action runs the comparison through the form first and builds a window only when that
 * succeeds.
 */
#include "ui/qt/comparewindow.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <functional>

#include "core/tables.h"
#include "io/atomic.h"
#include "ui/qt/chartfile.h"
#include "ui/qt/folderdialog.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"

namespace ui {
namespace {

// Rows of a comparison as a table, made cell by cell as the view asks: a comparison may move
// most of a large population's students.
class Rows final : public QAbstractTableModel {
 public:
  using Cell = std::function<QVariant(int row, int column)>;
  // The headers and the row count are fixed here and the model signals no later change, so cell
  // has to answer for every row from 0 to rows - 1 throughout the model's life.
  Rows(QStringList headers, int rows, Cell cell, QObject* parent)
      : QAbstractTableModel(parent), headers_(std::move(headers)), rows_(rows), cell_(cell) {}

  // A valid parent is a cell of the table, and cells have no children; answering 0 for it keeps
  // the model flat.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Column 1 is the name in both tables and keeps the default alignment; the numbers and the
    // dashes line up on the right.
    if (role == Qt::TextAlignmentRole && index.column() != 1)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Cells are built for their text alone; the view's many other queries, such as colours and
    // fonts, end here without running cell_.
    if (role != Qt::DisplayRole) return {};
    return cell_(index.row(), index.column());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    // value() gives an empty string for a section out of range, where indexing would be an error.
    return headers_.value(section);
  }

 private:
  QStringList headers_;
  int rows_;
  Cell cell_;
};

// The view does not take ownership of rows, which belongs to the parent given to its constructor.
// The view itself has no parent until a splitter takes it.
QTableView* NewTable(const char* name, Rows* rows) {
  auto* t = new QTableView;
  t->setObjectName(name);
  t->setModel(rows);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// School 0 stands for no placement, and then both the school and the choice column show a dash.
// With school 12 and choice 3 one column shows the number of school 12 and the other 3.
QVariant Choice(uint16_t school, uint16_t choice, bool ofSchool) {
  if (school == 0) return QStringLiteral("—");
  return ofSchool ? QVariant(SchoolNo(school)) : QVariant(choice);
}

}  // namespace

// The bar set and the pane start without a parent; the series and the splitter take them over
// below. Being a child of the form, the window is destroyed with it at the latest, so form_ stays
// valid.
CompareWindow::CompareWindow(TForm1& form, scenario::Comparison c)
    : QWidget(&form, Qt::Window),
      form_(form),
      c_(std::move(c)),
      change_(new QBarSet(QStringLiteral("Μεταβολή βάσης"))),
      pane_(new QPlainTextEdit) {
  setObjectName("CompareWindow");
  // The menu action makes a new window for each comparison and keeps no pointer to it, so closing
  // has to free it.
  setAttribute(Qt::WA_DeleteOnClose);
  AddClose(this);
  setWindowTitle(QStringLiteral("Σύγκριση με ") +
                 QDir::toNativeSeparators(QString::fromStdString(c_.folder)));
  pane_->setObjectName("ComparePane");
  pane_->setReadOnly(true);
  pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane_->setFont(Font("Courier New", 9, QFont::Monospace));
  pane_->setPlainText(Join(scenario::CompareLines(c_)));

  QStringList numbers;
  // Starting both at 0 keeps the zero line in the chart even when all bases moved the same way:
  // changes of 5 to 20 give low 0 and high 20.
  int low = 0, high = 0;
  for (const scenario::SchoolPair& s : c_.schools) {
    // Signed, so a fall is a bar below zero: a base of 1000 in A and 900 in B gives -100.
    const int d = s.b.base - s.a.base;
    *change_ << d;
    numbers << SchoolNo(s.school);
    low = std::min(low, d);
    high = std::max(high, d);
  }
  auto* series = new QBarSeries;
  series->append(change_);
  series->setBarWidth(1.0);
  auto* chart = new QChart;
  chart->addSeries(series);
  chart->legend()->hide();
  chart->setTitle(QStringLiteral("Μεταβολή της βάσης ανά σχολή, Β − Α"));
  auto* schoolsAxis = new QBarCategoryAxis;
  schoolsAxis->append(numbers);
  schoolsAxis->setLabelsVisible(c_.schools.size() <= 40);  // hundreds of numbers do not fit
  schoolsAxis->setGridLineVisible(false);
  auto* baseAxis = new QValueAxis;
  // The margin of 1 keeps the range from being empty when no base changed: it is then -1 to 1,
  // before the rounding to nice numbers.
  baseAxis->setRange(low - 1, high + 1);
  baseAxis->applyNiceNumbers();
  baseAxis->setLabelFormat("%d");
  baseAxis->setTitleText(QStringLiteral("Βάση Β − Βάση Α"));
  change_->setColor(QColor(0x20, 0x60, 0xb0));
  chart->addAxis(schoolsAxis, Qt::AlignBottom);
  chart->addAxis(baseAxis, Qt::AlignLeft);
  // An axis can be attached only once it and the series are both in the chart.
  series->attachAxis(schoolsAxis);
  series->attachAxis(baseAxis);
  auto* view = new QChartView(chart);
  view->setObjectName("CompareChart");
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(480, 220);
  auto* status = new QLabel;
  status->setObjectName("CompareStatus");
  // One bar was appended per school in the order of c_.schools, so the bar's index k is also the
  // school's. When the pointer leaves a bar the last text stays.
  connect(change_, &QBarSet::hovered, this, [this, status](bool on, int k) {
    if (!on) return;
    const scenario::SchoolPair& s = c_.schools[static_cast<size_t>(k)];
    status->setText(QStringLiteral("%1: Βάση %2 → %3, εισακτέοι %4 → %5, θέσεις %6 → %7")
                        .arg(Text(s.name))
                        .arg(s.a.base)
                        .arg(s.b.base)
                        .arg(s.a.admitted)
                        .arg(s.b.admitted)
                        .arg(s.a.seats)
                        .arg(s.b.seats));
  });

  // Maps a row of the schools table to its school, since the table leaves out those that do not
  // differ. If the schools at 0, 4 and 7 differ, row 1 reads c_.schools[4].
  std::vector<size_t> differ;
  for (size_t k = 0; k < c_.schools.size(); ++k)
    if (scenario::Differs(c_.schools[k])) differ.push_back(k);
  auto* schoolRows = new Rows(
      {QStringLiteral("Σχολή"), QStringLiteral("Όνομα"), QStringLiteral("Θέσεις Α"),
       QStringLiteral("Θέσεις Β"), QStringLiteral("Εισακτέοι Α"), QStringLiteral("Εισακτέοι Β"),
       QStringLiteral("Βάση Α"), QStringLiteral("Βάση Β")},
      static_cast<int>(differ.size()),
      [this, differ](int row, int column) -> QVariant {
        const scenario::SchoolPair& s = c_.schools[differ[static_cast<size_t>(row)]];
        switch (column) {
          case 0:
            return SchoolNo(s.school);
          case 1:
            return Text(s.name);
          case 2:
            return s.a.seats;
          case 3:
            return s.b.seats;
          case 4:
            return s.a.admitted;
          case 5:
            return s.b.admitted;
          case 6:
            return s.a.base;
          default:
            return s.b.base;
        }
      },
      this);
  // No map is needed here: row k is c_.moved[k].
  auto* studentRows = new Rows(
      {QStringLiteral("Μαθητής"), QStringLiteral("Όνομα"), QStringLiteral("Βαθμολογία"),
       QStringLiteral("Σχολή Α"), QStringLiteral("Επιλογή Α"), QStringLiteral("Σχολή Β"),
       QStringLiteral("Επιλογή Β")},
      static_cast<int>(c_.moved.size()),
      [this](int row, int column) -> QVariant {
        const scenario::StudentPair& m = c_.moved[static_cast<size_t>(row)];
        switch (column) {
          case 0:
            // Padded to six digits, so student 42 reads 000042.
            return QString::number(m.student).rightJustified(6, u'0');
          case 1:
            return Text(m.name);
          case 2:
            return m.score;
          case 3:
            return Choice(m.schoolA, m.choiceA, true);
          case 4:
            return Choice(m.schoolA, m.choiceA, false);
          case 5:
            return Choice(m.schoolB, m.choiceB, true);
          default:
            return Choice(m.schoolB, m.choiceB, false);
        }
      },
      this);
  schools_ = NewTable("CompareSchools", schoolRows);
  students_ = NewTable("CompareStudents", studentRows);
  // Connected after NewTable, because setModel is what gives the view this selection model. The
  // index is invalid when the current row is cleared. The window can stay open while the form
  // moves on to another population; SelectSchool and SelectStudent ignore numbers beyond what the
  // form then holds.
  connect(schools_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, differ](const QModelIndex& at) {
            if (at.isValid())
              form_.SelectSchool(c_.schools[differ[static_cast<size_t>(at.row())]].school);
          });
  connect(students_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& at) {
            if (at.isValid()) form_.SelectStudent(c_.moved[static_cast<size_t>(at.row())].student);
          });

  auto* exportCsv = new QPushButton(QStringLiteral("Εξαγωγή CSV…"));
  exportCsv->setObjectName("CompareExportButton");
  connect(exportCsv, &QPushButton::clicked, this, &CompareWindow::ExportCsv);
  auto* tables = new QSplitter;
  tables->addWidget(schools_);
  tables->addWidget(students_);
  auto* split = new QSplitter(Qt::Vertical);
  // Messages from the chart's buttons go to the same label as the hover text, each replacing the
  // other.
  split->addWidget(WithButtons(view, QStringLiteral("compare"),
                               [status](const QString& line) { status->setText(line); }));
  split->addWidget(pane_);
  split->addWidget(tables);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status, 1);
  bottom->addWidget(exportCsv);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(split, 1);
  outer->addLayout(bottom);
  resize(1100, 800);
  FitOnScreen(this, &form);
}

// Purpose::Write lets the user name a folder that does not exist yet. An empty answer is a cancel,
// and only a failure is reported.
void CompareWindow::ExportCsv() {
  const QString dir = FolderDialog::Ask(this, QStringLiteral("Εξαγωγή CSV"), QString(),
                                        FolderDialog::Purpose::Write);
  if (dir.isEmpty()) return;
  const core::Status s = io::WriteSet(dir.toStdString(), scenario::CompareFiles(c_));
  if (!s.ok())
    QMessageBox::warning(this, QStringLiteral("Εξαγωγή CSV"), QString::fromStdString(s.Greek()));
}

QAction* AddCompareAction(TForm1& form, QMenu* menu) {
  QAction* action = menu->addAction(QStringLiteral("Σύ&γκριση με…"));
  action->setObjectName("CompareAction");
  action->setShortcut(Qt::Key_F8);
  QObject::connect(action, &QAction::triggered, &form, [&form] {
    const QString dir = FolderDialog::Ask(&form, QStringLiteral("Σύγκριση με πληθυσμό"), QString(),
                                          FolderDialog::Purpose::Read);
    if (dir.isEmpty()) return;
    // Handled commits half-typed spin boxes first and turns unavailable tables or a lack of memory
    // into a failed Status, so these reach the same box as an ordinary error.
    const core::Status s =
        form.Handled([&form, &dir] { return form.Session().Compare(dir.toStdString()); });
    if (!s.ok()) {
      Warn(&form, "CompareErrorBox", QStringLiteral("Σύγκριση με"),
           QStringLiteral("Η σύγκριση δεν έγινε."), QString::fromStdString(s.Greek()));
      return;
    }
    // Reached only after a successful Compare. The window takes the comparison by value, so a
    // later one does not change what it shows.
    auto* w = new CompareWindow(form, *form.Session().Comparison());
    w->show();
    form.ShowStatus(QStringLiteral("Σύγκριση με: ") + QDir::toNativeSeparators(dir));
  });
  // StateChanged comes at the end of each outermost step of the form. The direct call below sets
  // the state until the first one; while disabled, F8 does nothing either.
  const auto enable = [&form, action] { action->setEnabled(form.Control().Engine().Placed()); };
  QObject::connect(&form, &TForm1::StateChanged, action, enable);
  enable();
  return action;
}

}  // namespace ui
