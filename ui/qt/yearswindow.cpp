/*
 * Turns the figures of many years into two charts with matching columns and starts the runs that
 * produce them. The menu action builds a YearsRun, which computes on a pool thread while a timer
 * shows its progress; its finished slot, on the GUI thread, opens the YearsWindow, emits Done and
 * schedules its own deletion. In the window order_ fixes the columns and column_ leads from a
 * school number back to its column, so boxes, bars and chance figures share one index. The
 * constructor fills the charts first, since ShowChance only replaces what is there.
 */
#include "ui/qt/yearswindow.h"

#include <QAbstractAxis>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent>

#include "core/engine.h"
#include "ui/qt/chartfile.h"
#include "ui/qt/folderdialog.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"
#include "ui/qt/seedaction.h"
#include "years/export.h"

namespace ui {
namespace {

constexpr int kDefaultYears = 100;

// The chart must have its axes before it comes here, because the least height is worked out from
// the titles of its vertical axes. With a line of 16 pixels and a title of 120 the candidates are
// 150, 176 and 216, and 216 wins.
QChartView* NewView(QChart* chart) {
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  // Room for the axis titles and three ticks, which grows with the font; a value axis's title
  // runs along the plot, which is about six lines shorter than the view.
  const int line = view->fontMetrics().height();
  int title = 0;
  for (const QAbstractAxis* axis : chart->axes(Qt::Vertical))
    title = std::max(title, QFontMetrics(axis->titleFont()).horizontalAdvance(axis->titleText()));
  view->setMinimumSize(480, std::max({150, 11 * line, title + 6 * line}));
  return view;
}

// Three hundred numbers do not fit under the columns; pointing at one names it below the charts.
QBarCategoryAxis* SchoolAxis(const std::vector<years::Summary>& order) {
  QStringList labels;
  for (const years::Summary& s : order) labels << SchoolNo(s.school);
  auto* axis = new QBarCategoryAxis;
  axis->append(labels);
  // Hidden labels would leave the axis's title no room: they are drawn in no colour, and at a
  // pixel's height, so that they leave the plot its room too; the title stays bold, as the theme
  // draws axis titles.
  axis->setLabelsBrush(Qt::transparent);
  QFont title = axis->labelsFont();
  title.setBold(true);
  QFont tiny = title;
  tiny.setPixelSize(1);
  axis->setLabelsFont(tiny);
  axis->setTitleFont(title);
  axis->setGridLineVisible(false);
  axis->setTitleText(QStringLiteral("Σχολές, από τη μεγαλύτερη διάμεση βάση"));
  return axis;
}

}  // namespace

// Members are initialised in their declared order, so results_ has taken over the figures before
// order_, column_ and chanceYears_ are computed or sized from it; the parameter is already moved
// from by then.
YearsWindow::YearsWindow(years::Results results, uint16_t score, QWidget* parent)
    : QWidget(parent, Qt::Window),
      results_(std::move(results)),
      order_(years::ByMedian(years::Summarise(results_))),
      column_(static_cast<size_t>(results_.Schools())),
      chanceYears_(order_.size()),
      bases_(new QBoxPlotSeries),
      chanceChart_(new QChart),
      chances_(new QBarSet(QStringLiteral("Πιθανότητα"))),
      scoreLine_(new QLineSeries),
      score_(new QSpinBox),
      status_(new QLabel(QStringLiteral("Δείξτε μια στήλη για τα στοιχεία της σχολής."))) {
  setObjectName("YearsWindow");
  status_->setObjectName("YearsStatus");
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long line is cut
  setAttribute(Qt::WA_DeleteOnClose);
  AddClose(this);
  setWindowTitle(QStringLiteral("Πολλά έτη: ") + Text(years::PopulationText(results_)));

  uint16_t low = UINT16_MAX, high = 0;
  for (size_t k = 0; k < order_.size(); ++k) {
    const years::Summary& s = order_[k];
    // Turns the order round: if school 7 comes first, order_[0].school is 7 and column_[6] becomes
    // 0. School numbers start at 1, hence the subtraction.
    column_[static_cast<size_t>(s.school - 1)] = static_cast<int32_t>(k);
    // Qt draws the second and fourth values as the edges of the box, so the box spans p10 to p90
    // here, not the quartiles.
    bases_->append(new QBoxSet(s.min, s.p10, s.median, s.p90, s.max, SchoolNo(s.school)));
    low = std::min(low, s.min);
    high = std::max(high, s.max);
  }
  bases_->setBoxWidth(0.8);
  bases_->setPen(QPen(QColor(40, 40, 40), 0.5));  // thin, or 300 boxes merge into one block
  auto* baseChart = new QChart;
  baseChart->addSeries(bases_);
  baseChart->setTitle(
      QStringLiteral("Βάση ανά σχολή: ελάχιστη, 10%, διάμεση, 90%, μέγιστη (κατά διάμεση βάση)"));
  QBarCategoryAxis* baseSchools = SchoolAxis(order_);
  auto* baseAxis = new QValueAxis;
  baseAxis->setLabelFormat("%d");
  baseAxis->setTitleText(QStringLiteral("Βάση"));
  baseChart->addAxis(baseSchools, Qt::AlignBottom);
  baseChart->addAxis(baseAxis, Qt::AlignLeft);
  bases_->attachAxis(baseSchools);
  bases_->attachAxis(baseAxis);
  // The chosen score across the boxes: where it stands against every school's bases.
  scoreLine_->setPen(QPen(QColor(0xd0, 0x20, 0x20), 1.5, Qt::DashLine));
  baseChart->addSeries(scoreLine_);
  scoreLine_->attachAxis(baseSchools);
  scoreLine_->attachAxis(baseAxis);
  low_ = low;
  high_ = high;
  baseAxis_ = baseAxis;

  // Every column gets a bar of zero height now, since replace() in ShowChance changes an existing
  // bar and adds none.
  for (size_t k = 0; k < order_.size(); ++k) *chances_ << 0;
  auto* chanceSeries = new QBarSeries;
  chanceSeries->append(chances_);
  chanceSeries->setBarWidth(0.8);
  chanceChart_->addSeries(chanceSeries);
  QBarCategoryAxis* chanceSchools = SchoolAxis(order_);
  auto* percent = new QValueAxis;
  SetRoundTicks(percent, 0, 100, 2);  // three ticks, legible in a short pane
  percent->setLabelFormat("%d%%");
  percent->setTitleText(QStringLiteral("Πιθανότητα"));
  chanceChart_->addAxis(chanceSchools, Qt::AlignBottom);
  chanceChart_->addAxis(percent, Qt::AlignLeft);
  chanceSeries->attachAxis(chanceSchools);
  chanceSeries->attachAxis(percent);

  QChartView* baseView = NewView(baseChart);
  QChartView* chanceView = NewView(chanceChart_);
  // Equal heights keep the box plot's ticks legible beside the taller title of the chance.
  const int least = std::max(baseView->minimumHeight(), chanceView->minimumHeight());
  baseView->setMinimumHeight(least);
  chanceView->setMinimumHeight(least);
  baseView->setObjectName("BasesView");
  chanceView->setObjectName("ChanceView");
  auto report = [this](const QString& line) { status_->setText(line); };
  // Only entering a box updates the line, so the last school pointed at stays shown when the
  // pointer leaves. indexOf gives -1 for a set it does not find, which ShowSchool turns away.
  connect(bases_, &QBoxPlotSeries::hovered, this, [this](bool on, QBoxSet* set) {
    if (on) ShowSchool(static_cast<int>(bases_->boxSets().indexOf(set)));
  });
  connect(chances_, &QBarSet::hovered, this, [this](bool on, int k) {
    if (on) ShowSchool(k);
  });
  connect(bases_, &QBoxPlotSeries::clicked, this, [this](QBoxSet* set) {
    const auto k = bases_->boxSets().indexOf(set);
    if (k >= 0) emit SchoolClicked(order_[static_cast<size_t>(k)].school);
  });
  connect(chances_, &QBarSet::clicked, this, [this](int k) {
    if (k >= 0 && k < static_cast<int>(order_.size()))
      emit SchoolClicked(order_[static_cast<size_t>(k)].school);
  });
  chances_->setSelectedColor(QColor(0xd0, 0x20, 0x20));

  score_->setObjectName("ScoreBox");
  const years::ScoreRange scores = years::ScoresOf(results_.From());
  // The range goes first: a new spin box ends at 99 and would cut a larger score down to that.
  score_->setRange(scores.lo, scores.hi);
  score_->setValue(score);
  auto* exportCsv = new QPushButton(QStringLiteral("Εξαγωγή CSV…"));
  exportCsv->setObjectName("ExportCsvButton");
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Βαθμολογία:")));
  top->addWidget(score_);
  top->addStretch();
  top->addWidget(exportCsv);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  // The user shares the height between the charts; a short screen gets both, smaller.
  auto* charts = new QSplitter(Qt::Vertical);
  charts->setObjectName("YearsSplitter");
  charts->setChildrenCollapsible(false);
  charts->addWidget(WithButtons(baseView, QStringLiteral("bases"), report));
  charts->addWidget(WithButtons(chanceView, QStringLiteral("chance"), report));
  charts->setStretchFactor(0, 1);
  charts->setStretchFactor(1, 1);
  outer->addWidget(charts, 1);
  outer->addWidget(status_);

  connect(score_, &QSpinBox::valueChanged, this, &YearsWindow::ShowChance);
  connect(exportCsv, &QPushButton::clicked, this, &YearsWindow::ExportCsv);
  ShowChance(score);
  resize(1200, 860);
  FitOnScreen(this, parent);
}

void YearsWindow::ShowChance(int score) {
  const auto s = static_cast<uint16_t>(score);
  for (const years::Chance& c : years::ChanceOf(results_, s)) {
    const int32_t k = column_[static_cast<size_t>(c.school - 1)];
    // The count of years is kept beside the bar, for ShowSchool to work out its percentage from.
    // For the bar, 37 of 50 years gives 100.0 * 37 / 50 = 74.
    chanceYears_[static_cast<size_t>(k)] = c.years;
    chances_->replace(k, 100.0 * c.years / results_.Years());
  }
  QString title =
      QStringLiteral(
          "Πιθανότητα εισαγωγής της βαθμολογίας %1 ως πρώτης επιλογής (κατά διάμεση βάση)")
          .arg(score);
  if (std::all_of(chanceYears_.begin(), chanceYears_.end(), [](int32_t y) { return y == 0; }))
    title += QStringLiteral(" · σε καμία σχολή, σε κανένα έτος");
  chanceChart_->setTitle(title);
  const auto n = static_cast<qreal>(order_.size());
  // Column k is centred on k and reaches half a unit to each side, so the line from -0.5 to n -
  // 0.5 crosses the whole plot: with 300 schools, to 299.5.
  scoreLine_->replace({{-0.5, static_cast<qreal>(score)}, {n - 0.5, static_cast<qreal>(score)}});
  scoreLine_->setName(QStringLiteral("Βαθμολογία %1").arg(score));
  // low_ and high_ stay those of the boxes, so the axis stretches for a score outside them and
  // shrinks again afterwards: boxes from 4000 to 18000 and a score of 19000 ask for 4000 to 19000.
  SetRoundTicks(baseAxis_, std::min<int>(low_, score), std::max<int>(high_, score));
}

// The school's line in the command line's panes, after its name.
void YearsWindow::ShowSchool(int k) {
  if (k < 0 || k >= static_cast<int>(order_.size())) return;
  const auto column = static_cast<size_t>(k);
  const years::Summary& s = order_[column];
  // The hovered school stands out in both charts.
  const QList<QBoxSet*> boxes = bases_->boxSets();
  // The old mark comes off before the new brush is read; otherwise pointing twice at one school
  // would save the red brush as its normal one.
  if (marked_ >= 0 && marked_ < boxes.size()) boxes[marked_]->setBrush(unmarked_);
  unmarked_ = boxes[k]->brush();
  boxes[k]->setBrush(QColor(0xd0, 0x20, 0x20));
  marked_ = k;
  chances_->deselectAllBars();
  chances_->selectBar(k);
  status_->setText(QStringLiteral("%1: %2 · %3: %4%")
                       .arg(Text(results_.Name(s.school)), Text(years::SummaryText(s)),
                            QString::number(score_->value()),
                            Text(years::Percent(chanceYears_[column], results_.Years()))));
}

void YearsWindow::ExportCsv() {
  const QString dir = FolderDialog::Ask(this, QStringLiteral("Εξαγωγή CSV"), QString(),
                                        FolderDialog::Purpose::Write);
  if (dir.isEmpty()) return;
  const core::Status s = years::Export(results_, dir.toStdString());
  if (!s.ok()) {
    const QString text = QString::fromStdString(s.Greek());
    QMessageBox::warning(this, QStringLiteral("Εξαγωγή CSV"), text);
    status_->setText(text);
    return;
  }
  status_->setText(QStringLiteral("Γράφτηκαν: years.csv, years-summary.csv"));
}

YearsRun::YearsRun(years::Source source, int32_t n, uint16_t score, QWidget* parent)
    : QObject(parent),
      n_(n),
      score_(score),
      dialog_(new QProgressDialog(QStringLiteral("Πολλά έτη: %1 έτη…").arg(n),
                                  QStringLiteral("Ακύρωση"), 0, n, parent)),
      timer_(new QTimer(this)) {
  dialog_->setObjectName("YearsProgress");
  dialog_->setWindowTitle(QStringLiteral("Πολλά έτη"));
  // The rest of the program stays usable during the run, and a minimum duration of zero shows the
  // dialog at once instead of after Qt's usual wait.
  dialog_->setWindowModality(Qt::NonModal);
  dialog_->setMinimumDuration(0);
  dialog_->show();
  connect(dialog_, &QProgressDialog::canceled, this, &YearsRun::Cancel);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The dialog resets and hides itself on reaching its maximum, so the value stops at n_ - 1
    // until Finished: 100 of 100 years shows as 99.
    if (!cancelled_ && dialog_) dialog_->setValue(std::min(done_.load(), n_ - 1));
  });
  connect(&watcher_, &QFutureWatcherBase::finished, this, &YearsRun::Finished);
  timer_->start(50);
  // The worker only stores the count; the timer reads it every 50 ms on the GUI thread, where
  // widgets must be touched. The hooks hold this, so the object has to outlive the run.
  const years::Hooks hooks{[this](int32_t done, int32_t) { done_ = done; }, stop_.get_token()};
  // The failure is kept apart: one thrown through the future would reach the slot wrapped.
  watcher_.setFuture(QtConcurrent::run([this, source, n, hooks]() -> std::optional<years::Results> {
    try {
      return years::Run(source, n, hooks);
    } catch (...) {
      failure_ = std::current_exception();
      return std::nullopt;
    }
  }));
}

