#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "ui/control.h"

class QAction;
class QMenu;

namespace ui {

class TForm1;

// The file menu's items for populations and results: each asks for a folder, runs its handler
// and shows what went wrong in a message box. An item is enabled when its command-line action
// would not be an error.
class FileActions final : public QObject {
  Q_OBJECT

 public:
  // The items go into menu ahead of before.
  FileActions(TForm1& form, QMenu* menu, QAction* before);

  // The folder dialog; tests answer it themselves. An empty answer cancels. writes: the folder
  // is written to, and may be one not made yet.
  using AskFolder = std::function<QString(const QString& title, const QString& start, bool writes)>;
  void SetAskFolder(AskFolder ask) { ask_ = std::move(ask); }

 private:
  using Handler = core::Status (RunControl::*)(const std::string&);
  QAction* Add(QMenu* menu, QAction* before, const char* name, std::string_view caption,
               const QKeySequence& keys, Handler handler, std::string_view failed);
  void Update();

  TForm1& form_;
  AskFolder ask_;
  QString last_;  // the folder chosen last, where the dialog opens next
  QAction* save_;
  QAction* export_;
};

}  // namespace ui
