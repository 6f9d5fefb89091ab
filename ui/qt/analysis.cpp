/*
 * Keeps four analysis windows in step with the form's engine. A menu action presents its window
 * through Open, and both Open and the form's StateChanged signal end in Follow, which enables the
 * actions and refills the windows that are visible. Costly contents are rebuilt only when the
 * engine's version has moved on, while the selected student and school are applied on each pass.
 * Clicks in the windows travel the other way: they select a school or student on the form.
 */
#include "ui/qt/analysis.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <algorithm>

#include "report/charts.h"
#include "text/numtext.h"
#include "ui/qt/charts.h"
#include "ui/qt/form.h"
#include "ui/qt/qtext.h"
#include "ui/qt/schooltable.h"

namespace ui {
namespace {

QPlainTextEdit* NewTextWindow(QWidget* parent, const char* name, const QString& title) {
  auto* w = new QPlainTextEdit(parent);
  // The flag makes it a window of its own although it has a parent, which still owns and deletes
  // it.
  w->setWindowFlag(Qt::Window);
  w->setObjectName(name);
  w->setWindowTitle(title);
  w->setReadOnly(true);
  w->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  w->setLineWrapMode(QPlainTextEdit::NoWrap);
  w->setFont(Font("Courier New", 10, QFont::Monospace));
  // Qt shows the placeholder while the text is empty, so setting an empty QString is how the
  // callers bring this message up.
  w->setPlaceholderText("Δεν έχει γίνει κατάταξη αυτού του πληθυσμού.");
  w->resize(680, 380);
  return w;
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption, QKeySequence key) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setShortcut(key);
  return a;
}

}  // namespace

// The windows are built hidden and live as long as the form, their parent. The actions and windows
// must exist before the signals are connected, since Follow touches all of them.
Analysis::Analysis(TForm1& form, QMenu* analysis, QMenu* help)
    : QObject(&form),
      form_(form),
      explain_(AddItem(analysis, "ExplainAction", "Γιατί ό&χι;", Qt::Key_F2)),
      audit_(AddItem(analysis, "AuditAction", "Έλεγχος &κατάταξης", Qt::Key_F3)),
      charts_(AddItem(analysis, "ChartsAction", "&Διαγράμματα", Qt::Key_F4)),
      table_(AddItem(analysis, "SchoolTableAction", "&Πίνακας σχολών", Qt::Key_F5)),
      explanation_(NewTextWindow(&form, "ExplainWindow", "Γιατί όχι;")),
      audited_(NewTextWindow(&form, "AuditWindow", "Έλεγχος κατάταξης")),
      chartsWindow_(
          new ChartsWindow(&form, [this](const QString& line) { form_.ShowStatus(line); })),
      tableWindow_(
          new SchoolTable(&form, [this](const QString& line) { form_.ShowStatus(line); })) {
  // The casts give the braced list a single element type, which the different pointer types would
  // not.
  for (QWidget* w : {static_cast<QWidget*>(explanation_), static_cast<QWidget*>(audited_),
                     static_cast<QWidget*>(chartsWindow_), static_cast<QWidget*>(tableWindow_)})
    AddClose(w);
  QAction* about = help->addAction("&Σχετικά", this, &Analysis::About);
  about->setObjectName("AboutAction");
  // On macOS this role moves the entry to the application menu.
  about->setMenuRole(QAction::AboutRole);

  // A school in the explanation, a student in the audit: the form selects it.
  OnLineClicked(explanation_, [this](int, const QString& line) {
    // Compiled once, at the first click. The colon is part of the match and leading zeros drop out
    // in toInt: "Σχολή 012:" selects school 12.
    static const QRegularExpression school(QStringLiteral("Σχολή (\\d+):"));
    if (const auto m = school.match(line); m.hasMatch()) form_.SelectSchool(m.captured(1).toInt());
  });
  OnLineClicked(audited_, [this](int, const QString& line) {
    // Anchored to the start of the line, so a bracketed number further along is not taken for the
    // student: "  [000123]" selects 123.
    static const QRegularExpression student(QStringLiteral("^\\s*\\[(\\d+)\\]"));
    if (const auto m = student.match(line); m.hasMatch())
      form_.SelectStudent(m.captured(1).toInt());
  });
  connect(explain_, &QAction::triggered, this, [this] { Open(explanation_); });
  connect(audit_, &QAction::triggered, this, [this] { Open(audited_); });
  connect(charts_, &QAction::triggered, this, [this] { Open(chartsWindow_); });
  connect(table_, &QAction::triggered, this, [this] { Open(tableWindow_); });
  connect(chartsWindow_, &ChartsWindow::SchoolClicked, &form, &TForm1::SelectSchool);
  connect(tableWindow_, &SchoolTable::SchoolClicked, &form, &TForm1::SelectSchool);
  connect(tableWindow_, &SchoolTable::StudentClicked, &form, &TForm1::SelectStudent);
  connect(&form, &TForm1::StateChanged, this, &Analysis::Follow);
  // Sets the actions for the engine as it stands, before any StateChanged has arrived.
  Follow();
}

