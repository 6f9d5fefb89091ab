// Some thousands of random clicks, keys, pastes, arrow steps and selector moves on the window's
// area, each mirrored on headless controls. After every event the enabled states must follow the
// state table, and the boxes and panes must hold what the run control wrote to the twin: the
// panes take no edits, a box's value changes when what was typed is committed, and the views are
// built again after every step, as the window promises.
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <functional>
#include <optional>
#include <random>

#include "text/cp1253.h"
#include "text/whole.h"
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

// The headless controls with the window's rule for its views: after every handler a view that
// the tables have moved past is built again, and so is a school view the link box emptied.
class Twin final : public ui::Headless {
 public:
  Twin() : ui::Headless(Frozen) {}

  void Clear(Pane pane) override {
    if (pane == Pane::Student) studentAt_ = Control().Engine().Version();
    if (pane == Pane::School) schoolAt_ = Control().Engine().Version();
    ui::Headless::Clear(pane);
  }

  // Runs a handler as the window runs one.
  template <class F>
  void Handle(F&& handler) {
    handler();
    const core::Engine& e = Control().Engine();
    if (e.Tables().TotStud == 0) return;
    if (studentAt_ != e.Version()) Control().SIDspinChange();
    if (schoolAt_ != e.Version() || Lines(Pane::School).empty()) Control().SchSpinChange();
  }

 private:
  std::optional<uint64_t> studentAt_, schoolAt_;
};

class Session : public QObject {
 public:
  Session() : f_(nullptr, Frozen), rng_(kSeed) {
    f_.show();
    for (int s = 0; s < 4; ++s) {
      spins_[s] = f_.findChild<ui::TSpinBox*>(kSpins[s]);
      spins_[s]->installEventFilter(this);
      // The user's edit reaches this slot after the box's own, and after the handlers that one
      // ran; the twin then takes the same edit.
      QObject::connect(spins_[s]->findChild<QLineEdit*>(), &QLineEdit::textEdited,
                       [this, s](const QString& t) { Edited(s, t); });
    }
    for (int b = 0; b < 2; ++b) boxes_[b] = f_.findChild<QCheckBox*>(kBoxes[b]);
    for (int p = 0; p < 4; ++p) panes_[p] = f_.findChild<QPlainTextEdit*>(kPanes[p]);
    for (int b = 0; b < 4; ++b) buttons_[b] = f_.findChild<QPushButton*>(kButtons[b]);
  }

  ~Session() override {
    for (ui::TSpinBox* box : spins_) box->removeEventFilter(this);
  }

  ui::TForm1& Form() { return f_; }

