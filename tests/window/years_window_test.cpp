/*
 * Tests the window that charts many placement years, and the run that computes them behind a
 * progress dialog. Windows are reached in three ways: built directly from results, returned by
 * Await at the end of a YearsRun, or opened through the menu of a whole TForm1. Expected figures
 * come from calling years::Run directly with the same size, number of years and seed, and
 * CheckCharts compares them with what the two charts hold. Tests build their own parent widget or
 * form, so nothing carries over between them. Chart signals are emitted by hand in place of a real
 * mouse.
 */
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QInputDialog>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "find.h"
#include "text/cp1253.h"
#include "ui/qt/form.h"
#include "ui/qt/seedaction.h"
#include "ui/qt/yearswindow.h"

using testing_window::Fits;
using ui::YearsRun;
using ui::YearsWindow;

namespace {

// The form tests set these same two values in the spin boxes, so a run started from the menu can
// be compared with years::Run(kSmall, ...).
constexpr years::Size kSmall{5000, 10};

// Waits for the run's end; the window it showed, or nullptr.
YearsWindow* Await(YearsRun* run) {
  // The spy has to exist before Done is emitted, or the wait would run out; call this before the
  // event loop gets a chance to finish the run.
  QSignalSpy done(run, &YearsRun::Done);
  // qFatal ends the whole test program, so a returned nullptr means that the run ended without a
  // window, not that time ran out.
  if (!done.wait(60000)) qFatal("the years run did not end");
  return done.at(0).at(0).value<YearsWindow*>();
}

// The chart's columns, school by school, hold the summary and the chance of score.
void CheckCharts(const YearsWindow& w, const years::Results& expected, uint16_t score) {
  // Columns go by median, best first, so column k belongs to order[k] and not to school k + 1.
  const std::vector<years::Summary> order = years::ByMedian(years::Summarise(expected));
  const QList<QBoxSet*> boxes = w.Bases()->boxSets();
  QCOMPARE(boxes.size(), static_cast<qsizetype>(order.size()));
  // ChanceOf sorts by chance, not by median, so its counts are first filed under the school
  // number. Numbers start at 1, hence the extra slot.
  std::vector<int32_t> chance(order.size() + 1);
  for (const years::Chance& c : years::ChanceOf(expected, score)) chance[c.school] = c.years;
  QCOMPARE(w.Chances()->count(), static_cast<qsizetype>(order.size()));
  for (size_t k = 0; k < order.size(); ++k) {
    const years::Summary& s = order[k];
    const QBoxSet& b = *boxes[static_cast<qsizetype>(k)];
    QCOMPARE(b.label().toInt(), s.school);
    // The quartile slots of the box carry the 10th and 90th percentiles, not the 25th and 75th.
    QCOMPARE(std::vector<double>({b.at(QBoxSet::LowerExtreme), b.at(QBoxSet::LowerQuartile),
                                  b.at(QBoxSet::Median), b.at(QBoxSet::UpperQuartile),
                                  b.at(QBoxSet::UpperExtreme)}),
             std::vector<double>(
                 {double(s.min), double(s.p10), double(s.median), double(s.p90), double(s.max)}));
    // The bar is a percentage of the years run: 2 years out of 3 give about 66.67.
    QCOMPARE(w.Chances()->at(static_cast<int>(k)),
             100.0 * chance[static_cast<size_t>(s.school)] / expected.Years());
  }
}

}  // namespace