void Analysis::Open(QWidget* window) {
  // The window has to be visible before Follow runs, because Follow skips hidden ones; the other
  // way round it would open with old contents.
  Present(window, &form_);
  Follow();
}

// Each open window shows the tables as they are now; a closed one catches up when opened.
void Analysis::Follow() {
  const bool placed = form_.Control().Engine().Placed();
  // These three need a placement, the table only a population. A disabled action also ignores its
  // shortcut key.
  for (QAction* a : {explain_, audit_, charts_}) a->setEnabled(placed);
  table_->setEnabled(form_.Control().Engine().Tables().TotStud > 0);
  if (explanation_->isVisible()) ShowExplanation();
  if (audited_->isVisible()) ShowAudit();
  if (chartsWindow_->isVisible()) ShowCharts();
  if (tableWindow_->isVisible()) ShowTable();
}

// The table is there for any population, placed or not.
void Analysis::ShowTable() {
  const core::Engine& e = form_.Control().Engine();
  // An empty optional differs from every version, so the first showing always builds the table.
  if (tabledAt_ != e.Version()) {
    tableWindow_->Show(e);
    tabledAt_ = e.Version();
  }
  // Outside the version check: the school box can change while the tables stay the same.
  tableWindow_->Select(form_.Value(Spin::Sch));
}

void Analysis::YearsRan(std::vector<years::Summary> summaries) {
  tableWindow_->SetYears(std::move(summaries));
  // With the version unchanged this only selects the school again; a closed window keeps the
  // summaries until it is opened.
  if (tableWindow_->isVisible()) ShowTable();
}

// Worked out on each call, without a remembered version, because the answer depends on the
// selected student as well as on the tables.
void Analysis::ShowExplanation() {
  const core::Engine& e = form_.Control().Engine();
  // 0 stands for no student here and in ShowCharts; student numbers start at 1.
  const int32_t s = e.Placed() ? SelectedStudent(form_) : 0;
  explanation_->setWindowTitle(
      s ? QString("Γιατί όχι; · Μαθητής %1").arg(QString::fromStdString(text::PadNum(s, 6, true)))
        : QString("Γιατί όχι;"));
  std::vector<std::string> lines;
  // Explain runs before Join reads the lines. No student or a failed status gives an empty text,
  // which shows the placeholder.
  explanation_->setPlainText(s && form_.Session().Explain(s, lines).ok() ? Join(lines) : QString());
}

void Analysis::ShowAudit() {
  const core::Engine& e = form_.Control().Engine();
  if (auditedAt_ == e.Version()) return;
  // Recorded before the audit runs, so a failed one is not repeated until the version changes
  // either.
  auditedAt_ = e.Version();
  std::vector<std::string> lines;
  audited_->setPlainText(form_.Session().Audit(lines).ok() ? Join(lines) : QString());
}

void Analysis::ShowCharts() {
  const core::Engine& e = form_.Control().Engine();
  const int32_t s = e.Placed() ? SelectedStudent(form_) : 0;
  if (chartedAt_ != e.Version()) {
    charted_ = report::Charts(e);
    chartedAt_ = e.Version();
    const core::Tables& t = e.Tables();
    highest_ = 0;
    // Stud is indexed from 1 to TotStud. The maximum is kept with the chart figures, so moving
    // between students does not take this pass again.
    for (int32_t k = 1; k <= t.TotStud; ++k) highest_ = std::max(highest_, t.Stud[k].Score);
  }
  // Called even when the figures are unchanged, since the marked school or student may be new.
  // Without a student the score is passed as 0 and Stud is not read.
  chartsWindow_->Show(charted_, highest_, form_.Value(Spin::Sch), s,
                      s ? e.Tables().Stud[s].Score : 0);
}

void Analysis::About() {
  auto* box = new QMessageBox(QMessageBox::Information, "Σχετικά με το placesim",
                              QString("<p><b>placesim</b> %1</p>"
                                      "<p>Προσομοιώνει ένα έτος της εισαγωγής στα πανεπιστήμια: "
                                      "πληθυσμό υποψηφίων με βαθμολογίες και επιλογές, την "
                                      "κατάταξή τους στις σχολές και τον έλεγχό της.</p>"
                                      "<p>Άδεια: GNU GPL, έκδοση 3 ή νεότερη.</p>")
                                  .arg(QApplication::applicationVersion()),
                              QMessageBox::Ok, &form_);
  box->setObjectName("AboutBox");
  // open() returns at once and the box outlives this function, so it is made on the heap and
  // deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::RichText);
  box->open();
}

void SetIdentity() {
  QApplication::setApplicationName("placesim");
  QApplication::setApplicationVersion(PLACESIM_VERSION);
  QApplication::setDesktopFileName("placesim");
  // The ":/" path reads the icon from the resources built into the program, not from the disk.
  QApplication::setWindowIcon(QIcon(":/placesim/placesim.svg"));
}

}  // namespace ui
