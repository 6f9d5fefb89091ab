#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <map>
#include <memory>

#include "find.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"
#include "ui/qt/spinbox.h"

using ui::TForm1;
using ui::TSpinBox;

namespace {

using testing_window::Find;

TSpinBox* SpinOf(const TForm1& f, const char* name) {
  return Find<TSpinBox>(f, name);
}

QString Text(const TSpinBox* box) {
  return box->findChild<QLineEdit*>()->text();
}

void Empty(TSpinBox* box) {
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Backspace);
}

// Empties the box and types keys one by one, as a user replacing its number would.
void Type(TSpinBox* box, const QString& keys) {
  Empty(box);
  QTest::keyClicks(box, keys);
}

void ClickArrow(TSpinBox* box, QStyle::SubControl arrow) {
  QStyleOptionSpinBox opt;
  opt.initFrom(box);
  opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
  opt.frame = true;
  const QRect r = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, arrow, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, r.center());
}

void Click(const TForm1& f, const char* button) {
  QTest::mouseClick(Find<QPushButton>(f, button), Qt::LeftButton);
}

QStringList Lines(const TForm1& f, const char* pane) {
  const QString text = Find<QPlainTextEdit>(f, pane)->toPlainText();
  return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

// InitBtn SortBtn ExecBtn AutoRunBtn SIDspin SchSpin as 1 (enabled) and 0.
QString Enabled(const TForm1& f) {
  QString s;
  for (const char* name : {"InitBtn", "SortBtn", "ExecBtn", "AutoRunBtn", "SIDspin", "SchSpin"})
    s += Find<QWidget>(f, name)->isEnabled() ? u'1' : u'0';
  return s;
}

// The panes as the command line prints them: a header line per non-empty pane, then its lines.
std::map<QString, QStringList> ReadPanes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
  std::map<QString, QStringList> panes;
  QStringList* current = nullptr;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.startsWith("==> ") && line.endsWith(" <==")) {
      current = &panes[line.mid(4, line.size() - 8)];
    } else if (current && !line.isEmpty()) {
      current->append(line);
    }
  }
  return panes;
}

