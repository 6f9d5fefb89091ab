/*
 * Lets the user put together one application, made of a score, a category and an ordered list of
 * schools, and shows where it would be placed. Edits call Changed, which starts a timer; Place
 * then turns the widgets into a Request, stores the outcome in trial_ and has Draw rebuild the
 * chart and text. RunYears works on running_, a copy of trial_, in another thread, and YearsDone
 * takes the shares over only if trial_ still has the same applicant and years. The form's
 * StateChanged signal leads to Follow, which refills the lists when their source changed and
 * places again.
 */
#include "ui/qt/trywindow.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent>

#include "io/atomic.h"
#include "ui/qt/chartfile.h"
#include "ui/qt/folderdialog.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"

namespace ui {
namespace {

// The item carries its school number under this role, so Request does not have to parse the
// visible text.
constexpr int kSchoolRole = Qt::UserRole;

QPushButton* NewButton(const QString& caption, const char* name) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  return b;
}

QListWidgetItem* SchoolItem(uint16_t school, std::string_view name) {
  auto* item = new QListWidgetItem(SchoolNo(school) + "  " + Text(name));
  item->setData(kSchoolRole, school);
  return item;
}

// Compares what the applicant's shares over the years are tied to. The choices are compared in
// order, so the same schools in another order count as different.
bool Same(const core::Applicant& a, const core::Applicant& b) {
  return a.score == b.score && a.category == b.category && a.choices == b.choices;
}

}  // namespace

