#pragma once

#include <QString>
#include <exception>

class QWidget;

namespace ui {

// Ctrl+W and Escape close an analysis window, as they close a document window elsewhere.
void AddClose(QWidget* window);

// What a failure that reached the window means, worded as the command line words it: the
// tables' size and the system's reason, "memory exhausted", or the exception's own text; empty
// for what is no standard exception.
QString Fault(const std::exception_ptr& failure);

}  // namespace ui