  // One random event; returns what it was, for the failure message.
  QString Event() {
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
      const ui::SpinModel& twin = twin_.Spinbox(static_cast<Spin>(s));
      if (spins_[s]->Value() != twin.Value())
        diff += QString(" %1 holds %2, twin %3;")
                    .arg(kSpins[s])
                    .arg(spins_[s]->Value())
                    .arg(twin.Value());
      // Only the box with the focus may show what was typed and not yet committed.
      const QString shown = spins_[s]->findChild<QLineEdit*>()->text();
      if (!spins_[s]->hasFocus() && shown != QString::fromStdString(twin.Text()))
        diff += QString(" %1 shows %2, twin %3;")
                    .arg(kSpins[s], shown, QString::fromStdString(twin.Text()));
    }
    for (int b = 0; b < 2; ++b)
      if (boxes_[b]->isChecked() != twin_.Checked(static_cast<Box>(b)))
        diff += QString(" %1 checked wrongly;").arg(kBoxes[b]);
    const QString progress = f_.findChild<QLineEdit*>("QSortIter")->text();
    if (progress != Utf8(twin_.ProgressText())) diff += " progress " + progress + ";";
    for (int p = 0; p < 4; ++p)
      if (!PaneHolds(p)) {
        const auto& lines = twin_.Lines(static_cast<Pane>(p));
        diff += QString(" %1 shows %2 lines ending [%3], twin %4 ending [%5];")
                    .arg(kPanes[p])
                    .arg(panes_[p]->document()->blockCount())
                    .arg(panes_[p]->document()->lastBlock().text())
                    .arg(lines.size())
                    .arg(lines.empty() ? QString() : Utf8(lines.back()));
      }
    return diff;
  }

 protected:
  // Leaving a box commits what was typed, whatever took the focus.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut)
      for (int s = 0; s < 4; ++s)
        if (watched == spins_[s]) Commit(s);
    return false;
  }

 private:
  // The pane holds the twin's lines. The log and the sorted list only grow, so their lines are
  // compared once each; the count of characters stands for the lines compared before.
  bool PaneHolds(int p) {
    const std::vector<std::string>& lines = twin_.Lines(static_cast<Pane>(p));
    const QTextDocument* doc = panes_[p]->document();
    Checked& done = checked_[p];
    const bool grows = p == static_cast<int>(Pane::Report) || p == static_cast<int>(Pane::Sorted);
    if (!grows || lines.size() < done.lines) done = {};
    if (lines.empty()) return doc->isEmpty();
    if (static_cast<size_t>(doc->blockCount()) != lines.size()) return false;
    for (size_t i = done.lines; i < lines.size(); ++i) {
      const QString line = Utf8(lines[i]);
      if (doc->findBlockByNumber(static_cast<int>(i)).text() != line) return false;
      done.chars += line.size() + 1;  // and the line's end
    }
    done.lines = lines.size();
    return doc->characterCount() == done.chars;
  }

  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  QString Typed(int s) const { return spins_[s]->findChild<QLineEdit*>()->text(); }

  // A live box takes a typed number within its range at once.
  void Edited(int s, const QString& text) {
    if (s != static_cast<int>(Spin::SID) && s != static_cast<int>(Spin::Sch)) return;
    const std::string typed = text.toStdString();
    ui::SpinModel& box = twin_.Spinbox(static_cast<Spin>(s));
    int32_t v = 0;
    if (text::ReadWhole(typed, v) == text::Whole::Number && box.Limit(v) == v)
      twin_.Handle([&] {
        if (box.SetText(typed)) Changed(static_cast<Spin>(s));
      });
  }

  void Commit(int s) { Commit(s, Typed(s)); }
  void Commit(int s, const QString& typed) {
    twin_.Handle([&] { twin_.Commit(static_cast<Spin>(s), typed.toStdString()); });
  }

  // An arrow steps from what the box shows, committed; at the end of the range it does nothing.
  void Step(int s, int steps) {
    if (!spins_[s]->isEnabled()) return;
    ui::SpinModel& box = twin_.Spinbox(static_cast<Spin>(s));
    ui::SpinModel next = box;
    next.SetText(box.Committed(Typed(s).toStdString()));
    if (next.Step(steps))
      twin_.Handle([&] {
        if (box.SetText(next.Text())) Changed(static_cast<Spin>(s));
      });
  }

  QString ClickButton(int b) {
    const auto ctl = static_cast<Ctl>(b);
    std::array<QString, 4> typed;
    for (int s = 0; s < 4; ++s) typed[s] = Typed(s);
    if (Pick(4) == 0)
      QTest::keyClick(buttons_[b], Qt::Key_Space);
    else
      QTest::mouseClick(buttons_[b], Qt::LeftButton);
    if (twin_.Enabled(ctl)) {
      // A step commits first what the box with the focus holds typed; a click took the focus,
      // which committed it then.
      for (int s = 0; s < 4; ++s)
        if (spins_[s]->hasFocus()) Commit(s, typed[s]);
      ui::RunControl& c = twin_.Control();
      const std::function<void()> clicks[] = {[&] { c.InitBtnClick(); }, [&] { c.SortBtnClick(); },
                                              [&] { c.ExecBtnClick(); },
                                              [&] { c.AutoRunBtnClick(); }};
      twin_.Handle(clicks[b]);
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
    box->setFocus();  // a user types into the box he is in; leaving another commits it
    QString what;
    switch (Pick(8)) {
      case 0:
      case 1: {
        what = Number(s);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, what);
        what = "type " + what;
        break;
      }
      case 2: {
        const bool up = Pick(2);
        Step(s, up ? 1 : -1);
        QTest::keyClick(box, up ? Qt::Key_Up : Qt::Key_Down);
        what = "arrow key";
        break;
      }
      case 3: {
        QStyleOptionSpinBox opt;
        opt.initFrom(box);
        opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        opt.frame = true;
        const bool up = Pick(2);
        const QRect r = box->style()->subControlRect(
            QStyle::CC_SpinBox, &opt, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box);
        Step(s, up ? 1 : -1);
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
      case 6:
        if (box->isEnabled()) Commit(s);
        QTest::keyClick(box, Qt::Key_Return);
        what = "Enter";
        break;
      default:
        // The box loses the focus to a button, as a click elsewhere would take it.
        buttons_[3]->setFocus();
        what = "focus away";
    }
    return QString("%1 on %2").arg(what, kSpins[s]);
  }

  void Changed(Spin spin) { twin_.Control().SpinChange(spin); }

  // Nothing a user does in a pane changes it.
  QString PaneEvent(int p) {
    QPlainTextEdit* pane = panes_[p];
    pane->setFocus();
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
        QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
        what = "undo";
        break;
      default:
        QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_Backspace);
        what = "erase all";
    }
    return QString("%1 in %2").arg(what, kPanes[p]);
  }

  ui::TForm1 f_;
  Twin twin_;
  std::mt19937 rng_;
  Row row_ = Start;
  std::array<ui::TSpinBox*, 4> spins_{};
  std::array<QCheckBox*, 2> boxes_{};
  std::array<QPlainTextEdit*, 4> panes_{};
  std::array<QPushButton*, 4> buttons_{};
  struct Checked {
    size_t lines = 0;
    qsizetype chars = 0;
  };
  std::array<Checked, 4> checked_;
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