TryWindow::TryWindow(TForm1& form)
    : QWidget(&form, Qt::Window),
      form_(form),
      score_(new QSpinBox),
      category_(new QComboBox),
      filter_(new QLineEdit),
      schools_(new QListWidget),
      chosen_(new QListWidget),
      chart_(new QChart),
      single_(new QBarSet(QStringLiteral("Κατάταξη"))),
      overYears_(new QBarSet(QStringLiteral("Έτη"))),
      pane_(new QPlainTextEdit),
      status_(new QLabel),
      yearsButton_(NewButton(QStringLiteral("Σε όλα τα έ&τη"), "TryYearsButton")),
      exportButton_(NewButton(QStringLiteral("Εξαγωγή CSV…"), "TryExportButton")),
      again_(new QTimer(this)),
      tick_(new QTimer(this)) {
  setObjectName("TryWindow");
  setWindowTitle(QStringLiteral("Το μηχανογραφικό μου"));
  AddClose(this);
  score_->setObjectName("TryScore");
  score_->setRange(1, UINT16_MAX);
  score_->setMinimumWidth(90);
  // Set before the signals are connected, so filling in the start values places nothing; Follow at
  // the end of the constructor asks for the first placement.
  score_->setValue(SelectedScore(form));
  category_->setObjectName("TryCategory");
  filter_->setObjectName("TryFilter");
  filter_->setPlaceholderText(QStringLiteral("Αναζήτηση σχολής…"));
  filter_->setClearButtonEnabled(true);
  schools_->setObjectName("TrySchools");
  schools_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  chosen_->setObjectName("TryChosen");
  chosen_->setDragDropMode(QAbstractItemView::InternalMove);
  chosen_->setDefaultDropAction(Qt::MoveAction);
  pane_->setObjectName("TryPane");
  pane_->setReadOnly(true);
  pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
  pane_->setFont(Font("Courier New", 9, QFont::Monospace));
  status_->setObjectName("TryStatus");
  status_->setWordWrap(true);

  auto* add = NewButton(QStringLiteral("&Προσθήκη →"), "TryAdd");
  auto* remove = NewButton(QStringLiteral("&Αφαίρεση"), "TryRemove");
  auto* up = NewButton(QStringLiteral("Πά&νω"), "TryUp");
  auto* down = NewButton(QStringLiteral("Κά&τω"), "TryDown");

  auto* series = new QBarSeries;
  // The series takes ownership of both sets, the chart of the series and the view of the chart;
  // the members remain plain pointers to them.
  series->append(single_);
  series->append(overYears_);
  chart_->addSeries(series);
  chart_->setTitle(QStringLiteral("Πού εισάγεται: ανά επιλογή, με τη σειρά τους, και εκτός"));
  auto* choices = new QBarCategoryAxis;
  auto* percent = new QValueAxis;
  percent->setRange(0, 100);
  percent->setLabelFormat("%d%%");
  // An axis can be attached to a series only when both are already in the chart, so the adding
  // comes first.
  chart_->addAxis(choices, Qt::AlignBottom);
  chart_->addAxis(percent, Qt::AlignLeft);
  series->attachAxis(choices);
  series->attachAxis(percent);
  auto* view = new QChartView(chart_);
  view->setObjectName("TryChart");
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(420, 260);

  auto* entry = new QHBoxLayout;
  entry->addWidget(new QLabel(QStringLiteral("Βαθμολογία:")));
  entry->addWidget(score_);
  entry->addSpacing(16);
  entry->addWidget(new QLabel(QStringLiteral("Κατηγορία:")));
  entry->addWidget(category_);
  entry->addStretch();
  auto* pick = new QVBoxLayout;
  pick->addWidget(new QLabel(QStringLiteral("Σχολές:")));
  pick->addWidget(filter_);
  pick->addWidget(schools_, 1);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  for (QPushButton* b : {add, remove, up, down}) middle->addWidget(b);
  middle->addStretch();
  auto* order = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Το μηχανογραφικό, με σειρά προτίμησης:"));
  title->setWordWrap(true);
  order->addWidget(title);
  order->addWidget(chosen_, 1);
  auto* lists = new QHBoxLayout;
  lists->addLayout(pick, 1);
  lists->addLayout(middle);
  lists->addLayout(order, 1);
  auto* left = new QWidget;
  auto* leftBox = new QVBoxLayout(left);
  leftBox->setContentsMargins(0, 0, 0, 0);
  leftBox->addLayout(entry);
  leftBox->addLayout(lists, 1);
  auto* right = new QWidget;
  auto* rightBox = new QVBoxLayout(right);
  rightBox->setContentsMargins(0, 0, 0, 0);
  rightBox->addWidget(view, 1);
  rightBox->addWidget(AddSaveActions(view, QStringLiteral("try"),
                                     [this](const QString& line) { status_->setText(line); }));
  rightBox->addWidget(pane_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(yearsButton_);
  buttons->addStretch();
  buttons->addWidget(exportButton_);
  rightBox->addLayout(buttons);
  auto* split = new QSplitter;
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({480, 620});
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(split, 1);
  outer->addWidget(status_);

  again_->setSingleShot(true);
  // An interval of 0 fires when control is back in the event loop, and starting a running timer
  // restarts it. A move that reports a removal, an insertion and its own Changed therefore ends in
  // one Place.
  again_->setInterval(0);
  connect(again_, &QTimer::timeout, this, &TryWindow::Place);
  connect(score_, &QSpinBox::valueChanged, this, &TryWindow::Changed);
  connect(category_, &QComboBox::currentIndexChanged, this, &TryWindow::Changed);
  // Items are hidden and not removed, so count() stays the number of schools, which FillSchools
  // compares.
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    for (int k = 0; k < schools_->count(); ++k)
      schools_->item(k)->setHidden(!schools_->item(k)->text().contains(text, Qt::CaseInsensitive));
  });
  connect(schools_, &QListWidget::itemDoubleClicked, this, &TryWindow::Add);
  connect(add, &QPushButton::clicked, this, &TryWindow::Add);
  connect(remove, &QPushButton::clicked, this, &TryWindow::Remove);
  connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(down, &QPushButton::clicked, this, [this] { Move(1); });
  // A drag within the list moves its rows, or removes and inserts them, by Qt's version.
  connect(chosen_->model(), &QAbstractItemModel::rowsMoved, this, &TryWindow::Changed);
  connect(chosen_->model(), &QAbstractItemModel::rowsInserted, this, &TryWindow::Changed);
  connect(chosen_->model(), &QAbstractItemModel::rowsRemoved, this, &TryWindow::Changed);
  connect(yearsButton_, &QPushButton::clicked, this, &TryWindow::RunYears);
  connect(exportButton_, &QPushButton::clicked, this, &TryWindow::ExportCsv);
  // The dialog is touched only from this thread; the worker just stores its count in done_. The
  // value stops one short, at 11 for 12 years, because QProgressDialog resets and hides itself on
  // reaching its maximum, and here YearsDone is to close it.
  connect(tick_, &QTimer::timeout, this, [this] {
    if (dialog_) dialog_->setValue(std::min(done_.load(), dialog_->maximum() - 1));
  });
  connect(&watcher_, &QFutureWatcherBase::finished, this, &TryWindow::YearsDone);
  connect(&form, &TForm1::StateChanged, this, &TryWindow::Follow);
  resize(1100, 760);
  Follow();
}

