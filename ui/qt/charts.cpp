/*
 * Draws the placement as three tabs: bases and tops by place in the sorted list, seats and
 * admitted per school, and students per score band. Show takes the figures, redraws the series
 * only when they differ from those held, then always lets Mark highlight the selected school and
 * student and ShowEmpty settle titles and visibility. The series stay the same objects throughout
 * and only their contents are replaced. Clicks and hovers turn a position on an axis back into an
 * index of the held data, so what is drawn and what is held must match.
 */
#include "ui/qt/charts.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "text/numtext.h"
#include "ui/qt/chartfile.h"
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
  // Whole numbers only, which works because SetRoundTicks gives no step below 1.
  a->setLabelFormat("%d");
  return a;
}

QCategoryAxis* NewCategoryAxis(const QString& title) {
  auto* a = new QCategoryAxis;
  a->setTitleText(title);
  // Labels stand at the end value of their category, not in its middle, because they name the
  // edges between score bands.
  a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  return a;
}

QBarSet* NewSet(const QString& name, QColor color) {
  auto* s = new QBarSet(name);
  s->setColor(color);
  s->setBorderColor(color);
  // Mark highlights through Qt's bar selection, so this red appears only on selected bars.
  s->setSelectedColor(QColor(0xd0, 0x20, 0x20));
  return s;
}

// A series can be attached only to axes of the chart it already belongs to, hence the order.
// Series that share an axis pass it again, and the contains checks keep it from being added twice.
void Attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart->addSeries(series);
  if (!chart->axes(Qt::Horizontal).contains(x)) chart->addAxis(x, Qt::AlignBottom);
  if (!chart->axes(Qt::Vertical).contains(y)) chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
}

// Replaces the values but keeps the set, with its name, colours and legend entry. DrawSeats and
// DrawScores find their sets by position, which this leaves alone.
void Fill(QBarSet* set, const QList<qreal>& values) {
  if (set->count() > 0) set->remove(0, set->count());
  set->append(values);
}

void ClearLabels(QCategoryAxis* axis) {
  // categoriesLabels returns a copy, so removing labels during the loop does not disturb it.
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
}

QScatterSeries* NewMarks(const QString& name, QColor color, QScatterSeries::MarkerShape shape,
                         qreal size) {
  auto* s = new QScatterSeries;
  s->setName(name);
  s->setColor(color);
  s->setBorderColor(color.darker(130));
  s->setMarkerShape(shape);
  s->setMarkerSize(size);
  return s;
}

