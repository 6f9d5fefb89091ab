#include <QAction>
#include <QBarSet>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

#include "bars.h"
#include "cli/app.h"
#include "clipane.h"
#include "find.h"
#include "ui/qt/comparewindow.h"
#include "ui/qt/form.h"
#include "ui/qt/trywindow.h"

namespace {

using testing_window::CliPane;
using testing_window::Find;
using testing_window::Fits;
using testing_window::Values;

void AutoRun(ui::TForm1& f, int32_t students, int32_t choices) {
  f.SetValue(ui::Spin::TotStud, students);
  f.SetValue(ui::Spin::TotCh, choices);
  f.AutoRunBtnClick();
}

// The school of that number picked from the searchable list and added to the list of choices.
void Pick(ui::TryWindow& w, int school) {
  w.Filter()->setText(QStringLiteral("No.%1").arg(school, 4, 10, QChar('0')));
  QListWidgetItem* found = nullptr;
  for (int k = 0; k < w.Schools()->count(); ++k)
    if (!w.Schools()->item(k)->isHidden()) {
      QVERIFY2(!found, "the filter leaves one school");
      found = w.Schools()->item(k);
    }
  QVERIFY(found);
  w.Schools()->clearSelection();
  found->setSelected(true);
  QTest::mouseClick(Find<QPushButton>(w, "TryAdd"), Qt::LeftButton);
}

// Waits for the placement that follows a change, however the changes were made.
void AwaitRedraw(ui::TryWindow& w) {
  QSignalSpy drawn(&w, &ui::TryWindow::Redrawn);
  QVERIFY(drawn.wait(10000));
}

}  // namespace

class ScenarioWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A list picked, reordered and scored in the window places him as try= does on the command
  // line: the same pane, and a bar at the admitting choice.
  void TryWindowPlacesAsTheCommandLine() {
    ui::TForm1 f;
    AutoRun(f, 5000, 10);
    auto* action = Find<QAction>(f, "TryAction");
    QVERIFY(action->isEnabled());
    QCOMPARE(action->text(), QString("Το &μηχανογραφικό μου…"));
    action->trigger();
    auto* w = Find<ui::TryWindow>(f, "TryWindow");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->Schools()->count(), 300);
    w->ScoreBox()->setValue(1150);
    for (int school : {5, 40, 17}) Pick(*w, school);
    w->Chosen()->setCurrentRow(2);  // 17 up to the top, by the buttons
    QTest::mouseClick(Find<QPushButton>(*w, "TryUp"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(*w, "TryUp"), Qt::LeftButton);
    AwaitRedraw(*w);
    QCOMPARE(w->Request().schools, std::vector<int32_t>({17, 5, 40}));
    const std::vector<std::string> args{"--students", "5000", "--choices",
                                        "10",         "auto", "try=1150:17,5,40"};
    QCOMPARE(Find<QPlainTextEdit>(*w, "TryPane")->toPlainText(), CliPane(args, "try"));
    QVERIFY(w->Shown() && w->Shown()->single);
    const scenario::Outcome o = w->Shown()->single->outcome;
    QList<qreal> expected{0, 0, 0, 0};
    expected[o.school ? o.choiceNo - 1 : 3] = 100;
    QCOMPARE(Values(w->Placement()), expected);
    QVERIFY(!w->YearsButton()->isEnabled());  // no years to place him in

    // A category the population lacks cannot be chosen; a school removed places him again.
    QCOMPARE(w->CategoryBox()->count(), 1);
    w->Chosen()->setCurrentRow(0);
    w->Chosen()->item(0)->setSelected(true);
    QTest::mouseClick(Find<QPushButton>(*w, "TryRemove"), Qt::LeftButton);
    AwaitRedraw(*w);
    QCOMPARE(Find<QPlainTextEdit>(*w, "TryPane")->toPlainText(),
             CliPane({"--students", "5000", "--choices", "10", "auto", "try=1150:5,40"}, "try"));
    // The form's population changes: he is placed in the new one.
    f.AutoRunBtnClick();
    AwaitRedraw(*w);
    QCOMPARE(
        Find<QPlainTextEdit>(*w, "TryPane")->toPlainText(),
        CliPane({"--students", "5000", "--choices", "10", "auto", "auto", "try=1150:5,40"}, "try"));
  }

  // Over the years, on a worker thread: the shares of the command line's try, and a cancel that
  // keeps nothing.
  void TryWindowRunsTheYears() {
    ui::TForm1 f;
    AutoRun(f, 5000, 10);
    QVERIFY(f.Session().RunYears(3).ok());
    Find<QAction>(f, "TryAction")->trigger();
    auto* w = Find<ui::TryWindow>(f, "TryWindow");
    w->ScoreBox()->setValue(1100);
    for (int school : {17, 5}) Pick(*w, school);
    AwaitRedraw(*w);
    QVERIFY(w->YearsButton()->isEnabled());
    QTest::mouseClick(w->YearsButton(), Qt::LeftButton);
    QVERIFY(w->Progress());
    QCOMPARE(w->Progress()->maximum(), 3);
    AwaitRedraw(*w);
    QVERIFY(w->Shown() && w->Shown()->overYears);
    QCOMPARE(Find<QPlainTextEdit>(*w, "TryPane")->toPlainText(),
             CliPane({"--students", "5000", "--choices", "10", "auto", "years=3", "try=1100:17,5"},
                     "try"));
    const scenario::OverYears& o = *w->Shown()->overYears;
    QCOMPARE(Values(w->OverYears()),
             QList<qreal>(
                 {100.0 * o.through[0] / 3, 100.0 * o.through[1] / 3, 100.0 * o.notAdmitted / 3}));

    // A long run cancelled shows no years.
    QVERIFY(f.Session().RunYears(400).ok());
    emit f.StateChanged();
    AwaitRedraw(*w);
    QVERIFY(!w->Shown()->overYears);
    QTest::mouseClick(w->YearsButton(), Qt::LeftButton);
    QTest::mouseClick(w->Progress()->findChild<QPushButton*>(), Qt::LeftButton);
    AwaitRedraw(*w);
    QVERIFY(!w->Shown()->overYears);
    QVERIFY(w->YearsButton()->isEnabled());
    QCOMPARE(w->OverYears()->count(), 0);
  }

  // The window closed in the middle of a years run stops it.
  void ClosingTheFormStopsTheTryYears() {
    auto f = std::make_unique<ui::TForm1>();
    AutoRun(*f, 5000, 10);
    QVERIFY(f->Session().RunYears(2000).ok());
    Find<QAction>(*f, "TryAction")->trigger();
    auto* w = Find<ui::TryWindow>(*f, "TryWindow");
    Pick(*w, 17);
    AwaitRedraw(*w);
    QTest::mouseClick(w->YearsButton(), Qt::LeftButton);
    QVERIFY(w->Progress() && w->Progress()->isVisible());
    QTest::qWait(20);
    f.reset();  // waits for the run, which the stop ends after the years under way
  }

  // The comparison's tables are the pane's figures, and a row selects its school or student in
  // the form.
  void CompareWindowSelectsInTheForm() {
    QTemporaryDir dir;
    const std::string b = QDir(dir.path()).filePath("b").toStdString();
    const std::vector<std::string> size{"--students", "5000", "--choices", "10"};
    std::vector<std::string> save = size;
    save.insert(save.end(), {"init", "save=" + b});
    std::ostringstream out, err;
    QCOMPARE(cli::Run(save, out, err), 0);
    // B: the same students, school 17 with a hundred seats more.
    QFile schools(QString::fromStdString(b) + "/schools.csv");
    QVERIFY(schools.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(schools.readAll()).split('\n');
    schools.close();
    QStringList cells = rows[17].split(',');
    cells[2] = QString::number(cells[2].toInt() + 100);
    rows[17] = cells.join(',');
    QVERIFY(schools.open(QIODevice::WriteOnly | QIODevice::Truncate));
    schools.write(rows.join('\n').toUtf8());
    schools.close();

    ui::TForm1 f;
    AutoRun(f, 5000, 10);
    QVERIFY(Find<QAction>(f, "CompareAction")->isEnabled());
    QVERIFY(f.Session().Compare(b).ok());
    auto* w = new ui::CompareWindow(f, *f.Session().Comparison());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    std::vector<std::string> args = size;
    args.insert(args.end(), {"auto", "compare=" + b});
    QCOMPARE(Find<QPlainTextEdit>(*w, "ComparePane")->toPlainText(), CliPane(args, "compare"));
    QCOMPARE(w->BaseChange()->count(), 300);
    const scenario::Comparison& c = *f.Session().Comparison();
    QCOMPARE(w->BaseChange()->at(16), double(c.schools[16].b.base - c.schools[16].a.base));
    QVERIFY(w->SchoolTable()->model()->rowCount() >= 1);
    QCOMPARE(w->StudentTable()->model()->rowCount(), static_cast<int>(c.moved.size()));

    w->SchoolTable()->selectRow(0);
    const int first = w->SchoolTable()->model()->index(0, 0).data().toInt();
    QCOMPARE(f.Value(ui::Spin::Sch), first);
    if (!c.moved.empty()) {
      w->StudentTable()->selectRow(static_cast<int>(c.moved.size()) - 1);
      QCOMPARE(f.Value(ui::Spin::SID), c.moved.back().student);
    }
  }

  void WindowsFitTheScreen() {
    ui::TForm1 f;
    AutoRun(f, 5000, 10);
    Find<QAction>(f, "TryAction")->trigger();
    auto* t = Find<ui::TryWindow>(f, "TryWindow");
    QVERIFY(QTest::qWaitForWindowExposed(t));
    QTemporaryDir dir;
    const std::string same = QDir(dir.path()).filePath("same").toStdString();
    QVERIFY(f.Control().SavePopulation(same).ok());
    QVERIFY(f.Session().Compare(same).ok());
    auto* c = new ui::CompareWindow(f, *f.Session().Comparison());
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c));
    const QString why = Fits(t) + Fits(c);
    QVERIFY2(why.isEmpty(), qPrintable(why));
  }

  // With PLACESIM_SCREENSHOTS set: the two windows at the defaults, drawn into that folder.
  void Screenshots() {
    const QString shots = qEnvironmentVariable("PLACESIM_SCREENSHOTS");
    if (shots.isEmpty()) QSKIP("PLACESIM_SCREENSHOTS not set");
    QTemporaryDir dir;
    const std::string b = QDir(dir.path()).filePath("b").toStdString();
    std::ostringstream out, err;
    QCOMPARE(cli::Run({"init", "save=" + b}, out, err), 0);
    QFile schools(QString::fromStdString(b) + "/schools.csv");
    QVERIFY(schools.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(schools.readAll()).split('\n');
    schools.close();
    for (int c : {17, 130, 152}) {  // three schools of a hundred seats more
      QStringList cells = rows[c].split(',');
      cells[2] = QString::number(cells[2].toInt() + 100);
      rows[c] = cells.join(',');
    }
    QVERIFY(schools.open(QIODevice::WriteOnly | QIODevice::Truncate));
    schools.write(rows.join('\n').toUtf8());
    schools.close();

    ui::TForm1 f;
    f.AutoRunBtnClick();
    QVERIFY(f.Session().RunYears(100).ok());
    Find<QAction>(f, "TryAction")->trigger();
    auto* w = Find<ui::TryWindow>(f, "TryWindow");
    w->ScoreBox()->setValue(1600);
    for (int school : {130, 152, 106, 20, 278}) Pick(*w, school);
    AwaitRedraw(*w);
    QTest::mouseClick(w->YearsButton(), Qt::LeftButton);
    AwaitRedraw(*w);
    QVERIFY(w->Shown()->overYears);
    w->Filter()->clear();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->grab().save(shots + "/try.png"));

    QVERIFY(f.Session().Compare(b).ok());
    auto* c = new ui::CompareWindow(f, *f.Session().Comparison());
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c));
    QVERIFY(c->grab().save(shots + "/compare.png"));
  }
};

QTEST_MAIN(ScenarioWindowTest)
#include "scenario_window_test.moc"
