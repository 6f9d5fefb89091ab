/*
 * Lets Qt's folder dialog accept, for writing, a path that does not exist yet. The constructor
 * finds the dialog's name field and Open button, a text handler and an event filter keep that
 * button enabled, and accept goes around Qt's check.
 */
#include "ui/qt/folderdialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

FolderDialog::FolderDialog(QWidget* parent, const QString& title, const QString& start,
                           Purpose purpose)
    : QFileDialog(parent, title, start), purpose_(purpose) {
  setObjectName("FolderDialog");
  // The lookups below need Qt's own widgets, which a native dialog would not have.
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  if (purpose != Purpose::Write) return;
  // Qt's dialog disables its button for a folder it cannot find; this one takes it.
  name_ = findChild<QLineEdit*>("fileNameEdit");
  const auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
  choose_ = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (!name_ || !choose_) return;
  choose_->installEventFilter(this);
  connect(name_, &QLineEdit::textChanged, this, [this] {
    if (NewFolderTyped()) choose_->setEnabled(true);
  });
}

bool FolderDialog::NewFolderTyped() const {
  const QStringList chosen = selectedFiles();
  return name_ && !name_->text().trimmed().isEmpty() && chosen.size() == 1 &&
         !QFileInfo::exists(chosen.first());
}

bool FolderDialog::eventFilter(QObject* watched, QEvent* event) {
  // Undoes Qt's disabling of the button. Enabling it raises this event again, but isEnabled() is
  // then true, so it does not loop.
  if (watched == choose_ && event->type() == QEvent::EnabledChange && !choose_->isEnabled() &&
      NewFolderTyped())
    choose_->setEnabled(true);
  return QFileDialog::eventFilter(watched, event);
}

QString FolderDialog::Ask(QWidget* parent, const QString& title, const QString& start,
                          Purpose purpose) {
  FolderDialog dialog(parent, title, start, purpose);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void FolderDialog::accept() {
  if (purpose_ == Purpose::Write && NewFolderTyped()) {
    // Skips QFileDialog::accept, which would refuse the missing folder; nothing is created here.
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

}  // namespace ui
