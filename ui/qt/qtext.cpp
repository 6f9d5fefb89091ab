#include "ui/qt/qtext.h"

#include <QAction>
#include <QWidget>
#include <new>

#include "core/tables.h"

namespace ui {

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
    return QStringLiteral("cannot allocate the tables (%1 MiB): %2")
        .arg(e.Mib())
        .arg(QString::fromLocal8Bit(e.what()));
  } catch (const std::bad_alloc&) {
    return QStringLiteral("memory exhausted");
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return {};
  }
}

}  // namespace ui
