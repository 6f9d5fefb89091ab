#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <map>

#include "find.h"
#include "ui/qt/form.h"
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

    const QStringList order = {"ReportSpace", "InitBtn",    "SortBtn",      "TotStudSpin",
                               "QSortIter",   "DoRefresh",  "ExecBtn",      "SchRecMemo",
                               "StudRecMemo", "SIDspin",    "SchSpin",      "AutoRunBtn",
                               "TotChSpin",   "LinkChkBox", "SortedSchMemo"};
    QStringList chain;
    QWidget* w = log;
    do {
      if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
        chain.append(w->objectName());
      w = w->nextInFocusChain();
    } while (w != log);
    QCOMPARE(chain, order);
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

  // Each key's text: the clamps of the two parameter boxes act while the user types.
  void Typing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("students below minimum") << "TotStudSpin"
                                            << "3" << QStringList{"5000"};
    QTest::newRow("students sixth digit") << "TotStudSpin"
                                          << "300" << QStringList{"5000", "50000", "200000"};
    QTest::newRow("choices") << "TotChSpin"
                             << "500" << QStringList{"10", "100", "100"};
    QTest::newRow("choices partly typed") << "TotChSpin"
                                          << "42" << QStringList{"10", "100"};
  }
  void Typing() {
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QStringList, texts);
    TForm1 f;
    TSpinBox* spin = SpinOf(f, qPrintable(box));
    Empty(spin);
    QStringList seen;
    for (QChar key : keys) {
      QTest::keyClick(spin, key.toLatin1());
      seen.append(Text(spin));
    }
    QCOMPARE(seen, texts);
  }

  void EmptiedBoxReadsAsMinimum() {
    TForm1 f;
    TSpinBox* students = SpinOf(f, "TotStudSpin");
    TSpinBox* choices = SpinOf(f, "TotChSpin");
    Empty(students);
    Empty(choices);
    QCOMPARE(Text(students), "");
    QCOMPARE(students->Value(), 5000);
    QCOMPARE(choices->Value(), 10);
    Click(f, "InitBtn");
    QCOMPARE(f.Control().Engine().Tables().TotStud, 5000);
    QCOMPARE(f.Control().Engine().Tables().TotCh, 10);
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

  // Every text change raises Changed once, by typing or by the program; the same text none.
  void ChangeSignal() {
    TSpinBox box(5, 1, 10, 3);
    QSignalSpy changed(&box, &TSpinBox::Changed);
    box.SetValue(5);
    QCOMPARE(changed.count(), 0);
    box.SetValue(42);
    QCOMPARE(Text(&box), "10");
    QCOMPARE(changed.count(), 1);
    QTest::keyClicks(&box, "x");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(box.Value(), 1);  // not a whole number
    Empty(&box);
    QTest::keyClicks(&box, "77");
    QCOMPARE(changed.count(), 5);  // emptied, 7, 77
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&box, &out);
    QCOMPARE(Text(&box), "10");
    QCOMPARE(changed.count(), 6);
    box.stepBy(-1);
    QCOMPARE(Text(&box), "7");

    TSpinBox unlimited(0, 0, 0, 1);
    unlimited.SetValue(-300);
    QCOMPARE(Text(&unlimited), "-300");
  }

  // A number beyond 32 bits reads as the nearest end of the box's range, as any number past it
  // does, whether typed or pasted.
  void NumbersBeyond32Bits() {
    TForm1 f;
    Find<QCheckBox>(f, "DoRefresh")->setChecked(false);
    const std::pair<const char*, const char*> cases[] = {{"99999999999", "200000"},
                                                         {"-99999999999", "5000"},
                                                         {"+99999999999999999999999", "200000"}};
    TSpinBox* students = SpinOf(f, "TotStudSpin");
    for (auto [number, shown] : cases) {
      QGuiApplication::clipboard()->setText(number);
      QTest::keyClick(students, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(students, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(Text(students), shown);
    }
    Type(SpinOf(f, "TotChSpin"), "99999999999");
    QCOMPARE(Text(SpinOf(f, "TotChSpin")), "100");
    QGuiApplication::clipboard()->setText("99999999999");
    QTest::keyClick(students, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(students, Qt::Key_V, Qt::ControlModifier);
    Click(f, "InitBtn");
    QCOMPARE(f.Control().Engine().Tables().TotStud, 200000);
    QCOMPARE(f.Control().Engine().Tables().TotCh, 100);
  }

  // Pasting with nothing on the clipboard, or data of no format, leaves a pane as it was (Qt
  // 6.4 crashes on the latter); text still pastes.
  void PasteIntoPanes() {
    TForm1 f;
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const char* name : {"ReportSpace", "SortedSchMemo", "StudRecMemo", "SchRecMemo"}) {
      auto* pane = Find<QPlainTextEdit>(f, name);
      clipboard->setMimeData(new QMimeData);
      QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
      pane->paste();
      clipboard->clear();
      QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(pane->toPlainText(), "");
      clipboard->setText("ΣΧΟΛΗ");
      QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(pane->toPlainText(), "ΣΧΟΛΗ");
    }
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

    sid->SetValue(unplaced);
    QCOMPARE(Lines(f, "StudRecMemo").value(2), "ΕΙΣΑΓΩΓΗ: (δεν εισήχθη)");
    QVERIFY(Lines(f, "SchRecMemo").isEmpty());
    QCOMPARE(sch->Value(), t.Stud[placed].School);

    Type(sid, "150000");  // above the 100000 students
    QCOMPARE(Text(sid), "100000");
    QCOMPARE(Lines(f, "StudRecMemo").value(0), "ΟΝΟΜΑ:    ΜΑΘΗΤΗΣ No.100000");

    Find<QCheckBox>(f, "LinkChkBox")->setChecked(false);
    sch->SetValue(1);
    sid->SetValue(placed);
    QCOMPARE(sch->Value(), 1);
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

  // The window after an automatic run with the defaults; the picture is kept as an artifact.
  void Screenshot() {
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Click(f, "AutoRunBtn");
    QCOMPARE(Lines(f, "SortedSchMemo").size(), 300);
    const QImage shot = f.grab().toImage();
    const QString path = qEnvironmentVariable("PLACESIM_SCREENSHOT", "window.png");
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

QTEST_MAIN(WindowTest)
#include "window_test.moc"