// The worker uses running_, done_ and failure_ through this, so it must have ended before the
// members are destroyed. It is asked to stop first, then waited for.
TryWindow::~TryWindow() {
  stop_.request_stop();
  watcher_.waitForFinished();
  delete dialog_;
}

QProgressDialog* TryWindow::Progress() const {
  return dialog_.data();
}

session::Request TryWindow::Request() const {
  session::Request r;
  r.score = score_->value();
  // Entry 0 is "(καμία)"; it and the -1 of an empty box leave the category unset.
  if (category_->currentIndex() > 0) r.category = category_->currentText().toStdString();
  // The list's row order is the order of preference, so it is read from the top.
  for (int k = 0; k < chosen_->count(); ++k)
    r.schools.push_back(chosen_->item(k)->data(kSchoolRole).toInt());
  return r;
}

void TryWindow::Follow() {
  const core::Engine& e = form_.Control().Engine();
  const years::Results* y = form_.Session().Years();
  // The engine's version and the address of the years' results tell whether the lists are out of
  // date. Other state changes skip the refill but still lead to a new placement.
  if (schoolsAt_ != e.Version() || yearsOf_ != y) {
    schoolsAt_ = e.Version();
    yearsOf_ = y;
    FillSchools();
  }
  Changed();
}

// The schools and categories of the population he is placed in: the tables' when they hold
// one, else the years'.
void TryWindow::FillSchools() {
  const core::Tables& t = form_.Control().Engine().Tables();
  const years::Results* y = form_.Session().Years();
  const bool tables = t.TotSch > 0;
  const int32_t schools = tables ? t.TotSch : y ? y->Schools() : 0;
  if (schools_->count() != schools) {
    schools_->clear();
    for (int32_t c = 1; c <= schools; ++c) {
      const auto no = static_cast<uint16_t>(c);
      schools_->addItem(SchoolItem(no, tables ? t.Sch[no].Name.view() : y->Name(c)));
    }
    // New items start out visible; sending the filter's signal again hides those that do not match
    // the text still in the box.
    emit filter_->textChanged(filter_->text());
  }
  // With no tables and no drawn population behind the years this is null, and the box offers only
  // "(καμία)".
  const std::vector<std::string>* categories = tables ? &t.Categories
                                               : y && y->From().Drawn()
                                                   ? &y->From().population->Tables().Categories
                                                   : nullptr;
  // The choice is found again by its text, since its index may differ in the new list. A category
  // that is gone gives -1, which becomes 0, "(καμία)".
  const QString was = category_->currentText();
  // Clearing and filling the box would emit index changes; they are blocked because Follow calls
  // Changed once the lists are ready.
  const QSignalBlocker quiet(category_);
  category_->clear();
  category_->addItem(QStringLiteral("(καμία)"));
  if (categories)
    for (const std::string& k : *categories) category_->addItem(QString::fromStdString(k));
  category_->setCurrentIndex(std::max(0, category_->findText(was)));
}

void TryWindow::Add() {
  // The clone carries the school number along with the text, and the original stays in the list of
  // schools.
  for (const QListWidgetItem* item : schools_->selectedItems()) chosen_->addItem(item->clone());
  Changed();
}

