/*
 * Drives the main window through its controls and checks the analysis windows, the school table,
 * the charts and the saving of pictures. Most slots build a form, run the init, sort and place
 * steps by calling the button handlers, then open windows through their menu actions. What a
 * window shows is compared with the engine's tables or with the command line's output for the same
 * steps, so sizes and order of steps must match on both sides. Widgets are found by object name,
 * which makes those names part of what is checked.
 */
#include "ui/qt/analysis.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QStackedBarSeries>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "bars.h"
#include "cli/app.h"
#include "clipane.h"
#include "find.h"
#include "ui/qt/chartfile.h"
#include "ui/qt/charts.h"
#include "ui/qt/form.h"
#include "ui/qt/schooltable.h"

namespace {

using testing_window::CliPane;
using testing_window::Find;
using testing_window::Fits;
using testing_window::Values;

// The caller owns the returned view. The set belongs to the series, the series to the chart and
// the chart to the view, so deleting the view releases them together.
QChartView* NewChart() {
  auto* set = new QBarSet("Θέσεις");
  *set << 3 << 7 << 5;
  auto* series = new QBarSeries;
  series->append(set);
  auto* chart = new QChart;
  chart->addSeries(series);
  chart->setTitle("Δοκιμή");
  // Default axes are derived from the series already in the chart, so this has to come after the
  // series is added.
  chart->createDefaultAxes();
  return new QChartView(chart);
}

// Not blank, and the chart fills the picture: what differs from the corner's colour spans most
// of it both ways.
bool Drawn(const QImage& image) {
  // An image file that could not be read arrives here as a null image and counts as not drawn.
  if (image.isNull()) return false;
  const QRgb background = image.pixel(0, 0);
  QRect used;
  // Every second pixel in both directions is enough for a bounding box. Each pixel that differs
  // from the corner widens the box; starting from an empty rectangle, the first one sets it.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if (image.pixel(x, y) != background) used |= QRect(x, y, 1, 1);
  // A picture of 640 by 400 needs a box more than 480 wide and more than 300 high, so a stray line
  // or a lone title does not pass.
  return used.width() > image.width() * 3 / 4 && used.height() > image.height() * 3 / 4;
}

// The three analysis items as 1 (enabled) and 0.
QString Enabled(const ui::TForm1& f) {
  // One string shows all three states at once in a failure message: "100" would mean that only the
  // explanation is enabled.
  QString s;
  for (const char* name : {"ExplainAction", "AuditAction", "ChartsAction"})
    s += Find<QAction>(f, name)->isEnabled() ? u'1' : u'0';
  return s;
}

// A small population, placed by hand: 5000 students with 10 choices.
void PlaceSmall(ui::TForm1& f) {
  // The sizes are set before the population is made from them, and sorting comes before placing.
  // Small must list the same sizes and steps, or the texts compared in Texts belong to different
  // populations.
  f.SetValue(ui::Spin::TotStud, 5000);
  f.SetValue(ui::Spin::TotCh, 10);
  f.InitBtnClick();
  f.SortBtnClick();
  f.ExecBtnClick();
}

// The same steps on the command line, then more.
std::vector<std::string> Small(std::initializer_list<std::string> more = {}) {
  std::vector<std::string> args = {"--students", "5000", "--choices", "10",
                                   "init",       "sort", "place"};
  // The extra arguments follow the placement, so a request such as audit finds a placed
  // population.
  args.insert(args.end(), more);
  return args;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. The slots keep no members
// between them, so each prepares what it needs.
class AnalysisTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the other slots. Identity relies on the application name, icon and version
  // being set by then.
  void initTestCase() { ui::SetIdentity(); }

  void Menus() {
    ui::TForm1 f;
    QStringList menus;
    for (const QAction* a : Find<QMenuBar>(f, "MenuBar")->actions()) menus << a->text();
    // The ampersands mark the keyboard mnemonics and are part of the compared text, so moving one
    // to another letter fails here.
    QCOMPARE(menus, QStringList({"&Αρχείο", "Ανάλυ&ση", "&Κανόνες", "&Βοήθεια"}));
    QCOMPARE(Find<QAction>(f, "ExplainAction")->text(), QString("Γιατί ό&χι;"));
    QCOMPARE(Find<QAction>(f, "ExplainAction")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(Find<QAction>(f, "AuditAction")->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(Find<QAction>(f, "ChartsAction")->shortcut(), QKeySequence(Qt::Key_F4));

    QCOMPARE(Enabled(f), QString("000"));
    f.SetValue(ui::Spin::TotStud, 5000);
    f.InitBtnClick();
    // The analysis items wait for a placement: neither a new population nor sorting it is enough.
    QCOMPARE(Enabled(f), QString("000"));
    f.SortBtnClick();
    QCOMPARE(Enabled(f), QString("000"));
    f.ExecBtnClick();
    QCOMPARE(Enabled(f), QString("111"));
    f.SortBtnClick();  // the placement stays that of this population
    QCOMPARE(Enabled(f), QString("111"));
    f.InitBtnClick();
    QCOMPARE(Enabled(f), QString("000"));
    f.AutoRunBtnClick();
    QCOMPARE(Enabled(f), QString("111"));
    // A population made after the automatic run has no placement of its own, so the items are
    // disabled again.
    f.InitBtnClick();
    QCOMPARE(Enabled(f), QString("000"));
  }

  void WindowsFitTheScreen() {
    ui::TForm1 f;
    f.show();
    // A window has its real position and size only once the system has shown it, and the fit is
    // measured from those.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    PlaceSmall(f);
    // The placement comes first because a disabled action opens nothing when triggered.
    for (const char* name : {"ExplainAction", "AuditAction", "ChartsAction", "SchoolTableAction"})
      Find<QAction>(f, name)->trigger();
    // The texts of all windows are joined before the check, so one failure reports everything that
    // does not fit.
    QString why = Fits(&f);
    for (const char* name : {"ExplainWindow", "AuditWindow", "ChartsWindow", "SchoolTable"})
      why += Fits(Find<QWidget>(f, name));
    QVERIFY2(why.isEmpty(), qPrintable(why));
  }

  // The table of schools holds the engine's figures, sorts and filters, selects the school or the
  // student clicked, follows the school selector, and exports the rows shown.
  void SchoolTable() {
    ui::TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(!Find<QAction>(f, "SchoolTableAction")->isEnabled());
    PlaceSmall(f);
    Find<QAction>(f, "SchoolTableAction")->trigger();
    auto* table = Find<ui::SchoolTable>(f, "SchoolTable");
    QTableView* view = table->View();
    QAbstractItemModel* rows = view->model();
    QCOMPARE(rows->rowCount(), 300);
    const core::Engine& e = f.Control().Engine();
    // Column 4 is the base, counting from 0 as in the exported header. The first row is compared
    // by its base and not by school number, since schools with equal bases may come in another
    // order.
    view->sortByColumn(4, Qt::DescendingOrder);
    QCOMPARE(rows->index(0, 4).data().toInt(), e.School(e.SchoolsByBase()[0]).base);

    table->Filter()->setText("No.0017");
    QCOMPARE(rows->rowCount(), 1);
    const core::SchoolFigures s17 = e.School(17);
    // The same row is clicked in two places: the name column selects the school, and the column of
    // the last admitted student selects that student.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(rows->index(0, 1)).center());
    QCOMPARE(f.Value(ui::Spin::Sch), 17);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(rows->index(0, ui::SchoolModel::kLast)).center());
    QCOMPARE(f.Value(ui::Spin::SID), s17.last);
    const QStringList csv = QString::fromStdString(table->Csv()).split(u'\n', Qt::SkipEmptyParts);
    // The header and one row: the export follows the filter set above, not the full 300 schools.
    QCOMPARE(csv.size(), 2);
    QCOMPARE(csv[0], "Σχολή,Όνομα,Θέσεις,Εισακτέοι,Βάση,Κορυφή,Τελευταίος,Σειρά");
    // The expected start ends in a comma, which leaves the last column, the school's place in the
    // order, out of the comparison.
    QVERIFY2(csv[1].startsWith(QString("17,ΣΧΟΛΗ No.0017,%1,%2,%3,%4,%5,")
                                   .arg(s17.seats)
                                   .arg(s17.admitted)
                                   .arg(s17.base)
                                   .arg(s17.top)
                                   .arg(s17.last)),
             qPrintable(csv[1]));

    // With the filter still on, school 42 would have no row that could be selected.
    table->Filter()->clear();
    f.SetValue(ui::Spin::Sch, 42);
    // The selected row is read through its first column, the school number. If nothing is
    // selected, the default index yields 0 and the comparison fails cleanly.
    QCOMPARE(view->selectionModel()->selectedRows().value(0).data().toInt(), 42);

    QCOMPARE(rows->columnCount(), 8);
    table->SetYears(years::Summarise(*years::Run({5000, 10}, 2)));
    // The summary of the years adds five columns to the eight, at indexes 8 to 12, so index 10 is
    // the middle one of the new columns.
    QCOMPARE(rows->columnCount(), 13);
    QCOMPARE(rows->headerData(10, Qt::Horizontal).toString(), "Έτη: διάμεση");
  }

  void Identity() {
    QCOMPARE(QGuiApplication::desktopFileName(), QString("placesim"));
    QVERIFY(!QGuiApplication::windowIcon().pixmap(32).isNull());
    ui::TForm1 f;
    Find<QAction>(f, "AboutAction")->trigger();
    auto* box = Find<QWidget>(f, "AboutBox");
    // Reading the text as a property works without knowing the class of the box.
    const QString text = box->property("text").toString();
    QVERIFY(text.contains("placesim") && text.contains(QGuiApplication::applicationVersion()));
    QVERIFY(text.contains("Άδεια"));
  }

  void StatusLine() {
    ui::TForm1 f;
    f.SetValue(ui::Spin::TotStud, 5000);
    f.InitBtnClick();
    QVERIFY(Find<QStatusBar>(f, "StatusBar")->currentMessage().startsWith("Αρχικοποίηση: "));
    f.AutoRunBtnClick();
    const QString line = Find<QStatusBar>(f, "StatusBar")->currentMessage();
    // The time taken differs from run to run, so just the start and the unit at the end are fixed.
    QVERIFY2(line.startsWith("Αυτόματη κατάταξη: ") && line.endsWith(" msec."), qPrintable(line));
  }

  // The windows hold the command line's texts, and the explanation follows the selector.
  void Texts() {
    // The form and the command line go through the same steps on the same sizes, so their texts
    // must be identical to the character.
    ui::TForm1 f;
    PlaceSmall(f);
    Find<QAction>(f, "AuditAction")->trigger();
    Find<QAction>(f, "ExplainAction")->trigger();
    auto* explanation = Find<QPlainTextEdit>(f, "ExplainWindow");
    auto* audited = Find<QPlainTextEdit>(f, "AuditWindow");
    QVERIFY(explanation->isVisible() && audited->isVisible());
    QVERIFY(explanation->isReadOnly());
    QVERIFY(explanation->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    const QFontMetrics m(explanation->font());
    // The texts line up in columns only if Greek letters, accents, digits and signs have the same
    // width. The zero serves as the measure.
    for (QChar c : QString("ΣΧΟΛΗάςώ0 =#[.:-"))
      QCOMPARE(m.horizontalAdvance(c), m.horizontalAdvance(u'0'));
    QCOMPARE(audited->toPlainText(), CliPane(Small({"audit"}), "audit"));
    QCOMPARE(explanation->toPlainText(), CliPane(Small({"explain=1"}), "explain"));
    // The window stays open while the selector changes, so this checks that the text is refreshed
    // without triggering the action again.
    for (int s : {3753, 5000, 17}) {
      f.SetValue(ui::Spin::SID, s);
      QCOMPARE(explanation->toPlainText(),
               CliPane(Small({"explain=" + std::to_string(s)}), "explain"));
    }
    // The last student chosen was 17, padded to six digits in the title.
    QVERIFY(explanation->windowTitle().endsWith("000017"));

    // A new population has no placement: the windows empty.
    f.InitBtnClick();
    QCOMPARE(explanation->toPlainText(), QString());
    QCOMPARE(audited->toPlainText(), QString());
    f.SortBtnClick();
    f.ExecBtnClick();
    // The form has by now made its second population. The command line therefore repeats init,
    // sort and place after those that Small already contains.
    QCOMPARE(audited->toPlainText(), CliPane(Small({"init", "sort", "place", "audit"}), "audit"));
    // The selector was not touched by the new population, so the explanation is again that of
    // student 17.
    QCOMPARE(explanation->toPlainText(),
             CliPane(Small({"init", "sort", "place", "explain=17"}), "explain"));
  }

  void Charts() {
    ui::TForm1 f;
    // Without a placement the action is disabled and triggering it would do nothing. It is enabled
    // by hand to open the window while its charts are still empty.
    Find<QAction>(f, "ChartsAction")->setEnabled(true);
    Find<QAction>(f, "ChartsAction")->trigger();
    auto* w = Find<ui::ChartsWindow>(f, "ChartsWindow");
    QVERIFY(w->windowTitle().startsWith("Διαγράμματα"));
    QCOMPARE(w->Tabs()->count(), 3);
    // The series are fetched once, before any placement, and the same pointers are used to the end
    // of the slot. A new placement must therefore refill these objects and not replace them. Index
    // 0 holds the bases, 1 the tops and 2 the mark of the selected school.
    auto lines = w->View(ui::ChartsWindow::Bases)->chart()->series();
    auto* bases = qobject_cast<QLineSeries*>(lines[0]);
    auto* tops = qobject_cast<QLineSeries*>(lines[1]);
    auto* seats =
        qobject_cast<QStackedBarSeries*>(w->View(ui::ChartsWindow::Seats)->chart()->series()[0]);
    auto* scores =
        qobject_cast<QStackedBarSeries*>(w->View(ui::ChartsWindow::Scores)->chart()->series()[0]);
    // A cast to the wrong series type gives null, so this stops the slot before a null pointer is
    // used.
    QVERIFY(bases && tops && seats && scores);
    QCOMPARE(bases->count(), 0);
    // Without a placement each chart says it has nothing to show, and saves nothing.
    for (auto tab : {ui::ChartsWindow::Bases, ui::ChartsWindow::Seats, ui::ChartsWindow::Scores}) {
      QVERIFY(w->View(tab)->chart()->title().startsWith("Δεν υπάρχει κατάταξη"));
      for (const char* button : {"SavePNGButton", "SaveSVGButton"})
        QVERIFY(!Find<QPushButton>(*w->Tabs()->widget(tab), button)->isEnabled());
    }

    f.AutoRunBtnClick();  // 100000 students, enough for tie extras
    const core::Engine& e = f.Control().Engine();
    const core::Tables& t = e.Tables();
    // Bases and tops along the sorted list, as the sorted list has them.
    const std::vector<uint16_t> order = e.RankedSchools();
    QCOMPARE(bases->count(), 300);
    // Places on the axis count from 1 while the list counts from 0: the school at order[0] is
    // drawn at x = 1.
    for (int k = 0; k < 300; ++k) {
      const core::TSchRec& s = t.Sch[order[k]];
      QCOMPARE(bases->at(k), QPointF(k + 1, s.Base));
      QCOMPARE(tops->at(k), QPointF(k + 1, s.Top));
    }
    QVERIFY(Find<QPushButton>(*w->Tabs()->widget(0), "SavePNGButton")->isEnabled());
    // Seats split into filled and free, from the most seats down, and a marker on every school
    // whose tie extras went above its seats.
    const QList<QBarSet*> sets = seats->barSets();
    const QList<qreal> filled = Values(sets[0]), free = Values(sets[1]);
    auto* extras =
        qobject_cast<QScatterSeries*>(w->View(ui::ChartsWindow::Seats)->chart()->series()[1]);
    QVERIFY(extras);
    QCOMPARE(filled.size(), 300);
    // The starting value lies above any seat count, so the first school passes. After that, filled
    // plus free seats may never rise from one bar to the next.
    qreal seatsBefore = 1e9, total = 0;
    for (int k = 0; k < 300; ++k) {
      QVERIFY(filled[k] + free[k] <= seatsBefore);
      seatsBefore = filled[k] + free[k];
      total += filled[k] + free[k];
    }
    // Filled and free together must give the real seats. Students admitted above the seats through
    // ties would make the sum too large if they were counted as filled.
    QCOMPARE(total, qreal(t.TotSeats));
    int over = 0;
    for (int c = 1; c <= 300; ++c) over += t.Sch[c].Count > t.Sch[c].Seats;
    // Without at least one school above its seats, the checks of the markers below would pass
    // without testing anything.
    QVERIFY(over > 0);
    QCOMPARE(extras->count(), over);
    for (const QPointF& p : extras->points()) {
      // A marker's x is the index of its bar. Its height must exceed the whole bar, because it
      // stands for more admitted students than seats.
      const int k = qRound(p.x());
      QVERIFY(p.y() > filled[k] + free[k]);
    }
    // The histogram: every student once, the admitted stacked on the rest.
    const QList<qreal> rest = Values(scores->barSets()[0]);
    const QList<qreal> admitted = Values(scores->barSets()[1]);
    qreal students = 0, in = 0;
    for (int i = 0; i < rest.size(); ++i) {
      students += rest[i] + admitted[i];
      in += admitted[i];
    }
    // The two parts of each bar are disjoint, so together they count every student once. A student
    // in both parts would push the sum above the total.
    QCOMPARE(students, qreal(t.TotStud));
    QCOMPARE(in, qreal(t.TotAdmitted));

    // The selected student's band is marked, and follows the selector; the highest score, 2000,
    // alone in the last band, is drawn in the band below it.
    const report::ScoreBands h = report::Charts(e).scores;
    // There is one bar fewer than there are bands, because the last band is merged into the one
    // before it.
    QCOMPARE(rest.size(), static_cast<qsizetype>(h.students.size()) - 1);
    for (int s : {1, 4321}) {
      f.SetValue(ui::Spin::SID, s);
      // With n bars the last index is n - 1, and a score in the merged band n is brought back to
      // it. Both students must mark exactly one bar.
      QCOMPARE(scores->barSets()[1]->selectedBars(),
               QList<int>{std::min(h.Band(t.Stud[s].Score), static_cast<int>(rest.size()) - 1)});
    }
    // A click on a base selects its school, which the bases and the seats then mark.
    emit bases->clicked(QPointF(3, 1500));
    QCOMPARE(f.Value(ui::Spin::Sch), order[2]);
    auto* chosen = qobject_cast<QScatterSeries*>(lines[2]);
    QVERIFY(chosen);
    QCOMPARE(chosen->points(), QList<QPointF>{QPointF(3, t.Sch[order[2]].Base)});
    QCOMPARE(sets[0]->selectedBars().size(), 1);

    // Hovering names the school and its figures.
    emit seats->hovered(true, 6, sets[0]);
    QVERIFY(QToolTip::text().startsWith("Σχολή "));
    QVERIFY(QToolTip::text().contains("\nΘέσεις: " + QString::number(filled[6] + free[6]) + "\n"));
    // The mouse is rarely exactly on a point: 1.2 has to be taken as place 1, the school at
    // order[0], shown with three digits.
    emit bases->hovered(QPointF(1.2, 1500), true);
    QVERIFY(QToolTip::text().startsWith(
        QString("Σχολή %1, 1η στη λίστα").arg(order[0], 3, 10, QChar('0'))));
    emit scores->hovered(true, 0, scores->barSets()[0]);
    QVERIFY(QToolTip::text().startsWith(QString("Βαθμολογίες %1–").arg(h.low)));

    // Each chart saves as PNG and SVG, drawn.
    QTemporaryDir dir;
    for (auto tab : {ui::ChartsWindow::Bases, ui::ChartsWindow::Seats, ui::ChartsWindow::Scores}) {
      for (const char* suffix : {"png", "svg"}) {
        const QString path = dir.filePath(QString("%1.%2").arg(tab).arg(suffix));
        // SaveChart returns the reason for a failure, so an empty string means that the file was
        // saved.
        QCOMPARE(ui::SaveChart(w->View(tab), path), QString());
      }
      QVERIFY(Drawn(QImage(dir.filePath(QString("%1.png").arg(tab)))));
      // The PNG is judged by its pixels. For the SVG a size above 1000 bytes serves as evidence
      // that it holds more than an empty frame.
      QVERIFY(QFileInfo(dir.filePath(QString("%1.svg").arg(tab))).size() > 1000);
    }

    // A new population without placement empties the charts.
    f.InitBtnClick();
    // The series fetched at the start are emptied in place, which the old pointers can still show.
    QCOMPARE(bases->count(), 0);
    QCOMPARE(seats->barSets()[0]->count(), 0);
    QCOMPARE(scores->barSets()[0]->count(), 0);
  }

  // With PLACESIM_SCREENSHOTS set to a folder: the window after an automatic run with its
  // analysis menu open, and the charts window on each tab.
  void Screenshots() {
    const QString dir = qEnvironmentVariable("PLACESIM_SCREENSHOTS");
    if (dir.isEmpty()) QSKIP("PLACESIM_SCREENSHOTS not set");
    ui::TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.AutoRunBtnClick();
    f.SetValue(ui::Spin::SID, 3753);

    auto* bar = Find<QMenuBar>(f, "MenuBar");
    QAction* analysis = bar->actions()[1];
    bar->setActiveAction(analysis);
    QMenu* menu = analysis->menu();
    // The menu may open with a delay, so the check is repeated until it is visible or the time
    // runs out.
    QTRY_VERIFY(menu->isVisible());
    QImage shot = f.grab().toImage();
    {
      QPainter p(&shot);
      // An open menu is a window of its own and is missing from the picture of the form. It is
      // painted in at its screen position less that of the form. The inner block ends the painter
      // before the image is saved.
      p.drawPixmap(menu->pos() - f.mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    menu->close();
    QVERIFY(shot.save(dir + "/window-menus.png"));

    Find<QAction>(f, "ChartsAction")->trigger();
    auto* w = Find<ui::ChartsWindow>(f, "ChartsWindow");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const char* names[] = {"charts-bases.png", "charts-seats.png", "charts-scores.png"};
    // The file names follow the order of the tabs, so a tab added or moved needs the same change
    // in the list of names.
    for (int tab = 0; tab < ui::ChartsWindow::kTabs; ++tab) {
      w->Tabs()->setCurrentIndex(tab);
      QVERIFY(Drawn(w->grab().toImage()));
      QVERIFY(w->grab().save(dir + "/" + names[tab]));
    }

    Find<QAction>(f, "SchoolTableAction")->trigger();
    auto* table = Find<ui::SchoolTable>(f, "SchoolTable");
    QVERIFY(QTest::qWaitForWindowExposed(table));
    table->View()->sortByColumn(4, Qt::DescendingOrder);
    QVERIFY(table->grab().save(dir + "/schools-table.png"));
  }

  void SaveChart() {
    QTemporaryDir dir;
    std::unique_ptr<QChartView> view(NewChart());
    // A view that was never shown has no size from the screen, so it is given one here.
    view->resize(640, 400);
    // Drawn before it is ever shown, and again once shown.
    for (bool shown : {false, true}) {
      if (shown) {
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
      }
      // The suffix in capitals checks that the format is recognised regardless of case.
      const QString png = dir.filePath(shown ? "b.PNG" : "a.png");
      const QString svg = dir.filePath(shown ? "b.svg" : "a.svg");
      QCOMPARE(ui::SaveChart(view.get(), png), QString());
      QCOMPARE(ui::SaveChart(view.get(), svg), QString());
      QVERIFY(Drawn(QImage(png)));
      QFile file(svg);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      // The file must contain a drawn path, not just the outer SVG element.
      QVERIFY(text.contains("<svg") && text.contains("<path"));
    }

    // Refused: nothing is written, and an existing file stays as it was.
    QVERIFY(!ui::SaveChart(view.get(), dir.filePath("c.jpg")).isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("c.jpg")));
    // The folder "none" does not exist, so this fails on writing, whereas the .jpg above is
    // refused with its folder present.
    QVERIFY(!ui::SaveChart(view.get(), dir.filePath("none/c.png")).isEmpty());
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // The four files are a.png, a.svg, b.PNG and b.svg. A fifth would mean that a refused save had
    // left something behind.
    QCOMPARE(before.size(), 4);
  }

  void SaveActions() {
    std::unique_ptr<QChartView> view(NewChart());
    std::unique_ptr<QWidget> bar(ui::AddSaveActions(view.get(), "chart"));
    // Under this policy Qt builds the right-click menu from the view's own actions, so the
    // captions below are the entries of that menu.
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList captions;
    for (const QAction* a : view->actions()) captions << a->text();
    QCOMPARE(captions, QStringList({"Αποθήκευση PNG…", "Αποθήκευση SVG…"}));
    // These are the object names by which the Charts slot finds the buttons on each tab.
    QVERIFY(bar->findChild<QWidget*>("SavePNGButton"));
    QVERIFY(bar->findChild<QWidget*>("SaveSVGButton"));
  }
};

// Supplies a main function that creates the application object and runs the slots. The class is
// declared in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(AnalysisTest)
#include "analysis_test.moc"
