#pragma once

#include <QPlainTextEdit>

namespace ui {

// A text pane that pastes only what it can show. Qt 6.4's text control crashes when it is handed
// clipboard data of no format at all, which is what an empty clipboard gives under X.
class TPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace ui
