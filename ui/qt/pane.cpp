/*
 * Keeps data that is null or carries no format from reaching Qt's own insertion, by querying and
 * inserting through one check.
 */
#include "ui/qt/pane.h"

#include <QMimeData>

namespace ui {

bool TPane::canInsertFromMimeData(const QMimeData* source) const {
  return source && !source->formats().isEmpty() && QPlainTextEdit::canInsertFromMimeData(source);
}

void TPane::insertFromMimeData(const QMimeData* source) {
  if (canInsertFromMimeData(source)) QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace ui
