// Some thousands of random clicks, keys, pastes, arrow steps and selector moves on the window's
// area, each mirrored on headless controls. After every event the enabled states must follow the
// state table, and the boxes and panes must hold what the run control wrote to the twin, apart
// from text the test itself typed into a pane.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <array>
#include <functional>
#include <random>

#include "text/cp1253.h"
#include "ui/headless.h"
#include "ui/qt/form.h"
#include "ui/qt/spinbox.h"

using ui::Box;
using ui::Ctl;
using ui::Pane;
using ui::Spin;

namespace {

constexpr int kEvents = 4000;
constexpr uint32_t kSeed = 20021;

// The enabled states of InitBtn SortBtn ExecBtn AutoRunBtn and the two selectors after each run
// button, as the state table gives them; a placement changes none.
enum Row { Start, AfterInit, AfterSort, AfterAutoRun };
constexpr const char* kRows[] = {"100100", "110111", "111111", "100111"};

const char* const kButtons[] = {"InitBtn", "SortBtn", "ExecBtn", "AutoRunBtn"};
const char* const kSpins[] = {"TotStudSpin", "TotChSpin", "SIDspin", "SchSpin"};  // as Spin
const char* const kBoxes[] = {"DoRefresh", "LinkChkBox"};                         // as Box
const char* const kPanes[] = {"ReportSpace", "SortedSchMemo", "StudRecMemo", "SchRecMemo"};

double Frozen() {
  return 0;  // both sides print the same times
}

QString Utf8(const std::string& cp1253) {
  return QString::fromUtf8(text::ToUtf8(cp1253));
}

// Keys that type these characters; QTest knows keys for ASCII only.
void TypeChars(QWidget* w, const QString& chars) {
  for (const QChar c : chars) {
    if (c.unicode() < 128) {
      QTest::keyClicks(w, QString(c));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// What a pane holds beyond the run control's lines: the whole text as the test's last edit left
// it, and how many of the twin's lines existed then; later lines are appended after it.
struct Typed {
  bool any = false;
  QString text;
  size_t from = 0;
};

class Session {
 public:
  Session() : f_(nullptr, Frozen), twin_(Frozen), rng_(kSeed) {
    f_.show();
    for (int s = 0; s < 4; ++s) {
      spins_[s] = f_.findChild<ui::TSpinBox*>(kSpins[s]);
      // The user's change of the text reaches this slot last: the box's own slot comes first,
      // and the changes its handler makes from there arrive here, nested, before it.
      QObject::connect(spins_[s]->findChild<QLineEdit*>(), &QLineEdit::textChanged,
                       [this, s](const QString& t) { edited_[s] = t.isNull() ? QString("") : t; });
    }
    for (int b = 0; b < 2; ++b) boxes_[b] = f_.findChild<QCheckBox*>(kBoxes[b]);
    for (int p = 0; p < 4; ++p) panes_[p] = f_.findChild<QPlainTextEdit*>(kPanes[p]);
    for (int b = 0; b < 4; ++b) buttons_[b] = f_.findChild<QPushButton*>(kButtons[b]);
  }

  ui::TForm1& Form() { return f_; }

  // One random event; returns what it was, for the failure message.
  QString Event() {
    for (QString& e : edited_) e = QString();
    const uint32_t kind = Pick(100);
    if (kind < 16) return ClickButton(static_cast<int>(Pick(4)));
    if (kind < 20) return ClickBox(static_cast<int>(Pick(2)));
    if (kind < 60) return SpinEvent(static_cast<int>(Pick(4)));
    return PaneEvent(static_cast<int>(Pick(4)));
  }

  // Empty when the window agrees with the state table and with its twin.
  QString Differences() {
    QString diff;
    QString enabled;
    for (const char* name : {"InitBtn", "SortBtn", "ExecBtn", "AutoRunBtn", "SIDspin", "SchSpin"})
      enabled += f_.findChild<QWidget*>(name)->isEnabled() ? u'1' : u'0';
    if (enabled != kRows[row_]) diff += " enabled " + enabled + ", table " + kRows[row_] + ";";
    for (int c = 0; c < ui::kCtls; ++c)
      if (twin_.Enabled(static_cast<Ctl>(c)) != (kRows[row_][c] == '1'))
        diff += QString(" twin's control %1 enabled wrongly;").arg(c);
    const core::Tables& mine = f_.Control().Engine().Tables();
    const core::Tables& its = twin_.Control().Engine().Tables();
    const uint32_t mySeed = f_.Control().Engine().Seed(), itsSeed = twin_.Control().Engine().Seed();
    if (mine.TotStud != its.TotStud || mine.TotCh != its.TotCh || mySeed != itsSeed)
      diff += QString(" population %1x%2 seed %3, twin's %4x%5 seed %6;")
                  .arg(mine.TotStud)
                  .arg(mine.TotCh)
                  .arg(mySeed)
                  .arg(its.TotStud)
                  .arg(its.TotCh)
                  .arg(itsSeed);
    for (int s = 0; s < 4; ++s) {
      const QString shown = spins_[s]->findChild<QLineEdit*>()->text();
      const QString twin = QString::fromStdString(twin_.Spinbox(static_cast<Spin>(s)).Text());
      if (shown != twin) diff += QString(" %1 shows %2, twin %3;").arg(kSpins[s], shown, twin);
    }
    for (int b = 0; b < 2; ++b)
      if (boxes_[b]->isChecked() != twin_.Checked(static_cast<Box>(b)))
        diff += QString(" %1 checked wrongly;").arg(kBoxes[b]);
    const QString progress = f_.findChild<QLineEdit*>("QSortIter")->text();
    if (progress != Utf8(twin_.ProgressText())) diff += " progress " + progress + ";";
    for (int p = 0; p < 4; ++p)
      if (!PaneHolds(p))
        diff += QString(" %1 shows [%2], twin [%3];")
                    .arg(kPanes[p], panes_[p]->toPlainText().right(300),
                         Utf8(twin_.Lines(static_cast<Pane>(p)).empty()
                                  ? ""
                                  : twin_.Lines(static_cast<Pane>(p)).back()));
    return diff;
  }

 private:
  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  QString ClickButton(int b) {
    const auto ctl = static_cast<Ctl>(b);
    if (Pick(4) == 0)
      QTest::keyClick(buttons_[b], Qt::Key_Space);
    else
      QTest::mouseClick(buttons_[b], Qt::LeftButton);
    if (twin_.Enabled(ctl)) {
      ui::RunControl& c = twin_.Control();
      const std::function<void()> clicks[] = {[&] { c.InitBtnClick(); }, [&] { c.SortBtnClick(); },
                                              [&] { c.ExecBtnClick(); },
                                              [&] { c.AutoRunBtnClick(); }};
      clicks[b]();
      const Row after[] = {AfterInit, AfterSort, row_, AfterAutoRun};
      row_ = after[b];
    }
    return QString("click ") + kButtons[b];
  }

  QString ClickBox(int b) {
    QTest::mouseClick(boxes_[b], Qt::LeftButton, {}, QPoint(6, boxes_[b]->height() / 2));
    twin_.SetChecked(static_cast<Box>(b), !twin_.Checked(static_cast<Box>(b)));
    return QString("click ") + kBoxes[b];
  }

  // Numbers mostly of the size the box holds, small populations being quick; now and then
  // anything: signs, letters, 11 to 25 digits.
  QString Number(int s) {
    const ui::SpinRange& r = ui::RangeOf(static_cast<Spin>(s));
    switch (Pick(8)) {
      case 0:
        return QString::number(static_cast<qint64>(Pick(1000000000)) * 1000 + Pick(1000));
      case 1:
        return QString("-%1").arg(Pick(100000));
      case 2:
        return QString("+") + QString::number(Pick(50));
      case 3:
        return QString("1x") + QString::number(Pick(9));
      case 4:
        return QString(static_cast<qsizetype>(11 + Pick(15)), u'9');
      default: {
        const int32_t hi = s == 0 ? 15000 : s == 2 ? 20000 : r.max;
        return QString::number(r.min + static_cast<int32_t>(Pick(hi - r.min + 1)));
      }
    }
  }

  void Paste(QWidget* target) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (Pick(4)) {
      case 0:
        clipboard->clear();
        break;
      case 1:
        clipboard->setMimeData(new QMimeData);  // data of no format
        break;
      case 2:
        clipboard->setText("ΣΧΟΛΗ No.0042\nΜΑΘΗΤΗΣ");
        break;
      default:
        clipboard->setText(Number(0));
    }
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
  }

  QString SpinEvent(int s) {
    ui::TSpinBox* box = spins_[s];
    QString what;
    switch (Pick(7)) {
      case 0:
      case 1: {
        what = Number(s);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Each key is an edit of its own, and the handlers act on it before the next.
        for (const QChar key : what) {
          QTest::keyClicks(box, QString(key));
          Mirror(s);
        }
        what = "type " + what;
        break;
      }
      case 2:
        QTest::keyClick(box, Pick(2) ? Qt::Key_Up : Qt::Key_Down);
        what = "arrow key";
        break;
      case 3: {
        QStyleOptionSpinBox opt;
        opt.initFrom(box);
        opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        opt.frame = true;
        const auto arrow = Pick(2) ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
        const QRect r = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, arrow, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, r.center());
        what = "arrow click";
        break;
      }
      case 4: {
        const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End,
                                Qt::Key_Left,      Qt::Key_0,      Qt::Key_5,    Qt::Key_Minus};
        QTest::keyClick(box, keys[Pick(8)]);
        what = "key";
        break;
      }
      case 5:
        Paste(box);
        what = "paste";
        break;
      default: {
        // The box loses the focus to a button, as a click elsewhere would take it.
        if (box->isEnabled()) {
          box->setFocus();
          buttons_[3]->setFocus();
        }
        what = "focus away";
      }
    }
    Mirror(s);
    return QString("%1 on %2").arg(what, kSpins[s]);
  }

  // The twin gets the user's text; its handlers make the rest, as the window's must have.
  void Mirror(int s) {
    if (!edited_[s].isNull() &&
        twin_.Spinbox(static_cast<Spin>(s)).SetText(edited_[s].toStdString()))
      Changed(static_cast<Spin>(s));
    edited_[s] = QString();
  }

  void Changed(Spin spin) { twin_.Control().SpinChange(spin); }

  QString PaneEvent(int p) {
    QPlainTextEdit* pane = panes_[p];
    const int revision = pane->document()->revision();
    QString what;
    switch (Pick(6)) {
      case 0:
        Paste(pane);
        what = "paste";
        break;
      case 1:
        TypeChars(pane, Pick(2) ? "Βάση 1234" : "x");
        what = "type";
        break;
      case 2: {
        const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Up,
                                Qt::Key_Down,   Qt::Key_Home,      Qt::Key_End,    Qt::Key_PageUp};
        QTest::keyClick(pane, keys[Pick(8)]);
        what = "key";
        break;
      }
      case 3:
        QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pane, Pick(3) ? Qt::Key_C : Qt::Key_X, Qt::ControlModifier);
        what = "copy or cut all";
        break;
      case 4:
        QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        what = "copy the last line";
        break;
      default:
        QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_Backspace);
        what = "erase all";
    }
    if (pane->document()->revision() != revision)
      typed_[p] = {true, pane->toPlainText(), twin_.Lines(static_cast<Pane>(p)).size()};
    return QString("%1 in %2").arg(what, kPanes[p]);
  }

  // The pane holds the twin's lines, or the test's text with the twin's later lines after it.
  bool PaneHolds(int p) {
    const std::vector<std::string>& lines = twin_.Lines(static_cast<Pane>(p));
    auto joined = [&](size_t from) {
      QStringList out;
      for (size_t i = from; i < lines.size(); ++i) out.append(Utf8(lines[i]));
      return out.join(u'\n');
    };
    const QString shown = panes_[p]->toPlainText();
    // The twin's log only grows, so the test's text and what followed it are looked at first.
    if (const Typed& t = typed_[p]; t.any && t.from <= lines.size()) {
      const QString later = joined(t.from);
      if (shown == (later.isEmpty() ? t.text : t.text.isEmpty() ? later : t.text + u'\n' + later))
        return true;
    }
    if (shown != joined(0)) return false;
    typed_[p] = {};  // a view cleared and filled again holds no more of the test's text
    return true;
  }

  ui::TForm1 f_;
  ui::Headless twin_;
  std::mt19937 rng_;
  Row row_ = Start;
  std::array<ui::TSpinBox*, 4> spins_{};
  std::array<QCheckBox*, 2> boxes_{};
  std::array<QPlainTextEdit*, 4> panes_{};
  std::array<QPushButton*, 4> buttons_{};
  std::array<QString, 4> edited_;
  std::array<Typed, 4> typed_;
};

}  // namespace

class RandomEvents : public QObject {
  Q_OBJECT

 private slots:
  void WindowFollowsTheStateTableAndItsTwin() {
    Session s;
    QVERIFY(QTest::qWaitForWindowExposed(&s.Form()));
    QCOMPARE(s.Differences(), QString());
    QStringList recent;
    for (int i = 0; i < kEvents; ++i) {
      recent.append(s.Event());
      if (recent.size() > 8) recent.removeFirst();
      const QString diff = s.Differences();
      if (!diff.isEmpty())
        QFAIL(qPrintable(QString("after event %1 (%2):%3").arg(i).arg(recent.join(", "), diff)));
    }
    qInfo("%d events", kEvents);
  }
};

QTEST_MAIN(RandomEvents)
#include "random_test.moc"
