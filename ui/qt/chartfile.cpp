/*
 * Turns a chart view into a PNG or SVG and gives the charts their save buttons and round axis
 * ticks. A button triggers the matching context menu action, which asks for a path in SaveAs and
 * hands it to SaveChart. The picture is first drawn whole into memory by WritePng or WriteSvg,
 * both through Draw, and only then written to the file. Errors travel back as texts, with an empty
 * one for success.
 */
#include "ui/qt/chartfile.h"

#include <QAction>
#include <QBuffer>
#include <QChartView>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "io/atomic.h"

namespace ui {
namespace {

// A view on screen is drawn as it stands; a hidden one at a readable size.
QSize DrawSize(const QChartView* view) {
  return view->isVisible() ? view->size() : QSize(960, 560);
}

void Draw(QChartView* view, QPainter& painter, const QSize& size) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF target(QPointF(0, 0), size);
  if (view->isVisible() && view->size() == size) {
    // Source and target have the same size, so the view is copied without scaling.
    view->render(&painter, target, QRect(QPoint(0, 0), size));
    return;
  }
  // A hidden view lays its chart out only once shown: the chart is laid out for the picture.
  QChart* chart = view->chart();
  chart->resize(size);
  // The resize only posts a layout request. Delivering it now puts axes and legend in their new
  // places; without it the picture would show the old layout.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  chart->scene()->render(&painter, target, chart->geometry());
}

QString WritePng(QChartView* view, QIODevice& out) {
  const QSize size = DrawSize(view);
  const qreal ratio = view->devicePixelRatioF();
  // The image has device pixels while the painter keeps to the view's units: 960 by 560 at a ratio
  // of 2 gives 1920 by 1120 pixels with text and lines at their usual proportions.
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, and the chart need not cover every one of them.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    Draw(view, painter, size);
  }
  return image.save(&out, "PNG") ? QString() : QStringLiteral("η εικόνα δεν γράφτηκε");
}

QString WriteSvg(QChartView* view, QIODevice& out) {
  const QSize size = DrawSize(view);
  QSvgGenerator svg;
  svg.setOutputDevice(&out);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(view->chart()->title());
  QPainter painter;
  if (!painter.begin(&svg)) return QStringLiteral("το SVG δεν γράφτηκε");
  Draw(view, painter, size);
  // The generator writes the document out when painting ends, so this must come before the caller
  // uses the bytes.
  painter.end();
  return {};
}

void SaveAs(QChartView* view, const QString& stem, const QString& suffix,
            const SaveReport& report) {
  const QString filter = suffix.toUpper() + " (*." + suffix + ")";
  QString path = QFileDialog::getSaveFileName(view, QStringLiteral("Αποθήκευση διαγράμματος"),
                                              stem + "." + suffix, filter, nullptr,
                                              QFileDialog::DontUseNativeDialog);
  // An empty path means that the dialog was cancelled: nothing is written or reported.
  if (path.isEmpty()) return;
  // Only a name without a suffix gets one, so "bases" becomes "bases.png". A suffix typed by the
  // user stays and decides the format in SaveChart, whichever button was pressed.
  if (QFileInfo(path).suffix().isEmpty()) path += "." + suffix;
  const QString error = SaveChart(view, path);
  if (!error.isEmpty()) {
    QMessageBox::warning(view, QStringLiteral("Αποθήκευση διαγράμματος"), error);
    if (report) report(error);
    return;
  }
  if (report) report(QStringLiteral("Αποθηκεύτηκε: %1").arg(QFileInfo(path).fileName()));
}

}  // namespace

QString SaveChart(QChartView* view, const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != "png" && suffix != "svg")
    return QStringLiteral("%1: άγνωστη μορφή (δεκτές: .png, .svg)").arg(path);
  // The file is touched only after the whole picture is in this array, so a failure to draw leaves
  // an existing file as it was.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString error = suffix == "png" ? WritePng(view, buffer) : WriteSvg(view, buffer);
  if (!error.isEmpty()) return QStringLiteral("%1: %2").arg(path, error);
  const core::Status s =
      io::WriteAtomic(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
  return s.ok() ? QString() : QString::fromStdString(s.Greek());
}

void SetRoundTicks(QValueAxis* axis, double lo, double hi, int most) {
  // A bound that is not finite turns both into 0, and the next line then makes the range 0 to 1,
  // so the divisions below never see an empty range.
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0;
  if (!(hi > lo)) hi = lo + 1;
  // Also the loop's sign that no step has been found yet. The step never goes below 1, which suits
  // axes with whole-number labels.
  double step = 1;
  for (double unit = 1; step == 1 && (hi - lo) / unit > most; unit *= 10)
    for (double m : {1.0, 2.0, 5.0, 10.0})
      if ((hi - lo) / (unit * m) <= most) {
        step = unit * m;
        break;
      }
  const double from = std::floor(lo / step) * step;
  const double to = std::ceil(hi / step) * step;
  axis->setRange(from, to);
  axis->setTickType(QValueAxis::TicksDynamic);
  // Dynamic ticks are counted from the anchor, so it has to be a multiple of the step for the
  // labels to be round.
  axis->setTickAnchor(from);
  axis->setTickInterval(step);
}

QWidget* AddSaveActions(QChartView* view, const QString& stem, SaveReport report) {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const char* suffix : {"png", "svg"}) {
    const QString name = QString::fromLatin1(suffix);
    const QString caption = QStringLiteral("Αποθήκευση %1…").arg(name.toUpper());
    auto* action = new QAction(caption, view);
    action->setObjectName("Save" + name.toUpper() + "Action");
    // The captures are copies, because the action outlives the references passed in.
    QObject::connect(action, &QAction::triggered, view, [=] { SaveAs(view, stem, name, report); });
    view->addAction(action);
    auto* button = new QPushButton(caption, bar);
    button->setObjectName("Save" + name.toUpper() + "Button");
    // The button goes through the action, so both share one path and a disabled action also stops
    // its button.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    row->addWidget(button);
  }
  return bar;
}

QWidget* WithButtons(QChartView* view, const QString& stem, const SaveReport& report) {
  auto* pane = new QWidget;
  auto* box = new QVBoxLayout(pane);
  box->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the view all the spare height. The layout also makes pane the parent of both
  // widgets, so the caller has only the pane to own.
  box->addWidget(view, 1);
  box->addWidget(AddSaveActions(view, stem, report));
  return pane;
}

}  // namespace ui