// Qt Test runs the private slots as separate tests. The widgets need the QApplication that
// QTEST_MAIN creates.
class YearsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The bases' chart draws the chosen score across the boxes; the hovered school stands out in
  // both charts, and a click names it.
  void ScoreLineHoverAndClick() {
    QWidget parent;
    const years::Results results = *years::Run(kSmall, 3);
    YearsWindow w(results, 1500, &parent);
    // The line has two points, its ends. One is checked before the score changes and the other
    // after it, and both must sit at the height of the score.
    QCOMPARE(w.ScoreLine()->count(), 2);
    QCOMPARE(w.ScoreLine()->at(0).y(), 1500.0);
    w.ScoreBox()->setValue(1234);
    QCOMPARE(w.ScoreLine()->at(1).y(), 1234.0);
    QBoxPlotSeries* boxes = w.Bases();
    emit boxes->hovered(true, boxes->boxSets()[2]);
    QCOMPARE(w.Chances()->selectedBars(), QList<int>{2});
    // Box 0 is not hovered yet, so its brush serves as the reference for an unmarked box.
    const QBrush plain = boxes->boxSets()[0]->brush();
    QVERIFY(boxes->boxSets()[2]->brush() != plain);
    // The pointer goes from box 2 straight to box 0 with no leaving signal between, so the new
    // hover itself has to restore the old box.
    emit boxes->hovered(true, boxes->boxSets()[0]);
    QCOMPARE(boxes->boxSets()[2]->brush(), plain);
    QSignalSpy clicked(&w, &YearsWindow::SchoolClicked);
    emit boxes->clicked(boxes->boxSets()[1]);
    // value(0) gives an empty value if nothing was emitted, which reads as 0 and matches no
    // school, so a missing signal fails here instead of indexing out of range.
    QCOMPARE(clicked.value(0).value(0).toInt(),
             years::ByMedian(years::Summarise(results))[1].school);
  }

  void WindowsFitTheScreen() {
    QWidget parent;
    YearsWindow w(*years::Run(kSmall, 3), 1500, &parent);
    w.setObjectName("YearsWindow");
    w.show();
    // The window is measured only after it is exposed, when its real size is known. Fits then
    // returns an empty text, or the reason printed on failure.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString why = Fits(&w);
    QVERIFY2(why.isEmpty(), qPrintable(why));
  }

  void RunShowsChartsOfTheSummary() {
    QWidget parent;
    auto* run = new YearsRun(years::Generated(kSmall), 3, 1400, &parent);
    QVERIFY(run->Dialog());
    // The progress dialog counts one step per year.
    QCOMPARE(run->Dialog()->maximum(), 3);
    YearsWindow* w = Await(run);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->windowTitle().startsWith("Πολλά έτη"));
    // The run object is still used after Done, so it must outlive that signal; its dialog may be
    // gone by then or merely hidden.
    QVERIFY(!run->Dialog() || !run->Dialog()->isVisible());
    const years::Results expected = *years::Run(kSmall, 3);
    CheckCharts(*w, expected, 1400);
    QCOMPARE(w->ScoreBox()->value(), 1400);

    w->ScoreBox()->setValue(1100);  // a typed score redraws the chances
    CheckCharts(*w, expected, 1100);
    emit w->Chances()->hovered(true, 0);  // pointing at a column names its school
    const years::Summary first = years::ByMedian(years::Summarise(expected)).front();
    // The part before the first colon is the name, with the number padded to four digits: school 7
    // would read No.0007.
    QCOMPARE(w->findChild<QLabel*>("YearsStatus")->text().section(':', 0, 0),
             QString("ΣΧΟΛΗ No.%1").arg(first.school, 4, 10, QChar('0')));
    const QString line = w->findChild<QLabel*>("YearsStatus")->text();
    // Entry 0 is the heading, so entry 1 is the school with the best median, the same one as
    // column 0.
    const std::string pane = text::ToUtf8(  // the command line's line of the same school
        years::YearsLines(expected, years::ByMedian(years::Summarise(expected)))[1]);
    // Both sides are cut down to the bare figures. The status text loses its name and whatever
    // follows the first dot separator; the pane's line loses everything up to the closing quote
    // and the space after it.
    QCOMPARE(line.section(" · ", 0, 0).section(": ", 1),
             QString::fromStdString(pane.substr(pane.find("\" ") + 2)));
    // Cleared first, so that the text left by the column's hover cannot satisfy the next
    // comparison.
    w->findChild<QLabel*>("YearsStatus")->clear();
    emit w->Bases()->hovered(true, w->Bases()->boxSets().front());  // its box, the same line
    QCOMPARE(w->findChild<QLabel*>("YearsStatus")->text(), line);
    QVERIFY(w->findChild<QPushButton*>("SavePNGButton"));
    QVERIFY(w->findChild<QPushButton*>("ExportCsvButton"));
  }

  // Cancelled at once, the run shows nothing, however far the workers got.
  void CancelShowsNothing() {
    QWidget parent;
    auto* run = new YearsRun(years::Generated(kSmall), 5000, 1500, &parent);
    QVERIFY(run->Dialog()->isVisible());
    // The button is looked up by type alone, which finds the progress dialog's cancel button. The
    // 5000 years keep the run busy until the click.
    QTest::mouseClick(run->Dialog()->findChild<QPushButton*>(), Qt::LeftButton);
    QCOMPARE(Await(run), nullptr);
    QVERIFY(parent.findChildren<YearsWindow*>().isEmpty());
  }

  // A run that fails says so in one warning and shows no window; closing its owner before the
  // end is safe too.
  void FailureWarnsAndShowsNothing() {
    QWidget parent;
    QStringList warned;
    QTimer closer;
    // Nobody is there to dismiss the warning, so a timer looks for an active modal box every 10
    // ms, notes its three texts and closes it. Exactly three strings in the list therefore mean
    // one box.
    connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        warned << box->text() << box->informativeText() << box->detailedText();
        box->close();
      }
    });
    closer.start(10);
    const years::Size none{0, 10};  // refused by the run, on its worker
    QCOMPARE(Await(new YearsRun(years::Generated(none), 3, 1500, &parent)), nullptr);
    QCOMPARE(warned, QStringList({"Τα έτη δεν υπολογίστηκαν.", "Σφάλμα του προγράμματος.",
                                  "years::Run: size or number of years out of range"}));
    QVERIFY(parent.findChildren<YearsWindow*>().isEmpty());

    // Nothing is asserted after this: the check is that destroying the owner straight after the
    // start returns without a crash or a hang.
    auto owner = std::make_unique<QWidget>();
    new YearsRun(years::Generated(none), 3, 1500, owner.get());
    owner.reset();
  }

  // The window being closed mid-run stops the run and waits for it.
  void ClosingTheWindowStopsTheRun() {
    auto parent = std::make_unique<QWidget>();
    new YearsRun(years::Generated(kSmall), 100000, 1500, parent.get());
    // Lets the event loop turn while the run is under way. 100000 years cannot finish in that
    // time, so a run that was not stopped would hold up the reset.
    QTest::qWait(20);
    parent.reset();
  }

  void MenuAsksForYearsAndTakesTheSelectedScore() {
    ui::TForm1 f;
    f.SetValue(ui::Spin::TotStud, 5000);
    f.SetValue(ui::Spin::TotCh, 10);
    f.AutoRunBtnClick();
    auto* action = f.findChild<QAction*>("YearsAction");
    QVERIFY(action);
    QCOMPARE(action->text(), QString("Πολλά έ&τη…"));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F6));
    int asked = 0;
    // Queued before the trigger, because the question blocks inside trigger(); the timer fires in
    // the dialog's own event loop, reads the number offered and answers 2.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      asked = d->intValue();
      d->setIntValue(2);
      d->accept();
    });
    action->trigger();
    QCOMPARE(asked, 100);
    // The action stays disabled while a run is going, so a second one cannot be started beside it.
    QVERIFY(!action->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!f.findChildren<YearsWindow*>().isEmpty(), 60000);
    QVERIFY(action->isEnabled());
    QVERIFY(
        f.findChild<QStatusBar*>("StatusBar")->currentMessage().startsWith("Πολλά έτη: 2 έτη, "));
    const YearsWindow* w = f.findChildren<YearsWindow*>().front();
    const core::Tables& t = f.Control().Engine().Tables();
    // The score offered is that of the student selected in the form, which is why a placement was
    // run first.
    QCOMPARE(w->ScoreBox()->value(), int(t.Stud[f.Value(ui::Spin::SID)].Score));
    CheckCharts(*w, *years::Run(kSmall, 2), t.Stud[f.Value(ui::Spin::SID)].Score);

    // A run cancelled says so in the status bar.
    QTimer::singleShot(0, [] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      d->setIntValue(100000);
      d->accept();
    });
    action->trigger();
    auto* progress = f.findChild<QProgressDialog*>("YearsProgress");
    QVERIFY(progress);
    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    // The first run's window is still a child of the form, so the end of this run is told by the
    // action being enabled again.
    QTRY_VERIFY_WITH_TIMEOUT(action->isEnabled(), 60000);
    QCOMPARE(f.findChild<QStatusBar*>("StatusBar")->currentMessage(),
             "Πολλά έτη: η εκτέλεση ακυρώθηκε.");
  }

  // The item after it sets the seed the next runs start from, as --seed does; a bad answer
  // keeps the seed.
  void SeedItemSetsTheYearsSeed() {
    ui::TForm1 f;
    f.SetValue(ui::Spin::TotStud, 5000);
    f.SetValue(ui::Spin::TotCh, 10);
    f.AutoRunBtnClick();
    auto* item = f.findChild<ui::SeedAction*>("YearsSeed");
    QVERIFY(item);
    QCOMPARE(item->Action()->text(), QString("&Σπόρος ετών: 0…"));
    // The good answer comes first and the bad one second, so the 7 checked below shows both that a
    // seed is taken and that a refused answer leaves it alone. SetAsk stands in for the input
    // dialog.
    for (const char* answer : {"7", "x"}) {
      item->SetAsk([answer](const QString&, const QString&) { return QString(answer); });
      item->Action()->trigger();
    }
    auto* box = f.findChild<QMessageBox*>("SeedErrorBox");
    QVERIFY(box);
    box->done(QMessageBox::Ok);
    QCOMPARE(f.Session().YearsSeed(), 7u);
    QCOMPARE(item->Action()->text(), QString("&Σπόρος ετών: 7…"));
    QCOMPARE(f.findChild<QStatusBar*>("StatusBar")->currentMessage(),
             QString("Σπόρος των επόμενων ετών: 7"));

    QTimer::singleShot(0, [] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      d->setIntValue(2);
      d->accept();
    });
    f.findChild<QAction*>("YearsAction")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!f.findChildren<YearsWindow*>().isEmpty(), 60000);
    const YearsWindow* w = f.findChildren<YearsWindow*>().front();
    QVERIFY(w->windowTitle().endsWith(", σπόρος 7"));
    // The score is taken from the window itself, so this comparison depends on the seed and not on
    // which student is selected.
    CheckCharts(*w, *years::Run(years::Generated(kSmall, 7), 2), uint16_t(w->ScoreBox()->value()));
  }

  // With PLACESIM_SCREENSHOT set: 100 years at the defaults, drawn into that file.
  void Screenshot() {
    const QString path = qEnvironmentVariable("PLACESIM_SCREENSHOT");
    if (path.isEmpty()) QSKIP("PLACESIM_SCREENSHOT not set");
    QWidget parent;
    YearsWindow* w = Await(new YearsRun(years::Generated({100000, 30}), 100, 1600, &parent));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    emit w->Bases()->hovered(true, w->Bases()->boxSets()[40]);  // a school pointed at
    QVERIFY2(w->grab().toImage().save(path), qPrintable(path));
  }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(YearsWindowTest)
#include "years_window_test.moc"