// Bands as drawn: a last band that holds the highest score alone joins the one below, which
// then holds one score more than the others.
report::ScoreBands Joined(report::ScoreBands h, uint16_t high) {
  // With low 1000, width 50 and 21 bands the last one starts at 1000 + 20 × 50 = 2000. If 2000 is
  // the highest score, that band is added to the one from 1950 and 20 bands remain. A single band
  // has none below it and stays.
  const auto n = h.students.size();
  if (n >= 2 && h.low + static_cast<int>(n - 1) * h.width == high) {
    h.students[n - 2] += h.students[n - 1];
    h.admitted[n - 2] += h.admitted[n - 1];
    h.students.pop_back();
    h.admitted.pop_back();
  }
  return h;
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
      extras_(NewMarks("Επιπλέον λόγω ισοβαθμίας", QColor(0xe0, 0x7b, 0x00),
                       QScatterSeries::MarkerShapeTriangle, 9)),
      chosen_(NewMarks("Επιλεγμένη σχολή", QColor(0xd0, 0x20, 0x20),
                       QScatterSeries::MarkerShapeCircle, 10)),
      scores_(new QStackedBarSeries),
      basesX_(NewValueAxis("Θέση στη λίστα ταξινόμησης")),
      basesY_(NewValueAxis("Βαθμολογία")),
      seatsX_(NewValueAxis("Σχολές, από όσες έχουν τις περισσότερες θέσεις")),
      seatsY_(NewValueAxis("Θέσεις και εισακτέοι")),
      scoresX_(NewCategoryAxis("Βαθμολογία")),
      scoresY_(NewValueAxis("Μαθητές")) {
  setObjectName("ChartsWindow");
  setWindowTitle("Διαγράμματα κατάταξης");
  resize(960, 620);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  tabs_->setObjectName("ChartTabs");

  // Fills views_ and saves_ for the tab. Mark and ShowEmpty read these arrays, so all three tabs
  // must be added before either runs.
  auto add = [&](Tab tab, QChart* chart, const QString& caption, const char* stem) {
    auto* view = new QChartView(chart);
    view->setObjectName(QString("ChartView") + stem);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(520, 300);  // below that the axes' labels no longer fit
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->addWidget(view, 1);
    saves_[tab] = AddSaveActions(view, QString("placesim-") + stem, report);
    box->addWidget(saves_[tab]);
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
    connect(s, &QLineSeries::clicked, this, [this](const QPointF& p) {
      // School k is drawn at x = k + 1, so a click is rounded to the nearest place: x = 3.2 gives
      // index 2. The bounds check covers clicks that round to a place outside the list.
      const auto k = static_cast<long>(qRound(p.x())) - 1;
      if (k >= 0 && k < static_cast<long>(data_.byBase.size()))
        emit SchoolClicked(data_.byBase[static_cast<size_t>(k)].school);
    });
  }
  Attach(bases, chosen_, basesX_, basesY_);
  // The chosen school's point gets no legend entry.
  bases->legend()->markers(chosen_).value(0)->setVisible(false);
  add(Bases, bases, "&Βάσεις", "bases");

  QChart* seats = NewChart("Θέσεις και εισακτέοι ανά σχολή");
  // DrawSeats fills the sets by position: 0 is the seats taken, 1 the free ones stacked on top.
  seats_->append(NewSet("Εισακτέοι στις θέσεις", QColor(0x1d, 0x4e, 0x89)));
  seats_->append(NewSet("Κενές θέσεις", QColor(0xc8, 0xcf, 0xd8)));
  // Full width leaves no gaps between neighbouring schools.
  seats_->setBarWidth(1.0);
  Attach(seats, seats_, seatsX_, seatsY_);
  Attach(seats, extras_, seatsX_, seatsY_);
  // Places in an order, not school numbers: hovering names them. Hidden labels would leave the
  // axis's title no room, so they are drawn in no colour.
  seatsX_->setLabelsBrush(Qt::transparent);
  seatsX_->setGridLineVisible(false);
  connect(seats_, &QStackedBarSeries::hovered, this,
          [this](bool on, int index, QBarSet*) { HoverSeats(on, index); });
  connect(seats_, &QStackedBarSeries::clicked, this, [this](int index, QBarSet*) {
    if (index >= 0 && index < static_cast<int>(bySeats_.size()))
      emit SchoolClicked(data_.bySchool[bySeats_[static_cast<size_t>(index)]].school);
  });
  connect(extras_, &QScatterSeries::hovered, this,
          [this](const QPointF& p, bool on) { HoverSeats(on, qRound(p.x())); });
  add(Seats, seats, "&Θέσεις", "seats");

  QChart* scores = NewChart("Βαθμολογίες όλων των μαθητών");
  // The order matters to DrawScores: set 0 holds those not admitted, set 1 the admitted.
  scores_->append(NewSet("Μη εισακτέοι", QColor(0xc8, 0xcf, 0xd8)));
  scores_->append(NewSet("Εισακτέοι", QColor(0x1d, 0x4e, 0x89)));
  scores_->setBarWidth(0.95);
  Attach(scores, scores_, scoresX_, scoresY_);
  connect(scores_, &QStackedBarSeries::hovered, this,
          [this](bool on, int index, QBarSet*) { HoverScores(on, index); });
  add(Scores, scores, "Βαθ&μολογίες", "scores");

  // A first pass without data gives the axes valid ranges and puts up the empty message until Show
  // brings figures.
  DrawBases();
  DrawSeats();
  DrawScores();
  Mark();
  ShowEmpty();
}

void ChartsWindow::ShowEmpty() {
  // No schools in the data means there is no placement to draw.
  const bool empty = data_.bySchool.empty();
  for (int tab = 0; tab < kTabs; ++tab) {
    QChart* chart = views_[tab]->chart();
    for (QAbstractAxis* axis : chart->axes()) axis->setVisible(!empty);
    chart->legend()->setVisible(!empty);
    saves_[tab]->setEnabled(!empty);
    // The bar's buttons and the view's context menu are separate ways to save, so both are
    // switched off.
    for (QAction* a : views_[tab]->actions()) a->setEnabled(!empty);
    if (empty) chart->setTitle("Δεν υπάρχει κατάταξη αυτού του πληθυσμού· δεν έχει τι να δείξει.");
  }
  // Puts back the two titles that the empty message replaced. The scores title names the marked
  // student and is Mark's to set.
  if (!empty) {
    views_[Bases]->chart()->setTitle("Βάσεις και κορυφές των σχολών, στη σειρά της ταξινόμησης");
    views_[Seats]->chart()->setTitle(
        "Θέσεις και εισακτέοι ανά σχολή, από όσες έχουν τις περισσότερες θέσεις");
  }
}

void ChartsWindow::Show(const report::ChartData& d, uint16_t high, int32_t school, int32_t student,
                        uint16_t score) {
  const report::ScoreBands bands = Joined(d.scores, high);
  // Bands are compared as well because they also depend on high, which is not part of d. A new
  // selection alone leaves the series untouched.
  if (d != data_ || bands != bands_) {
    data_ = d;
    bands_ = bands;
    DrawBases();
    DrawSeats();
    DrawScores();
  }
  school_ = school;
  student_ = student;
  score_ = score;
  // Runs after the drawing, which replaces the bars that a selection refers to, and before
  // ShowEmpty, whose message must win over the scores title set here.
  Mark();
  ShowEmpty();
}

void ChartsWindow::DrawBases() {
  QList<QPointF> bases, tops;
  uint16_t low = UINT16_MAX, high = 0;
  for (size_t k = 0; k < data_.byBase.size(); ++k) {
    const report::SchoolBar& b = data_.byBase[k];
    // The place is skipped, not closed up: x stays k + 1 for the schools after it, so clicks and
    // hovers still find the right one.
    if (b.admitted == 0) continue;  // no base to show
    const auto x = static_cast<qreal>(k + 1);
    bases.append({x, static_cast<qreal>(b.base)});
    tops.append({x, static_cast<qreal>(b.top)});
    low = std::min(low, b.base);
    high = std::max(high, b.top);
  }
  bases_->replace(bases);
  tops_->replace(tops);
  // At least 1, so an empty list still gives an axis with some length.
  SetRoundTicks(basesX_, 0, std::max<int>(1, static_cast<int>(data_.byBase.size())));
  // Without any base, low is still 65535 and high 0, so a fixed range stands in. Otherwise ten
  // points of margin are added: scores from 1050 to 1950 become 1040 to 1960, which is rounded out
  // to 1000 to 2000.
  if (bases.isEmpty())
    SetRoundTicks(basesY_, 1000, 2000);
  else
    SetRoundTicks(basesY_, std::max(0, low - 10), high + 10);
}

// In school order the bars of 300 schools read as a barcode; from the most seats down they show
// how the seats spread, and the tie extras, a few at most, get a marker of their own.
void ChartsWindow::DrawSeats() {
  // bySeats_ maps a bar's place to its index in bySchool. Hovering, clicking and marking all go
  // through it, so it is rebuilt before the bars are.
  bySeats_.resize(data_.bySchool.size());
  for (size_t i = 0; i < bySeats_.size(); ++i) bySeats_[i] = i;
  // The stable sort keeps schools with equal seats in the order of bySchool.
  std::stable_sort(bySeats_.begin(), bySeats_.end(), [this](size_t a, size_t b) {
    return data_.bySchool[a].seats > data_.bySchool[b].seats;
  });
  QList<qreal> filled, free;
  QList<QPointF> extras;
  int high = 0;
  for (size_t k = 0; k < bySeats_.size(); ++k) {
    const report::SchoolBar& b = data_.bySchool[bySeats_[k]];
    // The bar stops at the seats: with 50 seats and 53 admitted, 50 are filled and 0 free, so no
    // negative bar arises. The marker below then stands at 53 if the school has extras.
    const int in = std::min<int32_t>(b.admitted, b.seats);
    filled.append(in);
    free.append(b.seats - in);
    if (b.extras > 0) extras.append({static_cast<qreal>(k), static_cast<qreal>(b.admitted)});
    high = std::max({high, static_cast<int>(b.seats), static_cast<int>(b.admitted)});
  }
  const QList<QBarSet*> sets = seats_->barSets();
  Fill(sets[0], filled);
  Fill(sets[1], free);
  extras_->replace(extras);
  const int n = static_cast<int>(bySeats_.size());
  // Bars are centred on whole numbers and reach half a unit to each side, so 300 schools span -0.5
  // to 299.5.
  seatsX_->setRange(-0.5, std::max(1, n) - 0.5);
  // Five percent of headroom above the highest bar or marker. With nothing to count the top is 10
  // × 1.05 = 10.5, which is rounded out to 12 in steps of 2.
  SetRoundTicks(seatsY_, 0, std::max(10, high) * 1.05);
}

void ChartsWindow::DrawScores() {
  const report::ScoreBands& h = bands_;
  QList<qreal> rest, admitted;
  int high = 0;
  for (size_t i = 0; i < h.students.size(); ++i) {
    // Only the remainder goes into this set, so the two stacked parts add up to the band's
    // students.
    rest.append(h.students[i] - h.admitted[i]);
    admitted.append(h.admitted[i]);
    high = std::max(high, h.students[i]);
  }
  const QList<QBarSet*> sets = scores_->barSets();
  Fill(sets[0], rest);
  Fill(sets[1], admitted);

  const int n = static_cast<int>(h.students.size());
  // The old labels must go first: a category axis refuses a label it already has or an end value
  // that does not increase.
  ClearLabels(scoresX_);
  scoresX_->setStartValue(-0.5);
  // A label at most every fifth band and at least 100 points apart: width 50 gives a step of 250,
  // width 10 a step of 100.
  const int step = std::max(100, h.width * 5);
  // Runs to n inclusive, since n bands have n + 1 edges. Edge i lies at i - 0.5, the left side of
  // bar i: with low 1000 and width 50, the edge 1250 is i = 5 and stands at 4.5.
  for (int i = 0; i <= n; ++i) {
    const int edge = h.low + i * h.width;
    if (edge % step == 0) scoresX_->append(QString::number(edge), i - 0.5);
  }
  scoresX_->setRange(-0.5, std::max(1, n) - 0.5);
  SetRoundTicks(scoresY_, 0, std::max(10, high) * 1.05);
}

// Highlights the selected student's band, and the selected school in both other charts. It is
// called for each Show, so every earlier mark is cleared before a new one is set.
void ChartsWindow::Mark() {
  const report::ScoreBands& h = bands_;
  QChart* chart = views_[Scores]->chart();
  const auto bands = static_cast<int>(h.students.size());
  // No student, no bands or a score below the first band leaves the chart unmarked.
  const bool marked = student_ > 0 && bands > 0 && score_ >= h.low;
  // A highest score whose own band was joined to the one below would land past the end; the
  // minimum puts it in the last bar.
  const int band = marked ? std::min(h.Band(score_), bands - 1) : -1;
  // Both stacked sets are selected, so the whole bar changes colour.
  for (QBarSet* set : scores_->barSets()) {
    set->deselectAllBars();
    if (marked) set->selectBar(band);
  }
  // The selected school: a point on the bases, its bars among the seats.
  QList<QPointF> chosen;
  for (size_t k = 0; k < data_.byBase.size(); ++k)
    if (data_.byBase[k].school == school_ && data_.byBase[k].admitted > 0)
      chosen.append({static_cast<qreal>(k + 1), static_cast<qreal>(data_.byBase[k].base)});
  // A school that admitted nobody has no base, so the list is empty and the old point disappears.
  chosen_->replace(chosen);
  for (QBarSet* set : seats_->barSets()) {
    set->deselectAllBars();
    for (size_t k = 0; k < bySeats_.size(); ++k)
      if (data_.bySchool[bySeats_[k]].school == school_) set->selectBar(static_cast<int>(k));
  }
  QString title = "Βαθμολογίες όλων των μαθητών";
  if (marked)
    title += QString(" · σημειωμένη η ζώνη του μαθητή %1 (Β=%2)")
                 .arg(QString::fromStdString(text::PadNum(student_, 6, true)))
                 .arg(score_);
  // Built anew each time, so the name of a student no longer marked does not linger.
  chart->setTitle(title);
}

void ChartsWindow::HoverBase(const QPointF& point, bool on) {
  const auto k = static_cast<long>(qRound(point.x())) - 1;
  // A position outside the list hides the tip, even when the pointer has just arrived.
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

// Serves the bars and the extras markers alike: a marker's x is the same place in bySeats_ as its
// bar's index.
void ChartsWindow::HoverSeats(bool on, int index) {
  if (index < 0 || index >= static_cast<int>(bySeats_.size())) return Tip(views_[Seats], false, {});
  const report::SchoolBar& b = data_.bySchool[bySeats_[static_cast<size_t>(index)]];
  Tip(views_[Seats], on,
      QString("Σχολή %1\nΘέσεις: %2\nΕισακτέοι: %3\nΕπιπλέον λόγω ισοβαθμίας: %4")
          .arg(SchoolNo(b.school))
          .arg(b.seats)
          .arg(b.admitted)
          .arg(b.extras));
}

void ChartsWindow::HoverScores(bool on, int index) {
  const report::ScoreBands& h = bands_;
  if (index < 0 || index >= static_cast<int>(h.students.size()))
    return Tip(views_[Scores], false, {});
  const auto i = static_cast<size_t>(index);
  const int from = h.low + index * h.width;
  // The last band may hold one score more, the highest joined to it.
  const bool last = i + 1 == h.students.size() && data_.scores.students.size() > h.students.size();
  // Bands exclude the start of the next one: the fourth from 1000 with width 50 reads 1150–1199. A
  // joined last band includes its upper edge and reads 1950–2000.
  const int to = from + h.width - (last ? 0 : 1);
  // With a width of 1 both ends coincide and a single score is shown.
  const QString band = to == from ? QString::number(from) : QString("%1–%2").arg(from).arg(to);
  Tip(views_[Scores], on,
      QString("Βαθμολογίες %1\nΜαθητές: %2\nΕισακτέοι: %3")
          .arg(band)
          .arg(h.students[i])
          .arg(h.admitted[i]));
}

}  // namespace ui
