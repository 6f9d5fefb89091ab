/*
 * Helpers shared by the windows: they turn Windows-1253 text into Qt strings, read the form's
 * selected student, choose a monospaced font, place windows on a screen, and set up clicks,
 * warnings and language. Placement works from the screen's available area less the window frame,
 * using real margins once the window is framed and an estimate before that. Sizing comes before
 * positioning, since the position depends on the final outer size. Objects created here are handed
 * to a Qt parent, which deletes them.
 */
#include "ui/qt/qtext.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <new>
#include <optional>

#include "core/tables.h"
#include "text/cp1253.h"
#include "text/numtext.h"
#include "ui/qt/form.h"

namespace ui {
namespace {

// Watches the viewport of one pane and is owned by that pane, so pane_ stays valid as long as the
// filter exists. It returns false throughout, leaving the pane's own mouse handling untouched.
class LineClicks final : public QObject {
 public:
  LineClicks(QPlainTextEdit* pane, std::function<void(int, const QString&)> act)
      : QObject(pane), pane_(pane), act_(std::move(act)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* click = static_cast<QMouseEvent*>(event);
    // A drag or double click that selected text is meant for copying, so it does not count as a
    // click on the line.
    if (click->button() != Qt::LeftButton || pane_->textCursor().hasSelection()) return false;
    const QTextCursor at = pane_->cursorForPosition(click->position().toPoint());
    act_(at.blockNumber(), at.block().text());
    return false;
  }

 private:
  QPlainTextEdit* pane_;
  std::function<void(int, const QString&)> act_;
};

}  // namespace

QString Text(std::string_view cp1253) {
  return QString::fromStdString(text::ToUtf8(cp1253));
}

QString Join(const std::vector<std::string>& cp1253) {
  QStringList lines;
  for (const std::string& line : cp1253) lines << Text(line);
  return lines.join(u'\n');
}

QString SchoolNo(int32_t school) {
  return QString::fromStdString(text::PadNum(school, 3, true));
}

int32_t SelectedStudent(TForm1& form) {
  const int32_t s = form.Value(Spin::SID);
  // The box can hold a number beyond the loaded population, and students count from 1, which
  // leaves 0 free to mean none.
  return s >= 1 && s <= form.Control().Engine().Tables().TotStud ? s : 0;
}

uint16_t SelectedScore(TForm1& form) {
  const int32_t s = SelectedStudent(form);
  return s ? form.Control().Engine().Tables().Stud[s].Score
           : static_cast<uint16_t>((core::GenMinScore + core::GenMaxScore) / 2);
}

bool Monospaced(const QFont& font) {
  const QFontMetrics m(font);
  const int width = m.horizontalAdvance(u'0');
  // Each sample must exist in the font itself, because a substituted glyph could have another
  // width, and must advance exactly as far as the digit 0.
  for (const QChar c : QStringLiteral("ΣΧΟΛΗάςώΒ=#[.:-Wi "))
    if (!m.inFont(c) || m.horizontalAdvance(c) != width) return false;
  return true;
}

QFont Font(const char* family, int points, QFont::StyleHint hint) {
  QFont f(family, points);
  f.setStyleHint(hint);
  if (hint != QFont::Monospace) return f;
  f.setFixedPitch(true);
  if (Monospaced(f)) return f;
  // The family may resolve to a font that lacks Greek or whose widths differ; the columns of the
  // reports need one that is monospaced in both.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(points);
  // When neither font passes, the requested family is still returned, so columns may then be
  // uneven.
  return Monospaced(fixed) ? fixed : f;
}

namespace {

// The frame as the window manager has it once it framed the window, else none.
std::optional<QMargins> Framed(const QWidget* window, const QRect& room) {
  if (const QWindow* handle = window->windowHandle(); handle && handle->isVisible()) {
    const QMargins m = handle->frameMargins();
    // Margins without a top, or taking half the room or more, are treated as not yet known.
    if (m.left() >= 0 && m.top() > 0 && m.right() >= 0 && m.bottom() >= 0 &&
        m.left() + m.right() < room.width() / 2 && m.top() + m.bottom() < room.height() / 2)
      return m;
  }
  return std::nullopt;
}

// The frame, or before the window manager framed the window, room for a usual one.
QMargins FrameOf(const QWidget* window, const QRect& room) {
  return Framed(window, room).value_or(QMargins(4, 28, 4, 4));
}

// Window managers differ on whether a window not framed yet is placed by its frame or by its
// inside, so the room left above it is that of a frame's top either way.
QRect Room(const QWidget* window, const QScreen* screen) {
  const QRect room = screen->availableGeometry();
  // On a 1920x1080 area at 0,0 an unframed window gets a room starting at y 28 and 1052 high;
  // ShrinkToScreen then takes off the estimated frame, leaving at most 1912x1020.
  return room.adjusted(0, Framed(window, room) ? 0 : FrameOf(window, room).top(), 0, 0);
}

}  // namespace

void Present(QWidget* window, const QWidget* near) {
  // A window already open keeps the place and size its user gave it and only comes to the front.
  if (!window->isVisible()) FitOnScreen(window, near);
  window->show();
  window->raise();
  window->activateWindow();
}

void ShrinkToScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect room = Room(window, screen);
  const QSize most = room.size().shrunkBy(FrameOf(window, room));
  // The minimum hint is itself capped, so the screen limit wins: with a limit of 800, a width of
  // 500 grows to 600 for a hint of 600, but only to 800 for a hint of 1000.
  window->resize(
      window->size().boundedTo(most).expandedTo(window->minimumSizeHint().boundedTo(most)));
}