void TryWindow::Remove() {
  // Deleting an item also takes it out of its list. selectedItems returned a list of its own, so
  // the loop is not disturbed.
  for (QListWidgetItem* item : chosen_->selectedItems()) delete item;
  Changed();
}

void TryWindow::Move(int by) {
  const int row = chosen_->currentRow();
  const int to = row + by;
  // With no current row currentRow is -1, and a move past either end is ignored.
  if (row < 0 || to < 0 || to >= chosen_->count()) return;
  // takeItem hands the item over and insertItem gives it back to the list. The target is the final
  // position: moving A down in A B C leaves B C, and inserting at 1 gives B A C.
  QListWidgetItem* item = chosen_->takeItem(row);
  chosen_->insertItem(to, item);
  chosen_->setCurrentRow(to);
  Changed();
}

void TryWindow::Changed() {
  again_->start();
}

// He is placed again at once: a copy of the placement takes a few milliseconds. The years stay
// shown while what they were worked out for is unchanged.
void TryWindow::Place() {
  const session::Request r = Request();
  std::optional<scenario::Trial> before = std::move(trial_);
  // A moved-from optional still holds a value, so it is emptied explicitly; after a failed
  // placement there is then no trial to draw or export.
  trial_.reset();
  scenario::Trial t;
  // An empty list gets its own message here and never reaches the session.
  const core::Status s = r.schools.empty()
                             ? core::Status::Fail("", "Προσθέστε σχολές στο μηχανογραφικό.")
                             : form_.Session().TryPlacement(r, t);
  status_->setText(QString::fromStdString(s.Greek()));
  if (s.ok()) {
    // Placing the same application again keeps the shares, while swapping two schools drops them.
    if (before && Same(before->applicant, t.applicant) && before->years == t.years)
      t.overYears = std::move(before->overYears);
    trial_ = std::move(t);
  }
  Draw();
}

// Rebuilds chart, text and buttons from trial_, or empties them without one. Each bar set that is
// filled gets one value per label in the same order, the choices first and "Εκτός" last.
void TryWindow::Draw() {
  QStringList labels;
  QList<qreal> placed, shares;
  if (trial_) {
    const scenario::Trial& t = *trial_;
    const size_t m = t.applicant.choices.size();
    for (size_t j = 0; j < m; ++j) {
      labels << SchoolNo(t.applicant.choices[j]);
      // choiceNo counts from 1 and j from 0: with three choices and a place at the second, the
      // bars are 0, 100, 0 and 0 for "Εκτός".
      placed << (t.single && t.single->outcome.choiceNo == j + 1 ? 100 : 0);
      // A count of years becomes a percentage: 3 of 12 years gives 25. Starting with 100.0 keeps
      // the division out of whole numbers.
      if (t.overYears) shares << 100.0 * t.overYears->through[j] / t.years->Years();
    }
    labels << QStringLiteral("Εκτός");
    placed << (t.single && t.single->outcome.school == 0 ? 100 : 0);
    if (t.overYears) shares << 100.0 * t.overYears->notAdmitted / t.years->Years();
    pane_->setPlainText(Join(scenario::TryLines(t)));
  } else {
    pane_->clear();
  }
  auto* axis = qobject_cast<QBarCategoryAxis*>(chart_->axes(Qt::Horizontal).front());
  axis->clear();
  axis->append(labels);
  single_->remove(0, single_->count());
  overYears_->remove(0, overYears_->count());
  // Without a single placement the values are all zero and stand for nothing, so the set is left
  // empty.
  if (trial_ && trial_->single) single_->append(placed);
  if (!shares.isEmpty()) overYears_->append(shares);
  // A new run is offered only when there are years, their shares are not yet known and no run is
  // under way, which a set dialog_ signals.
  yearsButton_->setEnabled(trial_ && trial_->years && !trial_->overYears && !dialog_);
  exportButton_->setEnabled(trial_.has_value());
  emit Redrawn();
}

