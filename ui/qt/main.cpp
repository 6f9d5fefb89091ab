/*
 * Starts the Qt application, shows the main window and runs its event loop, or returns 1 when
 * building the window fails for lack of table memory.
 */
#include <QApplication>
#include <QMessageBox>

#include "core/tables.h"
#include "ui/qt/analysis.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"

int main(int argc, char** argv) {
  ui::DropBadScaleFactor();
  QApplication app(argc, argv);
  ui::SetIdentity();
  ui::SetLanguage();
  try {
    ui::TForm1 Form1;
    Form1.show();
    return app.exec();
  } catch (const core::TablesUnavailable& e) {
    // Form1 is already destroyed here, so the box has no parent.
    QMessageBox::critical(nullptr, "placesim",
                          QString("Δεν υπάρχει αρκετή μνήμη για τους πίνακες (%1 MiB): %2")
                              .arg(e.Mib())
                              .arg(QString::fromLocal8Bit(e.what())));
    return 1;
  }
}