void FitOnScreen(QWidget* window, const QWidget* near) {
  const QScreen* screen = (near ? near : window)->screen();
  if (!screen) return;
  const QRect room = Room(window, screen);
  ShrinkToScreen(window);
  // A window's position is that of its frame.
  const QSize outer = window->size().grownBy(FrameOf(window, room));
  QPoint at = window->pos();
  if (near && near != window)
    at = near->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
  // QRect's right() is the last pixel inside, hence the + 1: an outer width of 800 in a room 0 to
  // 1919 allows x from 0 to 1120. The inner max keeps clamp's upper bound from falling below its
  // lower one, so an oversized window aligns with the left edge.
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
  window->move(at);
}

void OnLineClicked(QPlainTextEdit* pane, std::function<void(int, const QString&)> act) {
  // Mouse events go to the viewport, not the pane, and cursorForPosition expects viewport
  // coordinates too.
  pane->viewport()->installEventFilter(new LineClicks(pane, std::move(act)));
}

void AddClose(QWidget* window) {
  auto* close = new QAction(window);
  close->setShortcuts({QKeySequence::Close, QKeySequence(Qt::Key_Escape)});
  close->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(close, &QAction::triggered, window, &QWidget::close);
  window->addAction(close);
}

void Warn(QWidget* parent, const char* name, const QString& title, const QString& text,
          const QString& details) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  if (!details.isEmpty()) box->setInformativeText(details);
  box->setObjectName(name);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, so the box must live on the heap until closing deletes it.
  box->open();
}

QString Fault(const std::exception_ptr& failure) {
  try {
    // Rethrowing lets the handlers sort the stored exception by type; failure must not be null.
    std::rethrow_exception(failure);
  } catch (const core::TablesUnavailable& e) {
    return QStringLiteral("δεν υπάρχει αρκετή μνήμη για τους πίνακες (%1 MiB): %2")
        .arg(e.Mib())
        .arg(QString::fromLocal8Bit(e.what()));
  } catch (const std::bad_alloc&) {
    return QStringLiteral("η μνήμη εξαντλήθηκε");
  } catch (...) {
    return {};
  }
}

void DropBadScaleFactor() {
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return;
  bool ok = false;
  const double f = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  // The negated range test also catches nan, which fails both comparisons.
  if (!ok || !(f >= 0.1 && f <= 16)) qunsetenv("QT_SCALE_FACTOR");
}

void SetLanguage() {
  QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
  // The application instance owns the translator, so it must exist before this call. If loading
  // fails, Qt's texts stay untranslated.
  auto* qt = new QTranslator(QCoreApplication::instance());
  if (qt->load(QStringLiteral(":/placesim/qt_el.qm"))) QCoreApplication::installTranslator(qt);
}

}  // namespace ui
