/*
 * Works the window's file menu by triggering its actions, then checks the enabled items, the
 * panes, the status line, the saved files and the error box. Most cases click the run buttons to
 * bring a form to some state, and Trigger then plants a folder as the answer to the dialog and
 * fires one action. The language is set once before the first case, as the expected texts are
 * Greek. The memory case runs its load in a forked child and learns the outcome from the exit
 * status alone.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fstream>

#include "find.h"
#include "ui/qt/filemenu.h"
#include "ui/qt/folderdialog.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"

using ui::TForm1;

namespace {

using testing_window::Find;

// One digit for each item, in the order open, save, export: "110" means a population can be opened
// or saved, but there are no results to export.
QString Enabled(const TForm1& f) {
  QString s;
  for (const char* name : {"OpenAction", "SaveAction", "ExportAction"})
    s += Find<QAction>(f, name)->isEnabled() ? u'1' : u'0';
  return s;
}

QString Pane(const TForm1& f, const char* name) {
  return Find<QPlainTextEdit>(f, name)->toPlainText();
}

// The answer is captured by value, because the callback stays with the form after this call
// returns. A disabled action ignores trigger(), so the form must be in a state that allows the
// action.
void Trigger(TForm1& f, const char* action, const QString& answer) {
  Find<ui::FileActions>(f, "FileActions")
      ->SetAskFolder([answer](const QString&, const QString&, bool) { return answer; });
  Find<QAction>(f, action)->trigger();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Leaves this process headroom bytes of address space beyond what it maps now.
void LimitAddressSpace(rlim_t headroom) {
  // The first number in statm is the whole mapped size in pages, the same quantity that RLIMIT_AS
  // bounds.
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  // With 4096-byte pages, 50000 pages and 16 MiB of headroom give 204800000 + 16777216 = 221577216
  // bytes.
  const rlim_t bytes = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  // The hard limit drops too, so an ordinary process cannot raise it again; call this only in a
  // process about to end.
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(90);
}

}  // namespace

class FileMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::SetLanguage(); }

  // Qt's dialogs speak Greek, and one that writes takes the name of a folder not made yet.
  void FolderDialog() {
    QTemporaryDir tmp;
    ui::FolderDialog dialog(nullptr, "Αποθήκευση πληθυσμού", tmp.path(),
                            ui::FolderDialog::Purpose::Write);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = Find<QDialogButtonBox>(dialog, "buttonBox");
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), "Άκυρο");
    QCOMPARE(Find<QLabel>(dialog, "fileTypeLabel")->text(), "Αρχεία τύπου:");
    QTest::keyClicks(Find<QLineEdit>(dialog, "fileNameEdit"), "pop");
    // The button keeps its Open role in a dialog that writes; only its label differs.
    QPushButton* choose = buttons->button(QDialogButtonBox::Open);
    QCOMPARE(choose->text(), "&Επιλογή");
    QVERIFY(choose->isEnabled());
    QTest::mouseClick(choose, Qt::LeftButton);
    QCOMPARE(dialog.result(), QDialog::Accepted);
    QCOMPARE(dialog.selectedFiles(), QStringList{tmp.path() + "/pop"});
  }

  void Items() {
    TForm1 f;
    QStringList items;
    const QMenu* menu = Find<QMenuBar>(f, "MenuBar")->actions().first()->menu();
    // Separators become "-", so one comparison covers order, mnemonics and shortcuts.
    for (const QAction* a : menu->actions())
      items << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
    QCOMPARE(items, QStringList({"Ά&νοιγμα πληθυσμού… Ctrl+O", "&Αποθήκευση πληθυσμού… Ctrl+S",
                                 "&Εξαγωγή αποτελεσμάτων… Ctrl+E", "-", "Έ&ξοδος Ctrl+Q"}));
  }

  // Each item is enabled when the command line's action would not be refused.
  void StatesFollowThePopulation() {
    TForm1 f;
    QCOMPARE(Enabled(f), "100");
    QTest::mouseClick(Find<QPushButton>(f, "InitBtn"), Qt::LeftButton);
    QCOMPARE(Enabled(f), "110");
    QTest::mouseClick(Find<QPushButton>(f, "SortBtn"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(f, "ExecBtn"), Qt::LeftButton);
    QCOMPARE(Enabled(f), "111");
  }

  // Save, open in a second window, export; a broken folder shows its message and changes nothing.
  void SaveOpenExport() {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/pop";
    TForm1 made;
    QTest::mouseClick(Find<QPushButton>(made, "InitBtn"), Qt::LeftButton);
    Trigger(made, "SaveAction", dir);
    QVERIFY(QDir(dir).exists("schools.csv") && QDir(dir).exists("students.csv"));
    QCOMPARE(Find<QStatusBar>(made, "StatusBar")->currentMessage(), "Αποθήκευση πληθυσμού: " + dir);

    // A new window has no population, so whatever it shows after the load came from the files.
    TForm1 f;
    Trigger(f, "OpenAction", dir);
    QVERIFY(Pane(f, "ReportSpace").endsWith("Η Φόρτωση Ολοκληρώθηκε!"));
    QCOMPARE(Enabled(f), "110");
    QVERIFY(Find<QPushButton>(f, "SortBtn")->isEnabled());
    QVERIFY(!Find<QPushButton>(f, "ExecBtn")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(f, "SortBtn"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(f, "ExecBtn"), Qt::LeftButton);
    Trigger(f, "ExportAction", dir);
    QVERIFY(QDir(dir).exists("results-schools.csv") && QDir(dir).exists("results-students.csv"));
    // findChild rather than Find, which would stop the whole run when the box is rightly absent.
    QVERIFY(!f.findChild<QMessageBox*>("FileErrorBox"));

    const QString before = Pane(f, "ReportSpace") + Pane(f, "SortedSchMemo");
    // WriteOnly truncates the file, leaving a header without its seats column; students.csv stays
    // intact.
    QFile broken(dir + "/schools.csv");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("school,name\n");
    broken.close();
    Trigger(f, "OpenAction", dir);
    const QString loaded = Find<QStatusBar>(f, "StatusBar")->currentMessage();
    auto* box = Find<QMessageBox>(f, "FileErrorBox");
    QCOMPARE(box->text(), "Ο πληθυσμός δεν φορτώθηκε· ο προηγούμενος μένει ως είχε.");
    QCOMPARE(box->informativeText(),
             dir + "/schools.csv:1:3: η επικεφαλίδα πρέπει να είναι school,name,seats");
    QCOMPARE(Pane(f, "ReportSpace") + Pane(f, "SortedSchMemo"), before);
    QCOMPARE(Enabled(f), "111");
    QCOMPARE(loaded, "Εξαγωγή αποτελεσμάτων: " + dir);  // a failed load leaves the last line
    box->close();

    Trigger(f, "OpenAction", "");  // the dialog cancelled
    QCOMPARE(Pane(f, "ReportSpace") + Pane(f, "SortedSchMemo"), before);
  }

  // Tables that cannot be had fail the load with the usual box, and the window goes on.
  void LoadWithoutMemory() {
    if (kSanitized) QSKIP("the sanitizers' shadow memory needs the address space");
    QTemporaryDir tmp;
    {
      // Saved here, before the fork, so that the child only has to load.
      TForm1 made;
      QTest::mouseClick(Find<QPushButton>(made, "InitBtn"), Qt::LeftButton);
      Trigger(made, "SaveAction", tmp.path());
    }
    // A child of its own, whose address space can be cut without harming the other tests.
    const pid_t child = fork();
    if (child == 0) {
      TForm1 f;
      // Set after the form is built, so the 16 MiB are left for the load and not spent on the
      // window.
      LimitAddressSpace(16 << 20);
      Trigger(f, "OpenAction", tmp.path());
      const auto* box = f.findChild<QMessageBox*>("FileErrorBox");
      // Exit 0 means the box had the expected texts, 1 other texts, 2 no box, and 90 that the
      // limit was not set. The size in MiB falls between the two compared ends and is not checked.
      // _exit skips the exit handlers and buffers inherited from the parent.
      _exit(!box ? 2
            : box->text() == "Ο πληθυσμός δεν φορτώθηκε· ο προηγούμενος μένει ως είχε." &&
                    box->informativeText().startsWith(
                        "δεν υπάρχει αρκετή μνήμη για τους πίνακες (") &&
                    box->informativeText().endsWith(" MiB): " + QString(std::strerror(ENOMEM)))
                ? 0
                : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here; the exit code below has meaning only after a normal
    // exit.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
  }
};

QTEST_MAIN(FileMenuTest)
#include "files_test.moc"
