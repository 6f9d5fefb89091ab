/*
 * Adds the open, save and export items to the menu and runs all three through one path: ask for a
 * folder, call the item's RunControl method inside TForm1::Handled, then report on the status bar
 * or in a box. The items share last_, so each dialog opens where the previous one ended.
 */
#include "ui/qt/filemenu.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "text/cp1253.h"
#include "ui/qt/folderdialog.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"

namespace ui {
namespace {

using text::operator""_gr;

}  // namespace

FileActions::FileActions(TForm1& form, QMenu* menu, QAction* before)
    : QObject(&form),
      form_(form),
      ask_([&form](const QString& title, const QString& start, bool writes) {
        return FolderDialog::Ask(
            &form, title, start,
            writes ? FolderDialog::Purpose::Write : FolderDialog::Purpose::Read);
      }),
      last_(QDir::currentPath()) {
  setObjectName("FileActions");
  // Each item goes directly ahead of before, so the menu shows them in the order of these calls.
  // This action is not kept, since Update does not touch it.
  Add(menu, before, "OpenAction", "Ά&νοιγμα πληθυσμού…"_gr, QKeySequence(Qt::CTRL | Qt::Key_O),
      &RunControl::LoadPopulation, "Ο πληθυσμός δεν φορτώθηκε· ο προηγούμενος μένει ως είχε."_gr);
  save_ = Add(menu, before, "SaveAction", "&Αποθήκευση πληθυσμού…"_gr,
              QKeySequence(Qt::CTRL | Qt::Key_S), &RunControl::SavePopulation,
              "Ο πληθυσμός δεν αποθηκεύτηκε."_gr);
  export_ = Add(menu, before, "ExportAction", "&Εξαγωγή αποτελεσμάτων…"_gr,
                QKeySequence(Qt::CTRL | Qt::Key_E), &RunControl::ExportResults,
                "Τα αποτελέσματα δεν εξήχθησαν."_gr);
  menu->insertSeparator(before);
  connect(&form, &TForm1::StateChanged, this, &FileActions::Update);
  // Update uses save_ and export_, so it has to follow both Add calls.
  Update();
}

QAction* FileActions::Add(QMenu* menu, QAction* before, const char* name, std::string_view caption,
                          const QKeySequence& keys, Handler handler, std::string_view failed) {
  auto* action = new QAction(Text(caption), menu);
  action->setObjectName(name);
  action->setShortcut(keys);
  menu->insertAction(before, action);
  connect(action, &QAction::triggered, this, [this, action, handler, failed = Text(failed)] {
    QString title = action->text();
    // The caption without its menu marks serves as title: "&Αποθήκευση πληθυσμού…" becomes
    // "Αποθήκευση πληθυσμού".
    title.remove(u'…').remove(u'&');
    // Loading is the one handler that reads; the others may be given a new folder.
    const QString dir = ask_(title, last_, handler != &RunControl::LoadPopulation);
    if (dir.isEmpty()) return;
    // Kept before the handler runs, so after a failure the dialog opens at the same folder again.
    last_ = dir;
    const core::Status err =
        form_.Handled([&] { return (form_.Control().*handler)(dir.toStdString()); });
    if (err.ok()) {
      form_.ShowStatus(title + ": " + QDir::toNativeSeparators(dir));
      return;
    }
    // The Greek line says what it means for the user; under it what went wrong, in Greek.
    Warn(&form_, "FileErrorBox", title, failed, QString::fromStdString(err.Greek()));
  });
  return action;
}

void FileActions::Update() {
  const RunControl& c = form_.Control();
  save_->setEnabled(c.CanSave());
  export_->setEnabled(c.CanExport());
}

}  // namespace ui
