#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace ui {

class TForm1;

// Windows-1253 text from the tables, for the screen.
QString Text(std::string_view cp1253);
// Windows-1253 lines as one text.
QString Join(const std::vector<std::string>& cp1253);
// A school's number as the panes write it: three digits at least.
QString SchoolNo(int32_t school);
// The student the form selects when its tables hold him, else 0.
int32_t SelectedStudent(TForm1& form);
// His score, or the middle one of generated scores when there is none.
uint16_t SelectedScore(TForm1& form);
// The family at that size; for Monospace, one whose Greek, digits and signs all have one width,
// the system's fixed font when the family's is not.
QFont Font(const char* family, int points, QFont::StyleHint hint);
bool Monospaced(const QFont& font);

// Keeps a window on the screen of near (its parent, or itself): no larger than the screen leaves
// room for, frame included, and wholly on it; centred on near when near is another window.
// Before the window is shown, while its position is still that of its frame.
void FitOnScreen(QWidget* window, const QWidget* near);
// Only the size: for a window already shown.
void ShrinkToScreen(QWidget* window);
// Shows an analysis window, fitted to near's screen when it opens, in front.
void Present(QWidget* window, const QWidget* near);

// Calls act with the line that a plain click in the pane fell on (a click that selected nothing),
// and the line's number from 0.
void OnLineClicked(QPlainTextEdit* pane, std::function<void(int line, const QString& text)> act);

// Ctrl+W and Escape close an analysis window, as they close a document window elsewhere.
void AddClose(QWidget* window);

// A warning over parent that closes itself, with the details under its line when there are any.
void Warn(QWidget* parent, const char* name, const QString& title, const QString& text,
          const QString& details = {});

// What a failure that reached the window means, in Greek: the tables' size and the system's
// reason, or memory exhausted; empty for any other, which is the program's fault and has no
// words for its user.
QString Fault(const std::exception_ptr& failure);

// Qt divides by the scale factor the environment gives it; one that is no positive number of
// reasonable size (0, nan, inf) breaks every window, so the program goes without it. Before the
// application object.
void DropBadScaleFactor();

// Qt's own texts in Greek, and Greek dates and sizes in its dialogs, whatever the system's
// language: the program is Greek throughout.
void SetLanguage();

}  // namespace ui
