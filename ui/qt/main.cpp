#include <QApplication>

#include "ui/qt/analysis.h"
#include "ui/qt/form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::SetIdentity();
  ui::TForm1 Form1;
  Form1.show();
  return app.exec();
}
