/*
 * Shows schools in a table that can be sorted and filtered, and writes it out as CSV.
 * SchoolTable::Show turns the engine's figures into rows for SchoolModel, whose column list works
 * out the cells; a proxy between model and view sorts and filters without moving those rows.
 * Ranking and selection rely on model row n holding school n + 1, and an index from the view has
 * to be mapped through the proxy before it is used on the model. Figures and year summaries arrive
 * by separate calls, so one can be replaced while the other stays.
 */
#include "ui/qt/schooltable.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "io/atomic.h"
#include "io/csv.h"
#include "ui/qt/qtext.h"

namespace ui {
namespace {

// A figure that is there only once a placement gave it.
QVariant Placed(int32_t v) {
  // Zero or less becomes an empty QVariant, which shows as a blank cell; a rank of 3 stays 3.
  return v > 0 ? QVariant(v) : QVariant();
}

}  // namespace

// The order here is the column order on screen and in the CSV, and kLast is a position in it,
// counted from 0. The entries marked true must stay at the end: Shown returns a count, and the
// view shows that many columns from the left.
SchoolModel::SchoolModel(QObject* parent)
    : QAbstractTableModel(parent),
      columns_{
          {"Σχολή", [](const SchoolRow& r, auto) { return QVariant(r.figures.school); }},
          {"Όνομα", [](const SchoolRow& r, auto) { return QVariant(r.name); }},
          {"Θέσεις", [](const SchoolRow& r, auto) { return QVariant(r.figures.seats); }},
          {"Εισακτέοι", [](const SchoolRow& r, auto) { return QVariant(r.figures.admitted); }},
          {"Βάση", [](const SchoolRow& r, auto) { return QVariant(r.figures.base); }},
          {"Κορυφή", [](const SchoolRow& r, auto) { return QVariant(r.figures.top); }},
          {"Τελευταίος", [](const SchoolRow& r, auto) { return Placed(r.figures.last); }},
          {"Σειρά", [](const SchoolRow& r, auto) { return Placed(r.rank); }},
          {"Έτη: ελάχιστη", [](auto, const years::Summary* y) { return QVariant(y->min); }, true},
          {"Έτη: 10%", [](auto, const years::Summary* y) { return QVariant(y->p10); }, true},
          {"Έτη: διάμεση", [](auto, const years::Summary* y) { return QVariant(y->median); }, true},
          {"Έτη: 90%", [](auto, const years::Summary* y) { return QVariant(y->p90); }, true},
          {"Έτη: μέγιστη", [](auto, const years::Summary* y) { return QVariant(y->max); }, true},
      } {}

void SchoolModel::Reset(std::vector<SchoolRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void SchoolModel::SetYears(std::vector<years::Summary> summaries) {
  // New summaries can change the number of columns, which a plain dataChanged would not announce;
  // a reset makes the proxy and the view ask for it again.
  beginResetModel();
  years_ = std::move(summaries);
  endResetModel();
}

// The years' columns follow the others, once a run gave them.
int SchoolModel::Shown() const {
  int n = 0;
  // Gives 8 without summaries and 13 with them.
  for (const Column& c : columns_) n += !c.ofYears || !years_.empty();
  return n;
}

const SchoolModel::Column& SchoolModel::ColumnAt(int section) const {
  return columns_[static_cast<size_t>(section)];
}

int SchoolModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children, so the answer there is 0, as
  // Qt expects of table models.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SchoolModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Shown();
}

QVariant SchoolModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)) return {};
  const SchoolRow& r = Row(index.row());
  const Column& c = ColumnAt(index.column());
  const auto school = static_cast<size_t>(r.figures.school);
  // Schools are numbered from 1 and years_ from 0, so school 5 reads years_[4]. A number outside
  // the summaries gives a null pointer.
  const years::Summary* y = school >= 1 && school <= years_.size() ? &years_[school - 1] : nullptr;
  // The years' functions dereference y without a test, so with y null the value is left empty and
  // the function is not called.
  const QVariant v = c.ofYears && !y ? QVariant() : c.value(r, y);
  // Numbers are returned as numbers, not text, so the proxy sorts 900 before 1000.
  if (role == Qt::DisplayRole) return v;
  // Names read from the left, numbers line up on the right.
  return v.typeId() == QMetaType::QString ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                          : int(Qt::AlignRight | Qt::AlignVCenter);
}

QVariant SchoolModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ColumnAt(section).header;
}

