#pragma once

#include <QObject>
#include <QtGlobal>

namespace testing_window {

// The named child, or the test stops: a missing control is a broken fixture, not a failure.
template <class W>
W* Find(const QObject& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  if (!w) qFatal("no object %s", name);
  return w;
}

}  // namespace testing_window