void TryWindow::RunYears() {
  if (!trial_ || !trial_->years || dialog_) return;
  // The worker fills this copy, so Place is free to replace trial_ meanwhile. This and the fields
  // below are set before the worker starts, and running_ is not touched here again until
  // YearsDone.
  running_ = *trial_;
  done_ = 0;
  failure_ = nullptr;
  // A stop source cannot be taken back once asked to stop, so each run gets a new one.
  stop_ = std::stop_source();
  const int32_t n = running_.years->Years();
  dialog_ = new QProgressDialog(QStringLiteral("Το μηχανογραφικό σε %1 έτη…").arg(n),
                                QStringLiteral("Ακύρωση"), 0, n, this);
  dialog_->setObjectName("TryProgress");
  dialog_->setWindowTitle(QStringLiteral("Το μηχανογραφικό μου"));
  dialog_->setWindowModality(Qt::NonModal);
  dialog_->setMinimumDuration(0);
  dialog_->show();
  connect(dialog_, &QProgressDialog::canceled, this, &TryWindow::CancelYears);
  tick_->start(50);
  yearsButton_->setEnabled(false);
  const years::Hooks hooks{[this](int32_t done, int32_t) { done_ = done; }, stop_.get_token()};
  watcher_.setFuture(QtConcurrent::run([this, hooks] {
    // An exception is kept in failure_ and the result becomes false, so result() in YearsDone does
    // not throw.
    try {
      return session::Session::TryYears(running_, hooks);
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }));
}

void TryWindow::closeEvent(QCloseEvent* event) {
  // Closing the window asks the worker to stop but does not wait for it; YearsDone still clears up
  // when it ends.
  CancelYears();
  QWidget::closeEvent(event);
}

void TryWindow::CancelYears() {
  stop_.request_stop();
  // Hidden and not deleted: dialog_ stays set until YearsDone, which keeps RunYears from starting
  // again while the worker still uses running_.
  if (dialog_) dialog_->hide();
}

void TryWindow::YearsDone() {
  tick_->stop();
  // Deleted before Draw, which enables the years button only when dialog_ is null.
  delete dialog_;
  // True only if TryYears returned true. The stop flag is tested as well, since the user may
  // cancel just as the run completes; a stopped or outdated result is dropped without a message.
  const bool whole = watcher_.result();
  if (failure_) {
    const QString why = Fault(failure_);
    status_->setText(QStringLiteral("Τα έτη δεν υπολογίστηκαν") +
                     (why.isEmpty() ? "." : ": " + why));
  } else if (whole && !stop_.stop_requested() && trial_ &&
             Same(running_.applicant, trial_->applicant) && running_.years == trial_->years) {
    trial_->overYears = std::move(running_.overYears);
    status_->clear();
  }
  Draw();
}

void TryWindow::ExportCsv() {
  if (!trial_) return;
  const QString dir = FolderDialog::Ask(this, QStringLiteral("Εξαγωγή CSV"), QString(),
                                        FolderDialog::Purpose::Write);
  if (dir.isEmpty()) return;
  const core::Status s = io::WriteSet(dir.toStdString(), scenario::TryFiles(*trial_));
  status_->setText(s.ok() ? QStringLiteral("Γράφτηκαν: try.csv, try-summary.csv")
                          : QString::fromStdString(s.Greek()));
}

QAction* AddTryAction(TForm1& form, QMenu* menu) {
  QAction* action = menu->addAction(QStringLiteral("Το &μηχανογραφικό μου…"));
  action->setObjectName("TryAction");
  action->setShortcut(Qt::Key_F7);
  QObject::connect(action, &QAction::triggered, &form, [&form] {
    // The window is created on first use as a child of the form; later uses find it there by its
    // type, so no second one is made.
    auto* w = form.findChild<TryWindow*>();
    if (!w) w = new TryWindow(form);
    Present(w, &form);
  });
  // Needs a placement or years' results to work from. It runs at each StateChanged and once right
  // away, since no signal has come yet; with the action as context the connection ends when the
  // action is destroyed.
  const auto enable = [&form, action] {
    action->setEnabled(form.Control().Engine().Placed() || form.Session().Years());
  };
  QObject::connect(&form, &TForm1::StateChanged, action, enable);
  enable();
  return action;
}

}  // namespace ui