SchoolTable::SchoolTable(QWidget* parent, SaveReport report)
    : QWidget(parent, Qt::Window),
      model_(new SchoolModel(this)),
      proxy_(new QSortFilterProxyModel(this)),
      view_(new QTableView),
      filter_(new QLineEdit),
      report_(std::move(report)) {
  setObjectName("SchoolTable");
  setWindowTitle(QStringLiteral("Πίνακας σχολών"));
  proxy_->setSourceModel(model_);
  // Column -1 makes the filter look at every column, so typing 12 finds a school number as well as
  // any figure with 12 in it.
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  view_->setObjectName("SchoolTableView");
  view_->setModel(proxy_);
  view_->setSortingEnabled(true);
  view_->sortByColumn(0, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view_->setMinimumSize(360, 160);
  filter_->setObjectName("SchoolFilter");
  filter_->setClearButtonEnabled(true);
  filter_->setPlaceholderText(QStringLiteral("αριθμός, όνομα ή τιμή"));
  auto* label = new QLabel(QStringLiteral("&Φίλτρο:"));
  label->setBuddy(filter_);
  auto* exportCsv = new QPushButton(QStringLiteral("Εξαγωγή &CSV…"));
  exportCsv->setObjectName("SchoolCsvButton");

  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(filter_, 1);
  top->addWidget(exportCsv);
  // view_ and filter_ were created without a parent; the layout installed on this widget makes
  // them its children, and so owned by it.
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addWidget(view_, 1);

  // The fixed string is matched literally, so a typed dot finds only a dot.
  connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
  connect(exportCsv, &QPushButton::clicked, this, &SchoolTable::Export);
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // The clicked index belongs to the proxy: under another sort order view row 0 may be model row
    // 41.
    const SchoolRow& r = model_->Row(proxy_->mapToSource(index).row());
    // A blank cell in this column names no student, so a click on it counts as a click on the
    // school.
    if (index.column() == SchoolModel::kLast && r.figures.last > 0)
      emit StudentClicked(r.figures.last);
    else
      emit SchoolClicked(r.figures.school);
  });
  resize(760, 560);
}

void SchoolTable::Show(const core::Engine& e) {
  std::vector<SchoolRow> rows;
  const core::Tables& t = e.Tables();
  for (const core::SchoolFigures& f : e.SchoolTable())
    rows.push_back({f, Text(t.Sch[f.school].Name.view()), 0});
  // Without a placement the ranks stay 0 and their cells blank. If SchoolsByBase begins with 7 and
  // 2, row 6 gets rank 1 and row 1 gets rank 2.
  if (e.Placed()) {
    int32_t rank = 0;
    for (uint16_t c : e.SchoolsByBase()) rows[static_cast<size_t>(c - 1)].rank = ++rank;
  }
  model_->Reset(std::move(rows));
}

void SchoolTable::Select(int32_t school) {
  // The model's rowCount counts the schools before filtering, so the limit does not depend on the
  // filter. A number out of range leaves the selection as it is.
  if (school < 1 || school > model_->rowCount()) return;
  const QModelIndex at = proxy_->mapFromSource(model_->index(school - 1, 0));
  // A school hidden by the filter has no proxy index; the selection is cleared so that it does not
  // stay on another school.
  if (!at.isValid()) return view_->clearSelection();
  // Selecting a row from code does not emit clicked, so no SchoolClicked goes back to whoever
  // moved the selector.
  view_->selectRow(at.row());
  view_->scrollTo(at);
}

std::string SchoolTable::Csv() const {
  io::CsvWriter csv;
  for (int c = 0; c < proxy_->columnCount(); ++c)
    csv.Field(proxy_->headerData(c, Qt::Horizontal).toString().toStdString());
  csv.EndRow();
  for (int r = 0; r < proxy_->rowCount(); ++r) {
    for (int c = 0; c < proxy_->columnCount(); ++c) {
      const QVariant v = proxy_->index(r, c).data();
      // toLongLong would turn an empty value into 0, so a missing figure takes a branch of its
      // own.
      if (!v.isValid())
        csv.Skip();
      else if (v.typeId() == QMetaType::QString)
        csv.Field(v.toString().toStdString());
      else
        csv.Field(static_cast<int64_t>(v.toLongLong()));
    }
    csv.EndRow();
  }
  return csv.Take();
}

void SchoolTable::Export() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Εξαγωγή πίνακα σχολών"), QStringLiteral("schools-table.csv"),
      QStringLiteral("CSV (*.csv)"), nullptr, QFileDialog::DontUseNativeDialog);
  // A cancelled dialog gives an empty path; nothing is written or reported.
  if (path.isEmpty()) return;
  const core::Status written = io::WriteAtomic(path.toStdString(), Csv());
  if (report_)
    report_(written.ok() ? QStringLiteral("Πίνακας σχολών: %1").arg(path)
                         : QStringLiteral("Ο πίνακας δεν γράφτηκε: ") +
                               QString::fromStdString(written.Greek()));
}

}  // namespace ui
