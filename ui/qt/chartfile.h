#pragma once

#include <QString>
#include <functional>

class QChartView;
class QValueAxis;
class QWidget;

namespace ui {

// Writes the chart as it is drawn to `path`, as PNG or SVG by the path's suffix, through a
// temporary file renamed into place. Returns an empty text on success, else what went wrong.
QString SaveChart(QChartView* view, const QString& path);

// Ticks at round values (1, 2 or 5 times a power of ten) over a range that takes in lo and hi,
// at most about `most` of them.
void SetRoundTicks(QValueAxis* axis, double lo, double hi, int most = 8);

// Called with a line for the status bar after each save, or with the failure.
using SaveReport = std::function<void(const QString&)>;

// Adds "Αποθήκευση PNG…" and "Αποθήκευση SVG…" to the view's context menu and returns a bar
// with the same two buttons, for the caller to lay out under the view. `stem` is the file name
// the save dialog proposes, without suffix.
QWidget* AddSaveActions(QChartView* view, const QString& stem, SaveReport report = {});
// The view with that bar under it, as one pane.
QWidget* WithButtons(QChartView* view, const QString& stem, const SaveReport& report);

}  // namespace ui