std::map<QString, QStringList> WindowPanes(const TForm1& f) {
  std::map<QString, QStringList> panes;
  const std::pair<const char*, const char*> names[] = {{"report", "ReportSpace"},
                                                       {"sorted", "SortedSchMemo"},
                                                       {"student", "StudRecMemo"},
                                                       {"school", "SchRecMemo"}};
  for (auto [name, pane] : names)
    if (QStringList lines = Lines(f, pane); !lines.isEmpty()) panes[name] = lines;
  if (QString p = Find<QLineEdit>(f, "QSortIter")->text(); !p.isEmpty()) panes["progress"] = {p};
  return panes;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void Window() {
    TForm1 f;
    QCOMPARE(f.windowTitle(), QString("Αποτελέσματα Πανελληνίων Εξετάσεων -- ΖΟΡΜΑ 2002"));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The window's area keeps its size below the menu bar and above the status bar.
    const int bars =
        Find<QWidget>(f, "MenuBar")->height() + Find<QWidget>(f, "StatusBar")->height();
    QCOMPARE(f.frameGeometry().size(), QSize(821, 486 + bars));

    QWidget* log = Find<QWidget>(f, "ReportSpace");
    QWidget* init = Find<QWidget>(f, "InitBtn");
    const QSize logSize = log->size();
    const QSize initSize = init->size();
    f.resize(1200, 800);
    QTRY_VERIFY(log->width() > logSize.width() && log->height() > logSize.height());
    for (const char* pane : {"SortedSchMemo", "StudRecMemo", "SchRecMemo"})
      QVERIFY(Find<QWidget>(f, pane)->width() > logSize.width() / 2);
    QCOMPARE(init->size(), initSize);

    // The tab order follows the layout: the top row, the left column, the right column.
    const QStringList order = {"InitBtn",     "SortBtn",   "ExecBtn",     "AutoRunBtn",
                               "QSortIter",   "DoRefresh", "ReportSpace", "SortedSchMemo",
                               "TotStudSpin", "TotChSpin", "SIDspin",     "LinkChkBox",
                               "StudRecMemo", "SchSpin",   "SchRecMemo"};
    QStringList chain;
    QWidget* w = init;
    do {
      if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
        chain.append(w->objectName());
      w = w->nextInFocusChain();
    } while (w != init);
    QCOMPARE(chain, order);
  }

  // No caption or number is cut: every button, box and label gets the width its text needs, also
  // with a larger font (window_tests_large_font runs this with QT_FONT_DPI=144).
  void NothingCut() {
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Type(SpinOf(f, "TotStudSpin"), "5");
    Click(f, "InitBtn");  // the progress bar's longest text
    QStringList cut;
    for (const char* name :
         {"InitBtn", "SortBtn", "ExecBtn", "AutoRunBtn", "TotStudSpin", "TotChSpin", "SIDspin",
          "SchSpin", "Label2", "Label3", "DoRefresh", "LinkChkBox"}) {
      const QWidget* w = Find<QWidget>(f, name);
      if (w->width() < w->sizeHint().width())
        cut << QString("%1 %2<%3").arg(name).arg(w->width()).arg(w->sizeHint().width());
    }
    const auto* bar = Find<QProgressBar>(f, "ProgressBar");
    if (bar->width() < bar->fontMetrics().horizontalAdvance(bar->text()) + 8)
      cut << "ProgressBar " + bar->text();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
  }

  // Every pane shows a fixed-pitch font with Greek glyphs, so the report columns line up.
  void Fonts() {
    TForm1 f;
    for (const char* name : {"ReportSpace", "SortedSchMemo", "StudRecMemo", "SchRecMemo"}) {
      const QFont font = Find<QPlainTextEdit>(f, name)->font();
      const QFontMetrics m(font);
      for (QChar c : QString("ΣΧΟΛΗάςώ0 =#[.:-")) {
        QVERIFY2(m.inFont(c), qPrintable(QString(name) + ": no glyph " + c));
        QCOMPARE(m.horizontalAdvance(c), m.horizontalAdvance(u'0'));
      }
    }
    QCOMPARE(Find<QPlainTextEdit>(f, "StudRecMemo")->font().pointSize(), 9);
    QCOMPARE(Find<QPlainTextEdit>(f, "ReportSpace")->font().pointSize(), 8);
  }

  void States() {
    TForm1 f;
    Type(SpinOf(f, "TotStudSpin"), "5");
    QCOMPARE(Enabled(f), "100100");
    Click(f, "SortBtn");  // disabled: nothing happens
    QVERIFY(Lines(f, "ReportSpace").isEmpty());

    Click(f, "InitBtn");
    QCOMPARE(Enabled(f), "110111");
    Click(f, "SortBtn");
    QCOMPARE(Enabled(f), "111111");
    Click(f, "ExecBtn");
    QCOMPARE(Enabled(f), "111111");
    QVERIFY(Find<QCheckBox>(f, "DoRefresh")->isChecked());

    Click(f, "AutoRunBtn");
    QCOMPARE(Enabled(f), "100111");
    QVERIFY(!Find<QCheckBox>(f, "DoRefresh")->isChecked());
    QVERIFY(Find<QCheckBox>(f, "LinkChkBox")->isChecked());
    Click(f, "InitBtn");
    QCOMPARE(Enabled(f), "110111");
  }

  // Typing shows each key as typed, and the value changes only when the user commits it: then it
  // is limited to the box's range, and the step runs with the value shown.
  void Typing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("committed");
    QTest::newRow("students") << "TotStudSpin"
                              << "150000"
                              << "150000";
    QTest::newRow("students default") << "TotStudSpin"
                                      << "100000"
                                      << "100000";
    QTest::newRow("students below minimum") << "TotStudSpin"
                                            << "3"
                                            << "5000";
    QTest::newRow("students above maximum") << "TotStudSpin"
                                            << "300000"
                                            << "200000";
    QTest::newRow("choices") << "TotChSpin"
                             << "30"
                             << "30";
    QTest::newRow("choices above maximum") << "TotChSpin"
                                           << "500"
                                           << "100";
  }
  void Typing() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, committed);
    TForm1 f;
    TSpinBox* spin = SpinOf(f, qPrintable(box));
    const int32_t before = spin->Value();
    Empty(spin);
    QString typed;
    for (QChar key : keys) {
      QTest::keyClick(spin, key.toLatin1());
      typed += key;
      QCOMPARE(Text(spin), typed);
      QCOMPARE(spin->Value(), before);
    }
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(Text(spin), committed);
    Click(f, "InitBtn");
    const core::Tables& t = f.Control().Engine().Tables();
    QCOMPARE(box == "TotStudSpin" ? t.TotStud : t.TotCh, committed.toInt());
  }

  // Backspace edits the number like any other key; leaving the box commits it.
  void BackspaceAndLeave() {
    TForm1 f;
    TSpinBox* students = SpinOf(f, "TotStudSpin");
    Type(students, "5000");
    QTest::keyClick(students, Qt::Key_Return);
    QTest::keyClick(students, Qt::Key_End);
    QTest::keyClick(students, Qt::Key_Backspace);
    QCOMPARE(Text(students), "500");
    QTest::keyClicks(students, "1");
    QCOMPARE(Text(students), "5001");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(students, &out);
    QCOMPARE(Text(students), "5001");
    QCOMPARE(students->Value(), 5001);
  }

  // Text that is no number shows as invalid and gives way, when committed, to the value the box
  // had; a step started meanwhile, even by a key that leaves the focus in the box, runs with it.
  void TextThatIsNoNumber() {
    for (const char* pasted : {"abc", "12 000", "", "-"}) {
      TForm1 f;
      TSpinBox* students = SpinOf(f, "TotStudSpin");
      Type(students, "20000");
      QTest::keyClick(students, Qt::Key_Return);
      QGuiApplication::clipboard()->setText(pasted);
      QTest::keyClick(students, Qt::Key_A, Qt::ControlModifier);
      if (*pasted)
        QTest::keyClick(students, Qt::Key_V, Qt::ControlModifier);
      else
        QTest::keyClick(students, Qt::Key_Backspace);
      QCOMPARE(Text(students), QString(pasted));
      QVERIFY(students->Invalid());
      f.InitBtnClick();
      QCOMPARE(Text(students), "20000");
      QVERIFY(!students->Invalid());
      QCOMPARE(f.Control().Engine().Tables().TotStud, 20000);
    }
  }

  void Arrows() {
    TForm1 f;
    TSpinBox* students = SpinOf(f, "TotStudSpin");
    ClickArrow(students, QStyle::SC_SpinBoxUp);
    QCOMPARE(Text(students), "105000");
    ClickArrow(students, QStyle::SC_SpinBoxDown);
    ClickArrow(students, QStyle::SC_SpinBoxDown);
    QCOMPARE(Text(students), "95000");
    students->SetValue(200000);
    ClickArrow(students, QStyle::SC_SpinBoxUp);
    QCOMPARE(Text(students), "200000");
    TSpinBox* choices = SpinOf(f, "TotChSpin");
    QTest::keyClick(choices, Qt::Key_Up);
    QCOMPARE(Text(choices), "31");
  }

  // Changed comes once for every new value: set by the program, committed or stepped by the
  // user, or typed into a live box within its range; never for the same text.
  void ChangeSignal() {
    TSpinBox box(5, 1, 10, 3, TSpinBox::Typing::Commit);
    QSignalSpy changed(&box, &TSpinBox::Changed);
    box.SetValue(5);
    QCOMPARE(changed.count(), 0);
    box.SetValue(42);
    QCOMPARE(Text(&box), "10");
    QCOMPARE(changed.count(), 1);
    Type(&box, "77");
    QCOMPARE(changed.count(), 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&box, &out);
    QCOMPARE(Text(&box), "10");
    QCOMPARE(changed.count(), 1);
    Type(&box, "4");
    box.stepBy(-1);  // from the value typed
    QCOMPARE(Text(&box), "1");
    QCOMPARE(changed.count(), 2);

    TSpinBox live(5, 1, 10, 1, TSpinBox::Typing::Live);
    QSignalSpy followed(&live, &TSpinBox::Changed);
    Type(&live, "12");  // emptied, 1, 12: only 1 is a number in range
    QCOMPARE(followed.count(), 1);
    QCOMPARE(live.Value(), 1);
    QTest::keyClick(&live, Qt::Key_Enter);
    QCOMPARE(Text(&live), "10");
    QCOMPARE(followed.count(), 2);

    TSpinBox unlimited(0, 0, 0, 1, TSpinBox::Typing::Commit);
    unlimited.SetValue(-300);
    QCOMPARE(Text(&unlimited), "-300");
  }

  // A number beyond 32 bits commits as the nearest end of the box's range, as any number past it
  // does, whether typed or pasted.
  void NumbersBeyond32Bits() {
    TForm1 f;
    const std::pair<const char*, const char*> cases[] = {{"99999999999", "200000"},
                                                         {"-99999999999", "5000"},
                                                         {"+99999999999999999999999", "200000"}};
    TSpinBox* students = SpinOf(f, "TotStudSpin");
    for (auto [number, shown] : cases) {
      QGuiApplication::clipboard()->setText(number);
      QTest::keyClick(students, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(students, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(Text(students), number);
      QTest::keyClick(students, Qt::Key_Return);
      QCOMPARE(Text(students), shown);
    }
    Type(SpinOf(f, "TotChSpin"), "99999999999");
    Click(f, "InitBtn");
    QCOMPARE(Text(SpinOf(f, "TotChSpin")), "100");
    QCOMPARE(f.Control().Engine().Tables().TotStud, 200000);
    QCOMPARE(f.Control().Engine().Tables().TotCh, 100);
  }

  // The panes are output: undo, typing, Return, cutting and pasting change nothing, and the
  // progress box takes no keys; copying still works, and the context menu offers no edit.
  void PanesAreReadOnly() {
    TForm1 f;
    Type(SpinOf(f, "TotStudSpin"), "5");
    Type(SpinOf(f, "TotChSpin"), "1");
    Click(f, "InitBtn");
    Click(f, "SortBtn");
    Click(f, "ExecBtn");
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const char* name : {"ReportSpace", "SortedSchMemo", "StudRecMemo", "SchRecMemo"}) {
      auto* pane = Find<QPlainTextEdit>(f, name);
      const QString before = pane->toPlainText();
      QVERIFY(!before.isEmpty());
      for (int i = 0; i < 3; ++i) QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
      pane->undo();
      QTest::keyClicks(pane, "x1");
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
        QTest::keyClick(pane, key);
      QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(pane, Qt::Key_X, Qt::ControlModifier);
      clipboard->setMimeData(new QMimeData);  // data of no format: Qt 6.4 crashed on a paste
      QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
      clipboard->setText("ΣΧΟΛΗ");
      QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(pane->toPlainText(), before);

      QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(clipboard->text(), before);
      std::unique_ptr<QMenu> menu(pane->createStandardContextMenu());
      QStringList items;
      for (const QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled()) items << a->text();
      QCOMPARE(items.size(), 2);  // copy, select all
    }
    auto* progress = Find<QLineEdit>(f, "QSortIter");
    const QString shown = progress->text();
    QTest::keyClicks(progress, "123");
    QTest::keyClick(progress, Qt::Key_Backspace);
    QCOMPARE(progress->text(), shown);
  }

  void Views() {
    TForm1 f;
    Type(SpinOf(f, "TotChSpin"), "1");  // 100000 students on 10 choices leave many unplaced
    Click(f, "InitBtn");
    Click(f, "SortBtn");
    Click(f, "ExecBtn");
    const core::Tables& t = f.Control().Engine().Tables();
    int32_t placed = 0, unplaced = 0;
    for (int32_t s = 1; s <= t.TotStud && !(placed && unplaced); ++s)
      (t.Stud[s].School > 0 ? placed : unplaced) = s;
    QVERIFY(placed && unplaced);

    TSpinBox* sid = SpinOf(f, "SIDspin");
    TSpinBox* sch = SpinOf(f, "SchSpin");
    sid->SetValue(placed);
    QStringList student = Lines(f, "StudRecMemo");
    QCOMPARE(student.size(), 3 + t.TotCh);
    QVERIFY(student[0].startsWith("ΟΝΟΜΑ:    ΜΑΘΗΤΗΣ No."));
    QVERIFY(student[2].startsWith("ΕΙΣΑΓΩΓΗ: "));
    QCOMPARE(sch->Value(), t.Stud[placed].School);
    QCOMPARE(Lines(f, "SchRecMemo").value(0),
             QString("ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.%1").arg(t.Stud[placed].School, 4, 10, QChar('0')));

    // The link box empties the school view for an unplaced student; the view shows the school
    // still selected again, as every view shows its selector's record.
    sid->SetValue(unplaced);
    QCOMPARE(Lines(f, "StudRecMemo").value(2), "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)");
    QCOMPARE(sch->Value(), t.Stud[placed].School);
    QCOMPARE(Lines(f, "SchRecMemo").value(0),
             QString("ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.%1").arg(t.Stud[placed].School, 4, 10, QChar('0')));

    Type(sid, "150000");  // above the 100000 students
    QCOMPARE(Text(sid), "100000");
    QCOMPARE(Lines(f, "StudRecMemo").value(0), "ΟΝΟΜΑ:    ΜΑΘΗΤΗΣ No.100000");

    Find<QCheckBox>(f, "LinkChkBox")->setChecked(false);
    sch->SetValue(1);
    sid->SetValue(placed);
    QCOMPARE(sch->Value(), 1);
  }

  // A new population fills both views at once, and the sorted list, the last population's until
  // the next placement, is greyed and named in the status bar.
  void NewPopulationMarksTheSortedList() {
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* sorted = Find<QPlainTextEdit>(f, "SortedSchMemo");
    const QColor normal = sorted->palette().color(QPalette::Text);
    Type(SpinOf(f, "TotStudSpin"), "5");
    Type(SpinOf(f, "TotChSpin"), "1");
    Click(f, "AutoRunBtn");
    Type(SpinOf(f, "SIDspin"), "42");
    const QStringList before = Lines(f, "StudRecMemo");
    QVERIFY(!Lines(f, "SchRecMemo").isEmpty());
    QVERIFY(!sorted->property("stale").toBool());

    Click(f, "InitBtn");
    const core::Tables& t = f.Control().Engine().Tables();
    const QStringList after = Lines(f, "StudRecMemo");
    QCOMPARE(after.value(1), QString("ΒΑΘΜΟΣ:   %1").arg(t.Stud[42].Score));
    QVERIFY(after != before);
    QCOMPARE(Lines(f, "SchRecMemo").value(2), "ΕΙΣΑΓΟΜΕΝΟΙ:    0");
    QVERIFY(sorted->property("stale").toBool());
    QVERIFY(sorted->palette().color(QPalette::Text) != normal);
    QVERIFY(Find<QStatusBar>(f, "StatusBar")->currentMessage().contains("προηγούμενου πληθυσμού"));

    Click(f, "SortBtn");
    Click(f, "ExecBtn");
    QVERIFY(!sorted->property("stale").toBool());
    QCOMPARE(sorted->palette().color(QPalette::Text), normal);
  }

  // A click on a line of the sorted list selects its school, one on a school's line in the log
  // too; a click that selects text selects nothing.
  void ClickSelectsTheSchool() {
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Type(SpinOf(f, "TotStudSpin"), "5");
    Type(SpinOf(f, "TotChSpin"), "1");
    Click(f, "InitBtn");
    Click(f, "SortBtn");
    Click(f, "ExecBtn");
    const std::vector<uint16_t> ranked = f.Control().Engine().RankedSchools();
    auto click = [](QPlainTextEdit* pane, int line) {
      pane->verticalScrollBar()->setValue(line);
      QTextCursor at(pane->document()->findBlockByNumber(line));
      QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(at).center());
    };
    click(Find<QPlainTextEdit>(f, "SortedSchMemo"), 4);
    QCOMPARE(SpinOf(f, "SchSpin")->Value(), ranked[4]);
    QCOMPARE(Lines(f, "SchRecMemo").value(0),
             QString("ΟΝΟΜΑ ΣΧΟΛΗΣ:   ΣΧΟΛΗ No.%1").arg(ranked[4], 4, 10, QChar('0')));

    auto* log = Find<QPlainTextEdit>(f, "ReportSpace");
    int at = 0;
    for (const QString& l : Lines(f, "ReportSpace")) {
      if (l.startsWith("Σχολή 017: ")) break;
      ++at;
    }
    click(log, at);
    QCOMPARE(SpinOf(f, "SchSpin")->Value(), 17);

    auto* sorted = Find<QPlainTextEdit>(f, "SortedSchMemo");
    sorted->selectAll();  // as a drag over the lines leaves it when the button comes up
    QTest::mouseRelease(sorted->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(SpinOf(f, "SchSpin")->Value(), 17);

    // A choice in the student view selects its school; a line of the school view's list
    // selects the student it names, here its first admitted.
    Type(SpinOf(f, "SIDspin"), "9");
    click(Find<QPlainTextEdit>(f, "StudRecMemo"), 4);
    const uint16_t second = f.Control().Engine().Tables().Choice(9)[2];
    QCOMPARE(SpinOf(f, "SchSpin")->Value(), second);
    click(Find<QPlainTextEdit>(f, "SchRecMemo"), 4);
    QVERIFY(SpinOf(f, "SIDspin")->Value() != 9);
    const QString admitted = Lines(f, "StudRecMemo").value(2);
    QVERIFY2(admitted.startsWith(
                 QString("ΕΙΣΑΓΩΓΗ: 1ος στη ΣΧΟΛΗ No.%1 (").arg(second, 4, 10, QChar('0'))),
             qPrintable(admitted));
  }

  // The same clicks as the command line's golden run give the same panes, line by line.
  void ManualRunMatchesCommandLine() {
    const auto expected = ReadPanes(PLACESIM_GOLDEN_DIR "/manual_5000x10.txt");
    QVERIFY(expected.size() == 5);
    TForm1 f;
    Type(SpinOf(f, "TotStudSpin"), "5");
    Type(SpinOf(f, "TotChSpin"), "1");
    Click(f, "InitBtn");
    Click(f, "SortBtn");
    Click(f, "ExecBtn");
    Type(SpinOf(f, "SIDspin"), "1");
    Type(SpinOf(f, "SchSpin"), "196");
    const auto actual = WindowPanes(f);
    for (const auto& [name, lines] : expected) {
      QVERIFY2(actual.count(name), qPrintable(name));
      const QStringList& got = actual.at(name);
      for (qsizetype i = 0; i < std::min(got.size(), lines.size()); ++i) QCOMPARE(got[i], lines[i]);
      QCOMPARE(got.size(), lines.size());
    }
    QCOMPARE(actual.size(), expected.size());
  }

  // The window after an automatic run with the defaults, kept in PLACESIM_SCREENSHOT when set.
  void Screenshot() {
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Click(f, "AutoRunBtn");
    QCOMPARE(Lines(f, "SortedSchMemo").size(), 300);
    const QImage shot = f.grab().toImage();
    if (const QString path = qEnvironmentVariable("PLACESIM_SCREENSHOT"); !path.isEmpty())
      QVERIFY2(shot.save(path), qPrintable(path));

    const QRect log = Find<QWidget>(f, "ReportSpace")->geometry().adjusted(4, 4, -20, -20);
    int dark = 0;
    for (int y = log.top(); y < log.bottom(); ++y)
      for (int x = log.left(); x < log.right(); ++x)
        dark += qGray(shot.pixel(qRound(x * shot.devicePixelRatio()),
                                 qRound(y * shot.devicePixelRatio()))) < 96;
    QVERIFY2(dark > 500, "the report log shows no text");
  }
};

// A scale factor that is no positive number is dropped before Qt reads it.
void BadScaleFactor() {
  const std::pair<const char*, bool> cases[] = {{"0", false},   {"nan", false}, {"-1", false},
                                                {"inf", false}, {"x", false},   {"1.5", true},
                                                {"2", true}};
  for (auto [factor, kept] : cases) {
    qputenv("QT_SCALE_FACTOR", factor);
    ui::DropBadScaleFactor();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR") != kept) qFatal("QT_SCALE_FACTOR=%s", factor);
  }
  qunsetenv("QT_SCALE_FACTOR");
}

// The program's own start: the scale factor the environment gives is checked first (the test
// window_tests_bad_scale runs with QT_SCALE_FACTOR=0).
int main(int argc, char** argv) {
  const QByteArray given = qgetenv("QT_SCALE_FACTOR");
  BadScaleFactor();
  if (!given.isNull()) qputenv("QT_SCALE_FACTOR", given);
  ui::DropBadScaleFactor();
  QApplication app(argc, argv);
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "window_test.moc"
