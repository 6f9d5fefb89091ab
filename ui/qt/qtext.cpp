#include "ui/qt/qtext.h"

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QWidget>
#include <new>

#include "core/tables.h"
#include "text/cp1253.h"
#include "text/numtext.h"
#include "ui/qt/form.h"

namespace ui {

QString Text(std::string_view cp1253) {
  return QString::fromStdString(text::ToUtf8(cp1253));
}

QString Join(const std::vector<std::string>& cp1253) {
  QStringList lines;
  for (const std::string& line : cp1253) lines << Text(line);
  return lines.join(u'\n');
}

QString SchoolNo(int32_t school) {
  return QString::fromStdString(text::PadNum(school, 3, true));
}

int32_t SelectedStudent(TForm1& form) {
  const int32_t s = form.Value(Spin::SID);
  return s >= 1 && s <= form.Control().Engine().Tables().TotStud ? s : 0;
}

QFont Font(const char* family, int points, QFont::StyleHint hint) {
  QFont f(family, points);
  f.setStyleHint(hint);
  f.setFixedPitch(hint == QFont::Monospace);
  return f;
}

void AddClose(QWidget* window) {
  auto* close = new QAction(window);
  close->setShortcuts({QKeySequence::Close, QKeySequence(Qt::Key_Escape)});
  close->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(close, &QAction::triggered, window, &QWidget::close);
  window->addAction(close);
}

QString Fault(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const core::TablesUnavailable& e) {
    return QStringLiteral("δεν υπάρχει αρκετή μνήμη για τους πίνακες (%1 MiB): %2")
        .arg(e.Mib())
        .arg(QString::fromLocal8Bit(e.what()));
  } catch (const std::bad_alloc&) {
    return QStringLiteral("η μνήμη εξαντλήθηκε");
  } catch (...) {
    return {};
  }
}

void SetLanguage() {
  QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
  auto* qt = new QTranslator(QCoreApplication::instance());
  if (qt->load(QStringLiteral(":/placesim/qt_el.qm"))) QCoreApplication::installTranslator(qt);
}

}  // namespace ui
