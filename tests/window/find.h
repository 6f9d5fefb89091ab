#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace testing_window {

// The named child, or the test stops: a missing control is a broken fixture, not a failure.
template <class W>
W* Find(const QObject& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  if (!w) qFatal("no object %s", name);
  return w;
}

// The room a window has on a laptop's screen of 1366x768: all of it, or 911x512 of the window's
// pixels at 1.5 times the scale; a larger font (QT_FONT_DPI=144) is tried at the full size.
inline QSize Room() {
  return QGuiApplication::primaryScreen()->logicalDotsPerInchY() > 120 ? QSize(1366, 768)
                                                                       : QSize(911, 512);
}

// Empty when the window can be made small enough for the room, frame included, and opened on the
// screen.
inline QString Fits(const QWidget* w) {
  const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize()) + QSize(8, 32);
  const QSize room = Room();
  QString why;
  if (least.width() > room.width() || least.height() > room.height())
    why += QString(" %1 needs %2x%3;").arg(w->objectName()).arg(least.width()).arg(least.height());
  if (!QGuiApplication::primaryScreen()->availableGeometry().contains(w->frameGeometry()))
    why += QString(" %1 opens at %2,%3 %4x%5, beyond the screen;")
               .arg(w->objectName())
               .arg(w->frameGeometry().x())
               .arg(w->frameGeometry().y())
               .arg(w->frameGeometry().width())
               .arg(w->frameGeometry().height());
  return why;
}

}  // namespace testing_window
