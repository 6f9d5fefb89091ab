#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/engine.h"
#include "years/years.h"

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace ui {

// One school's figures, as the table shows them.
struct SchoolRow {
  core::SchoolFigures figures;
  QString name;
  int32_t rank = 0;  // place in the list sorted by base; 0 before a placement
};

// Every school as a row; the columns are a table of their own, so that a figure is one more entry.
class SchoolModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Column {
    QString header;
    // An empty QVariant for no figure. years: the school's bases over a years run, for the
    // columns shown only after one.
    std::function<QVariant(const SchoolRow&, const years::Summary* years)> value;
    bool ofYears = false;
  };

  explicit SchoolModel(QObject* parent = nullptr);

  // The population's schools, and the spread of their bases over the years of a run, if any.
  void Reset(std::vector<SchoolRow> rows);
  void SetYears(std::vector<years::Summary> summaries);
  const SchoolRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  // The column of the last student admitted, whose cells name a student.
  static constexpr int kLast = 6;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const Column& ColumnAt(int section) const;
  int Shown() const;

  std::vector<Column> columns_;
  std::vector<SchoolRow> rows_;
  std::vector<years::Summary> years_;  // by school, when a years run gave them
};

// The table of schools, sortable by any column and filtered by a typed text, exported as CSV.
class SchoolTable final : public QWidget {
  Q_OBJECT

 public:
  using SaveReport = std::function<void(const QString&)>;
  SchoolTable(QWidget* parent, SaveReport report);

  // The engine's schools as they are now; the years are kept until another run.
  void Show(const core::Engine& e);
  void SetYears(std::vector<years::Summary> summaries) { model_->SetYears(std::move(summaries)); }
  // Marks the school's row, as the school selector moves.
  void Select(int32_t school);
  // The rows as shown, sorted and filtered, as CSV text with a header row.
  std::string Csv() const;

  SchoolModel* Model() const { return model_; }
  QTableView* View() const { return view_; }
  QLineEdit* Filter() const { return filter_; }

 signals:
  void SchoolClicked(int32_t school);
  void StudentClicked(int32_t student);

 private:
  void Export();

  SchoolModel* model_;
  QSortFilterProxyModel* proxy_;
  QTableView* view_;
  QLineEdit* filter_;
  SaveReport report_;
};

}  // namespace ui
