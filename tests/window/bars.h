#pragma once

#include <QBarSet>
#include <QList>

namespace testing_window {

// A bar set's values, to compare whole.
inline QList<qreal> Values(const QBarSet* set) {
  QList<qreal> v;
  for (int k = 0; k < set->count(); ++k) v << set->at(k);
  return v;
}

}  // namespace testing_window