YearsRun::~YearsRun() {
  // The worker writes done_ and failure_ in this object, so it must have ended before the members
  // go; the stop is asked for first, or the wait could last the whole run. The dialog may be gone
  // already, and deleting null does nothing.
  stop_.request_stop();
  watcher_.waitForFinished();
  delete dialog_;
}

QProgressDialog* YearsRun::Dialog() const {
  return dialog_.data();
}

void YearsRun::Cancel() {
  // This only asks: the worker ends in its own time and Finished still follows. The flag also
  // discards results that were complete before the stop was noticed. It needs no atomic, being
  // used on the GUI thread alone.
  cancelled_ = true;
  stop_.request_stop();
  if (dialog_) dialog_->hide();
}

void YearsRun::Finished() {
  timer_->stop();
  if (dialog_) dialog_->hide();
  auto* owner = qobject_cast<QWidget*>(parent());
  YearsWindow* shown = nullptr;
  try {
    // Rethrowing here sends a failure of the worker and one from building the window through the
    // same handler. An empty result, like a cancelled run, leaves shown null.
    if (failure_) std::rethrow_exception(failure_);
    std::optional<years::Results> results = watcher_.result();
    if (!cancelled_ && results) {
      shown = new YearsWindow(std::move(*results), score_, owner);
      shown->show();
    }
  } catch (...) {
    // The user reads what it means; a fault of the program keeps its own words for a report.
    const std::exception_ptr failure = std::current_exception();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Πολλά έτη"),
                    QStringLiteral("Τα έτη δεν υπολογίστηκαν."), QMessageBox::Ok, owner);
    box.setObjectName("YearsFailedBox");
    const QString why = Fault(failure);
    box.setInformativeText(why.isEmpty() ? QStringLiteral("Σφάλμα του προγράμματος.") : why);
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      if (why.isEmpty()) box.setDetailedText(QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
    box.exec();
  }
  // Emitted on success, cancel and failure alike, after any warning is closed. The run goes by
  // deleteLater rather than delete, since this slot runs from a signal of the member watcher_, and
  // receivers of Done may still ask the run whether it was cancelled.
  emit Done(shown);
  deleteLater();
}

