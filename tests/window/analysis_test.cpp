#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "ui/qt/chartfile.h"

namespace {

QChartView* NewChart() {
  auto* set = new QBarSet("Θέσεις");
  *set << 3 << 7 << 5;
  auto* series = new QBarSeries;
  series->append(set);
  auto* chart = new QChart;
  chart->addSeries(series);
  chart->setTitle("Δοκιμή");
  chart->createDefaultAxes();
  return new QChartView(chart);
}

// Not blank: more than one colour in the picture.
bool Drawn(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

class AnalysisTest : public QObject {
  Q_OBJECT

 private slots:
  void SaveChart() {
    QTemporaryDir dir;
    std::unique_ptr<QChartView> view(NewChart());
    view->resize(640, 400);
    // Drawn before it is ever shown, and again once shown.
    for (bool shown : {false, true}) {
      if (shown) {
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
      }
      const QString png = dir.filePath(shown ? "b.PNG" : "a.png");
      const QString svg = dir.filePath(shown ? "b.svg" : "a.svg");
      QCOMPARE(ui::SaveChart(view.get(), png), QString());
      QCOMPARE(ui::SaveChart(view.get(), svg), QString());
      QVERIFY(Drawn(QImage(png)));
      QFile file(svg);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      QVERIFY(text.contains("<svg") && text.contains("<path"));
    }

    // Refused: nothing is written, and an existing file stays as it was.
    QVERIFY(!ui::SaveChart(view.get(), dir.filePath("c.jpg")).isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("c.jpg")));
    QVERIFY(!ui::SaveChart(view.get(), dir.filePath("none/c.png")).isEmpty());
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(before.size(), 4);
  }

  void SaveActions() {
    std::unique_ptr<QChartView> view(NewChart());
    std::unique_ptr<QWidget> bar(ui::AddSaveActions(view.get(), "chart"));
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList captions;
    for (const QAction* a : view->actions()) captions << a->text();
    QCOMPARE(captions, QStringList({"Αποθήκευση PNG…", "Αποθήκευση SVG…"}));
    QVERIFY(bar->findChild<QWidget*>("SavePNGButton"));
    QVERIFY(bar->findChild<QWidget*>("SaveSVGButton"));
  }
};

QTEST_MAIN(AnalysisTest)
#include "analysis_test.moc"
