/*
 * Tests the tie rule and lottery seed set from the form's menu, and the minimum marks on the bases
 * chart. The menu test triggers the form's actions and then reads the outcome from the engine, the
 * action texts and the status bar, so a change must reach all of them. The chart test needs no
 * form: it hands made-up figures to a charts window and inspects the series drawn from them.
 */
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QMessageBox>
#include <QScatterSeries>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

#include "find.h"
#include "ui/qt/charts.h"
#include "ui/qt/form.h"
#include "ui/qt/rulesmenu.h"

namespace {

using testing_window::Find;

// Rules waiting for the next placement; those of the placement already made are read through
// PlacedRules.
const core::Rules& Next(ui::TForm1& f) {
  return f.Control().Engine().PlacementRules();
}

QString Status(ui::TForm1& f) {
  return Find<QStatusBar>(f, "StatusBar")->currentMessage();
}

}  // namespace

class RulesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The tie rule as radio items and the seed in a dialog, for the placements that follow.
  void RulesMenu() {
    ui::TForm1 f;
    auto* all = Find<QAction>(f, "TiesAllAction");
    auto* none = Find<QAction>(f, "TiesNoneAction");
    auto* lottery = Find<QAction>(f, "TiesLotteryAction");
    auto* seed = Find<QAction>(f, "LotterySeedAction");
    QVERIFY(all->isChecked() && !none->isChecked() && !lottery->isChecked());
    QCOMPARE(seed->text(), QString("&Σπόρος κλήρωσης: 0…"));

    none->trigger();
    QVERIFY(none->isChecked() && !all->isChecked());
    QCOMPARE(Next(f).ties, core::TieRule::None);
    QCOMPARE(Status(f),
             QString("Κανόνας ισοβαθμίας για την επόμενη κατάταξη: κανείς, όταν δεν χωρούν όλοι"));
    f.SetValue(ui::Spin::TotStud, 5000);
    f.InitBtnClick();
    f.SortBtnClick();
    f.ExecBtnClick();
    QCOMPARE(f.Control().Engine().PlacedRules().ties, core::TieRule::None);
    lottery->trigger();  // for the next placement; the one made keeps its rules
    QCOMPARE(f.Control().Engine().PlacedRules().ties, core::TieRule::None);
    QCOMPARE(Next(f).ties, core::TieRule::Lottery);

    auto* menu = Find<ui::RulesMenu>(f, "RulesMenu");
    QString asked;
    // Stands in for the dialog: the callable records the text offered and returns the canned
    // reply. It holds its own copy of the reply, since it is stored in the menu beyond this call.
    auto answer = [&](std::optional<QString> a) {
      menu->Seed().SetAsk([&asked, a](const QString&, const QString& now) {
        asked = now;
        return a;
      });
      seed->trigger();
    };
    // The largest 32-bit unsigned number; the spaces around it must not make it invalid.
    answer(QString(" 4294967295 "));
    QCOMPARE(asked, QString("0"));
    QCOMPARE(Next(f).lotterySeed, 4294967295u);
    QCOMPARE(Next(f).ties, core::TieRule::Lottery);
    QCOMPARE(seed->text(), QString("&Σπόρος κλήρωσης: 4294967295…"));
    QCOMPARE(Status(f), QString("Σπόρος κλήρωσης για την επόμενη κατάταξη: 4294967295"));
    // No value means the dialog was cancelled: the seed stays, and the dialog had offered the
    // current one.
    answer(std::nullopt);
    QCOMPARE(asked, QString("4294967295"));
    QCOMPARE(Next(f).lotterySeed, 4294967295u);
    // One past the 32-bit limit, a negative, trailing text and nothing at all.
    for (const char* bad : {"4294967296", "-1", "7x", ""}) {
      answer(QString(bad));
      QCOMPARE(Next(f).lotterySeed, 4294967295u);
      auto* box = Find<QMessageBox>(f, "SeedErrorBox");
      QVERIFY(box->text().startsWith("Ο σπόρος δεν άλλαξε"));
      box->done(QMessageBox::Ok);
      // The old box must be gone, or the next round's Find could meet it instead of the new one.
      QTRY_VERIFY_WITH_TIMEOUT(!f.findChild<QMessageBox*>("SeedErrorBox"), 5000);
    }
  }

  // Each school's minimum, where it has one, marks the bases chart at its place in the list,
  // also where it left the school empty; without minimums the marks' legend entry is hidden.
  void ChartsMarkTheMinimums() {
    ui::ChartsWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    report::ChartData d;
    d.bySchool = {
        {1, 2, 2, 0, 1480, 1500, 1450}, {2, 1, 1, 0, 1400, 1400, 0}, {3, 2, 0, 0, 0, 0, 1350}};
    d.byBase = {d.bySchool[0], d.bySchool[1], d.bySchool[2]};
    d.scores = {1300, 100, {1, 4, 1}, {0, 4, 1}};
    w.Show(d, 1500, 0, 0, 0);
    QChart* chart = w.View(ui::ChartsWindow::Bases)->chart();
    QScatterSeries* marks = nullptr;
    for (QAbstractSeries* s : chart->series())
      if (s->name() == "Ελάχιστη βάση") marks = qobject_cast<QScatterSeries*>(s);
    QVERIFY(marks);
    // School 2 has minimum 0, so x = 2 gets no mark and school 3 keeps its place.
    QCOMPARE(marks->points(), (QList<QPointF>{{1, 1450}, {3, 1350}}));
    // Markers show once the legend is laid out, which the event loop does.
    auto shown = [&](QAbstractSeries* s) {
      return chart->legend()->markers(s).value(0)->isVisible();
    };
    QAbstractSeries* bases = chart->series()[0];
    QTRY_VERIFY_WITH_TIMEOUT(shown(marks) && shown(bases), 5000);
    emit marks->hovered(QPointF(3, 1350), true);
    QVERIFY(QToolTip::text().endsWith("\nΕλάχιστη βάση: 1350"));

    // byBase holds copies, so both lists need clearing.
    for (report::SchoolBar* b : {&d.bySchool[0], &d.byBase[0], &d.bySchool[2], &d.byBase[2]})
      b->minimum = 0;
    w.Show(d, 1500, 0, 0, 0);
    // The same series is emptied, not replaced, so the pointer found earlier still serves.
    QCOMPARE(marks->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!shown(marks) && shown(bases), 5000);
  }
};

QTEST_MAIN(RulesWindowTest)
#include "rules_window_test.moc"