QAction* AddYearsAction(TForm1& form, QMenu* menu,
                        std::function<void(const years::Results&)> done) {
  menu->addSeparator();
  QAction* action = menu->addAction(QStringLiteral("Πολλά έ&τη…"));
  action->setObjectName("YearsAction");
  action->setShortcut(Qt::Key_F6);
  QObject::connect(action, &QAction::triggered, &form, [&form, action, done] {
    bool ok = false;
    const int n =
        QInputDialog::getInt(&form, QStringLiteral("Πολλά έτη"), QStringLiteral("Αριθμός ετών:"),
                             kDefaultYears, 1, years::MaxYears, 1, &ok);
    if (!ok) return;
    form.CommitBoxes();
    action->setEnabled(false);  // one run at a time
    QElapsedTimer clock;
    clock.start();
    // The form is the parent, so a run still going when the form is destroyed gets stopped and
    // waited for.
    auto* run = new YearsRun(form.Session().YearsSource(), n, SelectedScore(form), &form);
    // The run has started already, yet Done cannot be missed: Finished arrives through the event
    // loop, which runs again only after this handler returns.
    QObject::connect(
        run, &YearsRun::Done, action, [&form, action, n, clock, run, done](YearsWindow* shown) {
          action->setEnabled(true);
          if (shown) {
            form.ShowStatus(
                QStringLiteral("Πολλά έτη: %1 έτη, %2 msec.").arg(n).arg(clock.elapsed()));
            QObject::connect(shown, &YearsWindow::SchoolClicked, &form, &TForm1::SelectSchool);
            form.Session().KeepYears(shown->Results());  // for the questions asked of them later
            // The callback is optional, and calling an empty std::function would throw. The
            // figures it gets belong to the window and go when that closes.
            if (done) done(shown->Results());
            emit form.StateChanged();
          } else if (run->Cancelled()) {
            form.ShowStatus(QStringLiteral("Πολλά έτη: η εκτέλεση ακυρώθηκε."));
          }
        });
  });
  auto* seed = new SeedAction(
      form, menu,
      {QStringLiteral("&Σπόρος ετών: "), QStringLiteral("Σπόρος των ετών, 0 έως 4294967295:"),
       QStringLiteral("Σπόρος των επόμενων ετών: ")},
      [&form] { return form.Session().YearsSeed(); },
      [&form](uint32_t s) { form.Session().SetYearsSeed(s); },
      [&form](const QString& line) { form.ShowStatus(line); });
  seed->setObjectName("YearsSeed");
  seed->Action()->setObjectName("YearsSeedAction");
  return action;
}

}  // namespace ui
