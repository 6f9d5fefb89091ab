#pragma once

#include <QFileDialog>

class QLineEdit;
class QPushButton;

namespace ui {

// Qt's own folder dialog, the same on every desktop and in the program's Greek. One that saves
// also takes the name of a folder not made yet, which the save then creates, where Qt's refuses
// it as not found.
class FolderDialog final : public QFileDialog {
  Q_OBJECT

 public:
  enum class Purpose { Read, Write };

  FolderDialog(QWidget* parent, const QString& title, const QString& start, Purpose purpose);

  // The folder chosen, or empty when the dialog was cancelled.
  static QString Ask(QWidget* parent, const QString& title, const QString& start, Purpose purpose);

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The user typed the name of a folder that does not exist yet.
  bool NewFolderTyped() const;

  Purpose purpose_;
  QLineEdit* name_ = nullptr;
  QPushButton* choose_ = nullptr;
};

}  // namespace ui
