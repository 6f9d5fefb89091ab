#include "ui/qt/charts.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "text/numtext.h"
#include "ui/qt/qtext.h"

namespace ui {
namespace {

QChart* NewChart(const QString& title) {
  auto* c = new QChart;
  c->setTitle(title);
  c->legend()->setAlignment(Qt::AlignBottom);
  c->setAnimationOptions(QChart::NoAnimation);
  return c;
}

QValueAxis* NewValueAxis(const QString& title) {
  auto* a = new QValueAxis;
  a->setTitleText(title);
  a->setLabelFormat("%d");
  return a;
}

QCategoryAxis* NewCategoryAxis(const QString& title) {
  auto* a = new QCategoryAxis;
  a->setTitleText(title);
  a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  return a;
}

QBarSet* NewSet(const QString& name, QColor color) {
  auto* s = new QBarSet(name);
  s->setColor(color);
  s->setBorderColor(color);
  s->setSelectedColor(QColor(0xd0, 0x20, 0x20));
  return s;
}

void Attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart->addSeries(series);
  if (!chart->axes(Qt::Horizontal).contains(x)) chart->addAxis(x, Qt::AlignBottom);
  if (!chart->axes(Qt::Vertical).contains(y)) chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
}

void Fill(QBarSet* set, const QList<qreal>& values) {
  if (set->count() > 0) set->remove(0, set->count());
  set->append(values);
}

void ClearLabels(QCategoryAxis* axis) {
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
}

void Tip(QChartView* view, bool on, const QString& text) {
  if (on)
    QToolTip::showText(QCursor::pos(), text, view);
  else
    QToolTip::hideText();
}

}  // namespace

ChartsWindow::ChartsWindow(QWidget* parent, SaveReport report)
    : QWidget(parent, Qt::Window),
      tabs_(new QTabWidget(this)),
      bases_(new QLineSeries),
      tops_(new QLineSeries),
      seats_(new QStackedBarSeries),
      scores_(new QStackedBarSeries),
      basesX_(NewValueAxis("Θέση στη λίστα ταξινόμησης")),
      basesY_(NewValueAxis("Βαθμολογία")),
      seatsX_(NewCategoryAxis("Σχολή")),
      seatsY_(NewValueAxis("Θέσεις και εισακτέοι")),
      scoresX_(NewCategoryAxis("Βαθμολογία")),
      scoresY_(NewValueAxis("Μαθητές")) {
  setObjectName("ChartsWindow");
  setWindowTitle("Διαγράμματα κατάταξης");
  resize(960, 620);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  tabs_->setObjectName("ChartTabs");

  auto add = [&](Tab tab, QChart* chart, const QString& caption, const char* stem) {
    auto* view = new QChartView(chart);
    view->setObjectName(QString("ChartView") + stem);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(520, 300);  // below that the axes' labels no longer fit
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->addWidget(view, 1);
    box->addWidget(AddSaveActions(view, QString("placesim-") + stem, report));
    tabs_->addTab(page, caption);
    views_[tab] = view;
  };

  QChart* bases = NewChart("Βάσεις και κορυφές των σχολών, στη σειρά της ταξινόμησης");
  bases_->setName("Βάση (χαμηλότερη βαθμολογία εισακτέου)");
  tops_->setName("Κορυφή (υψηλότερη βαθμολογία εισακτέου)");
  for (QLineSeries* s : {bases_, tops_}) {
    s->setPointsVisible(true);
    s->setMarkerSize(4);
    Attach(bases, s, basesX_, basesY_);
    connect(s, &QLineSeries::hovered, this, &ChartsWindow::HoverBase);
  }
  add(Bases, bases, "&Βάσεις", "bases");

  QChart* seats = NewChart("Θέσεις και εισακτέοι ανά σχολή");
  seats_->append(NewSet("Εισακτέοι στις θέσεις", QColor(0x1d, 0x4e, 0x89)));
  seats_->append(NewSet("Κενές θέσεις", QColor(0xc8, 0xcf, 0xd8)));
  seats_->append(NewSet("Επιπλέον λόγω ισοβαθμίας", QColor(0xe0, 0x7b, 0x00)));
  seats_->setBarWidth(0.9);
  Attach(seats, seats_, seatsX_, seatsY_);
  connect(seats_, &QStackedBarSeries::hovered, this,
          [this](bool on, int index, QBarSet*) { HoverSeats(on, index); });
  add(Seats, seats, "&Θέσεις", "seats");

  QChart* scores = NewChart("Βαθμολογίες όλων των μαθητών");
  scores_->append(NewSet("Μη εισακτέοι", QColor(0xc8, 0xcf, 0xd8)));
  scores_->append(NewSet("Εισακτέοι", QColor(0x1d, 0x4e, 0x89)));
  scores_->setBarWidth(0.95);
  Attach(scores, scores_, scoresX_, scoresY_);
  connect(scores_, &QStackedBarSeries::hovered, this,
          [this](bool on, int index, QBarSet*) { HoverScores(on, index); });
  add(Scores, scores, "Βαθ&μολογίες", "scores");

  basesX_->setTickCount(7);
  DrawBases();
  DrawSeats();
  DrawScores();
  Mark();
}

void ChartsWindow::Show(const report::ChartData& d, int32_t student, uint16_t score) {
  if (d != data_) {
    data_ = d;
    DrawBases();
    DrawSeats();
    DrawScores();
  }
  student_ = student;
  score_ = score;
  Mark();
}

void ChartsWindow::DrawBases() {
  QList<QPointF> bases, tops;
  uint16_t low = UINT16_MAX, high = 0;
  for (size_t k = 0; k < data_.byBase.size(); ++k) {
    const report::SchoolBar& b = data_.byBase[k];
    if (b.admitted == 0) continue;  // no base to show
    const auto x = static_cast<qreal>(k + 1);
    bases.append({x, static_cast<qreal>(b.base)});
    tops.append({x, static_cast<qreal>(b.top)});
    low = std::min(low, b.base);
    high = std::max(high, b.top);
  }
  bases_->replace(bases);
  tops_->replace(tops);
  const int n = std::max<int>(1, static_cast<int>(data_.byBase.size()));
  basesX_->setRange(0, n);
  if (bases.isEmpty()) {
    basesY_->setRange(1000, 2000);
  } else {
    basesY_->setRange(std::max(0, low - 20), high + 20);
    basesY_->applyNiceNumbers();
  }
}

void ChartsWindow::DrawSeats() {
  QList<qreal> filled, free, extras;
  int high = 0;
  for (const report::SchoolBar& b : data_.bySchool) {
    const int in = std::min(b.admitted, b.seats);
    filled.append(in);
    free.append(b.seats - in);
    extras.append(b.extras);
    high = std::max({high, static_cast<int>(b.seats), static_cast<int>(b.admitted)});
  }
  const QList<QBarSet*> sets = seats_->barSets();
  Fill(sets[0], filled);
  Fill(sets[1], free);
  Fill(sets[2], extras);

  const int n = static_cast<int>(data_.bySchool.size());
  ClearLabels(seatsX_);
  seatsX_->setStartValue(-0.5);
  for (int c = 25; c <= n; c += 25) seatsX_->append(SchoolNo(c), c - 1);
  seatsX_->setRange(-0.5, std::max(1, n) - 0.5);
  seatsY_->setRange(0, std::max(10, high));
  seatsY_->applyNiceNumbers();
}

void ChartsWindow::DrawScores() {
  const report::ScoreBands& h = data_.scores;
  QList<qreal> rest, admitted;
  int high = 0;
  for (size_t i = 0; i < h.students.size(); ++i) {
    rest.append(h.students[i] - h.admitted[i]);
    admitted.append(h.admitted[i]);
    high = std::max(high, h.students[i]);
  }
  const QList<QBarSet*> sets = scores_->barSets();
  Fill(sets[0], rest);
  Fill(sets[1], admitted);

  const int n = static_cast<int>(h.students.size());
  ClearLabels(scoresX_);
  scoresX_->setStartValue(-0.5);
  const int step = std::max(100, h.width * 5);
  for (int i = 0; i <= n; ++i) {
    const int edge = h.low + i * h.width;
    if (edge % step == 0) scoresX_->append(QString::number(edge), i - 0.5);
  }
  scoresX_->setRange(-0.5, std::max(1, n) - 0.5);
  scoresY_->setRange(0, std::max(10, high));
  scoresY_->applyNiceNumbers();
}

void ChartsWindow::Mark() {
  const report::ScoreBands& h = data_.scores;
  QChart* chart = views_[Scores]->chart();
  const bool marked = student_ > 0 && !h.students.empty() && score_ >= h.low &&
                      h.Band(score_) < static_cast<int>(h.students.size());
  for (QBarSet* set : scores_->barSets()) {
    set->deselectAllBars();
    if (marked) set->selectBar(h.Band(score_));
  }
  QString title = "Βαθμολογίες όλων των μαθητών";
  if (marked)
    title += QString(" · σημειωμένη η ζώνη του μαθητή %1 (Β=%2)")
                 .arg(QString::fromStdString(text::PadNum(student_, 6, true)))
                 .arg(score_);
  chart->setTitle(title);
}

void ChartsWindow::HoverBase(const QPointF& point, bool on) {
  const auto k = static_cast<long>(qRound(point.x())) - 1;
  if (k < 0 || k >= static_cast<long>(data_.byBase.size())) return Tip(views_[Bases], false, {});
  const report::SchoolBar& b = data_.byBase[static_cast<size_t>(k)];
  Tip(views_[Bases], on,
      QString("Σχολή %1, %2η στη λίστα\nΒάση: %3\nΚορυφή: %4\nΕισακτέοι: %5 σε %6 θέσεις")
          .arg(SchoolNo(b.school))
          .arg(k + 1)
          .arg(b.base)
          .arg(b.top)
          .arg(b.admitted)
          .arg(b.seats));
}

void ChartsWindow::HoverSeats(bool on, int index) {
  if (index < 0 || index >= static_cast<int>(data_.bySchool.size()))
    return Tip(views_[Seats], false, {});
  const report::SchoolBar& b = data_.bySchool[static_cast<size_t>(index)];
  Tip(views_[Seats], on,
      QString("Σχολή %1\nΘέσεις: %2\nΕισακτέοι: %3\nΕπιπλέον λόγω ισοβαθμίας: %4")
          .arg(SchoolNo(b.school))
          .arg(b.seats)
          .arg(b.admitted)
          .arg(b.extras));
}

void ChartsWindow::HoverScores(bool on, int index) {
  const report::ScoreBands& h = data_.scores;
  if (index < 0 || index >= static_cast<int>(h.students.size()))
    return Tip(views_[Scores], false, {});
  const auto i = static_cast<size_t>(index);
  const int from = h.low + index * h.width;
  const QString band =
      h.width == 1 ? QString::number(from) : QString("%1–%2").arg(from).arg(from + h.width - 1);
  Tip(views_[Scores], on,
      QString("Βαθμολογίες %1\nΜαθητές: %2\nΕισακτέοι: %3")
          .arg(band)
          .arg(h.students[i])
          .arg(h.admitted[i]));
}

}  // namespace ui
