// The windows of recorded runs as the main window's items open them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QtTest/QTest>
#include <cmath>

#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/folders.h"
#include "common/settings_record.h"
#include "tests/support/screenshot.h"
#include "tests/ui_graphs/graph_parts.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/graphs/unitgra.h"
#include "ui/kit/child_window.h"
#include "ui/runs/run_report.h"
#include "ui/runs/runs.h"
#include "ui/runs/unitdiag.h"

using namespace qv;

namespace {

// One sample: time, I, V, T, Tc, E, P, R, dI/dt, dV/dt, dT/dt.
using Sample = std::array<double, kLogFields>;

// Each sample becomes one CRLF-ended line of its eleven fields joined by ';', each written with
// two decimals and right-aligned in 11 characters, so 1 becomes "       1.00". An empty list gives
// empty text.
QByteArray runFileText(const QList<Sample>& samples) {
  QByteArray text;
  for (const Sample& sample : samples) {
    QStringList fields;
    for (double value : sample)
      fields << QStringLiteral("%1").arg(value, 11, 'f', 2);
    text += fields.join(QLatin1Char(';')).toLatin1() + "\r\n";
  }
  return text;
}

// A charge at 1 A and 10 V for an hour (1 Ah, 10 Wh), ten minutes at rest,
// a discharge at 2 A and 9 V for half an hour (1 Ah, 9 Wh): samples a minute
// apart.
QList<Sample> handMadeRun() {
  // The three loops give 61 + 10 + 31 = 102 samples over minutes 0 to 101. The report tests expect
  // those counts, 101 minutes, 1 Ah charged and discharged, and 10 and 9 Wh, so 90.0 % energy
  // efficiency.
  QList<Sample> samples;
  // Minutes 0..60 at 1 A and 10 V, with capacity rising by 1/60 Ah a minute to 1 Ah. Battery
  // temperature rises by 0.05 a minute to 28.0 at minute 60, the highest battery temperature the
  // report shows.
  for (int k = 0; k <= 60; ++k)
    samples << Sample{double(k), 1, 10, 25 + k * 0.05, 30, k / 60.0, 10, 10, 0, 0, 0};
  // Ten minutes with no current, at 9.5 V, between the 9 and 10 V extremes, so they change neither
  // the lowest nor the highest voltage.
  for (int k = 61; k <= 70; ++k)
    samples << Sample{double(k), 0, 9.5, 28, 30, 1, 0, 0, 0, 0, 0};
  // Minutes 71..101 at 2 A and 9 V, with capacity falling by 1/30 Ah a minute. The heat sink reads
  // 35 here, the highest heat sink temperature the report shows.
  for (int k = 71; k <= 101; ++k)
    samples << Sample{double(k), 2, 9, 27, 35, 1 - (k - 70) / 30.0, 18, 4.5, 0, 0, 0};
  return samples;
}

// A charge whose current tapers and voltage rises, every quantity moving.
QList<Sample> chargeRun(int count, double scale) {
  // Samples are half a minute apart, so 240 of them end at minute 119.5, the duration the
  // comparison test expects. Current decays from 2.2 × scale toward 0.2 × scale and voltage climbs
  // from 7 toward 8.4. Because the current never reaches zero, the run forms a single charge
  // phase.
  QList<Sample> samples;
  for (int k = 0; k < count; ++k) {
    const double t = k * 0.5;
    const double i = scale * (2 * std::exp(-t / 60) + 0.2);
    const double v = 7 + 1.4 * (1 - std::exp(-t / 40));
    samples << Sample{t,     i,     v,         24 + t / 20, 30 + t / 10,    t * i / 60,
                      i * v, v / i, -i / 3600, 1.0 / 3600,  std::sin(t / 9)};
  }
  return samples;
}

// The samples as a channel holds them once recorded.
void recordInto(int channel, const QList<Sample>& samples) {
  // Each field goes into the channel series that kLogSeries selects by member pointer, in the
  // Sample's field order. Count is set last, so a later call with a longer list (a prefix, then
  // the whole run) extends the same channel.
  ChannelRecord& c = ChannelData[channel];
  for (int k = 0; k < samples.size(); ++k) {
    for (int field = 0; field < kLogFields; ++field)
      (c.*kLogSeries[field])[k] = samples[k][field];
  }
  c.Count = static_cast<int>(samples.size());
}

const QString kHandMade = QStringLiteral("20261211_083124_1.gra");
const QString kCharge = QStringLiteral("20261212_190005_2.gra");

class RunWindowsTest : public MainWindowTest {
 protected:
  // Each test gets a new fixture, so both run files are written into GRA/ before every test body
  // runs.
  RunWindowsTest() {
    WriteAll(GraFolder() + kHandMade, runFileText(handMadeRun()));
    WriteAll(GraFolder() + kCharge, runFileText(chargeRun(240, 1)));
  }
  ~RunWindowsTest() override {
    // Some tests set a Russian default locale. Restoring C here keeps comma decimals from reaching
    // the next test. The run windows still open are deleted so none carry over.
    QLocale::setDefault(QLocale::c());
    for (ChildWindow* window : FreeChildWindows())
      delete window;
  }

  // Answers the next file dialog with these files of GRA/, and notes how it
  // was asked.
  void chooseFiles(const QStringList& names) {
    // The lambda answers the next modal dialog the main window opens, and rejects any dialog that
    // is not a file dialog. It records the folder, filters and mode it was opened with, so tests
    // can check how the user was asked.
    answerDialog = [this, names](QDialog& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      if (!files)
        return static_cast<int>(QDialog::Rejected);
      asked = true;
      askedFolder = files->directory().absolutePath() + QLatin1Char('/');
      askedFilters = files->nameFilters();
      askedMode = files->fileMode();
      QStringList quoted;
      for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
      // Quoting each name and joining them with spaces is the form in which QFileDialog takes a
      // selection of several files.
      files->selectFile(quoted.join(QLatin1Char(' ')));
      return static_cast<int>(QDialog::Accepted);
    };
  }

  // Answers the next print dialog with a PDF file.
  QString printToPdf(const QString& name) {
    // The printer is switched to PDF output into the test folder, so nothing reaches a real
    // printer. The document name is recorded first, as the printing window set it.
    const QString pdf = folder.file(name);
    answerDialog = [this, pdf](QDialog& dialog) {
      auto* print = qobject_cast<QPrintDialog*>(&dialog);
      if (!print)
        return static_cast<int>(QDialog::Rejected);
      printedName = print->printer()->docName();
      print->printer()->setOutputFormat(QPrinter::PdfFormat);
      print->printer()->setOutputFileName(pdf);
      return static_cast<int>(QDialog::Accepted);
    };
    return pdf;
  }

  static QList<TFormGra*> graphWindows() {
    QList<TFormGra*> found;
    for (ChildWindow* window : FreeChildWindows()) {
      if (auto* graphs = qobject_cast<TFormGra*>(window))
        found << graphs;
    }
    return found;
  }

  static QList<TFormDiag*> reportWindows() {
    QList<TFormDiag*> found;
    for (ChildWindow* window : FreeChildWindows()) {
      if (auto* report = qobject_cast<TFormDiag*>(window))
        found << report;
    }
    return found;
  }

  // A cell with no item counts as empty text, so the list always has one entry per row and
  // positions match the table.
  static QStringList column(const QTableWidget& table, int c) {
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
      cells << (table.item(r, c) ? table.item(r, c)->text() : QString());
    return cells;
  }

  static QStringList row(const QTableWidget& table, int r) {
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c)
      cells << (table.item(r, c) ? table.item(r, c)->text() : QString());
    return cells;
  }

  // A report's parts, by their names.
  static QTableWidget* figureTable(const TFormDiag& report) {
    // The report's widgets are found by these object names: figures, phases, heading, channel box
    // and buttons.
    return Child<QTableWidget>(&report, "StringGrid1");
  }
  static QTableWidget* phaseTable(const TFormDiag& report) {
    return Child<QTableWidget>(&report, "StringGrid2");
  }
  static QLabel* heading(const TFormDiag& report) { return Child<QLabel>(&report, "Label1"); }
  static QComboBox* channelBox(const TFormDiag& report) {
    return Child<QComboBox>(&report, "ChannelBox");
  }
  static QPushButton* button(const TFormDiag& report, const char* name) {
    return Child<QPushButton>(&report, name);
  }
  // A channel chosen in the report's box, as the user chooses it.
  static void chooseChannel(const TFormDiag& report, int channel) {
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
    // signal is emitted by hand so the report reacts as it would to a click.
    QComboBox* box = channelBox(report);
    box->setCurrentIndex(channel);
    emit box->activated(channel);
  }

  static QString figure(const TFormDiag& report, const QString& caption) {
    const QTableWidget& table = *figureTable(report);
    // The caption is looked up in column 0 and its value read from column 1. A missing caption
    // yields "(no row)" instead of dereferencing a null item, so the failed expectation names the
    // problem.
    const int r = static_cast<int>(column(table, 0).indexOf(caption));
    return r < 0 ? QStringLiteral("(no row)") : table.item(r, 1)->text();
  }

  // "Экспорт в CSV..." of the report into a file of the folder: its lines
  // after the byte order mark, and the name the dialog suggested.
  QStringList exportReport(TFormDiag& report, QString* suggested = nullptr) {
    // The lambda captures by reference, which holds because the save dialog runs modally inside
    // click(). The suggested name is read before selectFile replaces it with the test file.
    const QString csv = folder.file("report.csv");
    answerDialog = [&](QDialog& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      if (!files)
        return static_cast<int>(QDialog::Rejected);
      EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
      if (suggested)
        *suggested = QFileInfo(files->selectedFiles().value(0)).fileName();
      files->selectFile(csv);
      return static_cast<int>(QDialog::Accepted);
    };
    button(report, "Button2")->click();
    const QByteArray bytes = ReadAll(csv);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.left(40).toStdString();
    // The three-byte mark is dropped before decoding. Since the file ends in CRLF, the split
    // leaves a final empty line.
    return QString::fromUtf8(bytes.mid(3)).split("\r\n");
  }

  // qvctl summary of a file, as a user runs it in the C locale.
  QStringList qvctlSummary(const QString& path) {
    // LC_ALL=C makes qvctl write point decimals, the same as the C locale the comparison test sets
    // for the window. --home points it at the test folder.
    QProcess qvctl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    qvctl.setProcessEnvironment(environment);
    qvctl.start(QVCTL_PATH, {"--home", folder.path(), "summary", path});
    // Closing stdin keeps qvctl from waiting for input. The call waits up to 30 s, and empty
    // output lines are dropped.
    qvctl.closeWriteChannel();
    EXPECT_TRUE(qvctl.waitForFinished(30000));
    EXPECT_EQ(qvctl.exitCode(), 0) << qvctl.readAllStandardError().toStdString();
    return QString::fromUtf8(qvctl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

  bool activate(QWidget* window) {
    // Keyboard shortcuts reach only the active window, so tests activate it before
    // QTest::keyClick. The result says whether activation happened within QTest's wait.
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
  }

  // What chooseFiles saw of the last file dialog. These stay false and empty when no file dialog
  // was opened.
  bool asked = false;
  QString askedFolder;
  QStringList askedFilters;
  QFileDialog::FileMode askedMode = QFileDialog::AnyFile;
  // The document name the print dialog's printer had, recorded by printToPdf.
  QString printedName;
};

// The page as pdftoppm draws it, and its text as pdftotext reads it
// (poppler-utils, which tools/setup.sh installs).
QImage pdfPage(const QString& pdf) {
  // -singlefile writes the first page to prefix.png with no page number in the name. At 100 dpi
  // the image has 100 pixels per inch. If pdftoppm fails, the image is null.
  const QString prefix = pdf + QStringLiteral(".page");
  QProcess::execute(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), pdf, prefix});
  return QImage(prefix + QStringLiteral(".png"));
}

QString pdfText(const QString& pdf) {
  QProcess process;
  // -layout keeps the text in its columns, and "-" sends the text to standard output.
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  process.waitForFinished();
  return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {pdf});
  process.waitForFinished();
  const QString info = QString::fromUtf8(process.readAllStandardOutput());
  // The count follows "Pages:", which is 6 characters long. The count is 0 if pdfinfo printed no
  // such line.
  const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
  return at < 0 ? 0 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

bool popplerInstalled() {
  // pdftoppm -v exits with 0 when the tool is present; it is the first of the poppler-utils tools
  // the PDF tests run.
  return QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}) == 0;
}

// Where the pixels of a colour lie on the page: their count and centre.
struct ColourSpot {
  // The number of matching pixels, and their mean position in image coordinates. The centre stays
  // at (0, 0) when no pixel matches.
  int pixels = 0;
  QPointF centre;
};

ColourSpot spotOf(const QImage& page, QColor colour) {
  // Each channel may differ by up to 12 from the wanted colour, which lets antialiased edges of
  // thin lines still count.
  constexpr int kTolerance = 12;
  ColourSpot spot;
  double x = 0;
  double y = 0;
  for (int row = 0; row < page.height(); ++row) {
    for (int col = 0; col < page.width(); ++col) {
      const QColor pixel = page.pixelColor(col, row);
      if (std::abs(pixel.red() - colour.red()) <= kTolerance &&
          std::abs(pixel.green() - colour.green()) <= kTolerance &&
          std::abs(pixel.blue() - colour.blue()) <= kTolerance) {
        ++spot.pixels;
        x += col;
        y += row;
      }
    }
  }
  if (spot.pixels > 0)
    spot.centre = QPointF(x / spot.pixels, y / spot.pixels);
  return spot;
}

TEST_F(RunWindowsTest, CtrlOOpensTheGoodFileAndSaysWhyTheDamagedOneDidNotOpen) {
  // The damaged file's lines hold no measurements, so it yields a message. The good file chosen
  // with it still opens, alone, in one window whose series has all 240 samples.
  WriteAll(GraFolder() + QStringLiteral("20261210_120000_1.gra"), "\x01\x02 junk\r\nmore;junk\r\n");
  startMainWindow();
  chooseFiles({QStringLiteral("20261210_120000_1.gra"), kCharge});
  ASSERT_TRUE(activate(form.get()));
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(asked);
  EXPECT_EQ(askedFolder, GraFolder());
  EXPECT_EQ(askedMode, QFileDialog::ExistingFiles);
  ASSERT_EQ(askedFilters.size(), 1);
  EXPECT_TRUE(askedFilters[0].endsWith("(*.gra)")) << askedFilters[0].toStdString();
  EXPECT_EQ(messages, QStringList{"В файле " + GraFolder() +
                                  "20261210_120000_1.gra нет ни одной строки измерений"});
  const QList<TFormGra*> windows = graphWindows();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->windowTitle(), "Графики: " + kCharge);
  EXPECT_EQ(RunCountOf(*windows[0]), 1);
  EXPECT_EQ(SeriesOf(*windows[0], 1)->count(), 240);
}

TEST_F(RunWindowsTest, SeveralFilesOverlayInOneWindowPlacedOnTheScreen) {
  // Two files chosen in one dialog overlay in one window, two runs with a visible legend. The
  // frame must lie inside the screen's available area and be at least 800 pixels wide.
  startMainWindow();
  chooseFiles({kHandMade, kCharge});
  form->item("GRA1")->trigger();
  ASSERT_EQ(graphWindows().size(), 1);
  TFormGra* window = graphWindows()[0];
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(RunCountOf(*window), 2);
  EXPECT_TRUE(LegendOf(*window)->isVisible());
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry()))
      << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
      << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in "
      << screen.width() << "x" << screen.height();
  EXPECT_GE(window->width(), 800);

  // A second window does not hide the first.
  chooseFiles({kCharge});
  // A second window opens at a different position from the first, also within the screen.
  form->item("GRA1")->trigger();
  ASSERT_EQ(graphWindows().size(), 2);
  EXPECT_NE(graphWindows()[1]->pos(), window->pos());
  EXPECT_TRUE(screen.contains(graphWindows()[1]->frameGeometry()));

  // A cancelled dialog opens nothing.
  answerDialog = [](QDialog& dialog) {
    // The dialog is rejected, so no window is added and no message is shown.
    dialog.reject();
    return static_cast<int>(QDialog::Rejected);
  };
  form->item("GRA1")->trigger();
  EXPECT_EQ(graphWindows().size(), 2);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RunWindowsTest, RunWindowsCloseWithTheMainWindow) {
  // Closing the main window also removes the graph and report windows opened from it.
  startMainWindow();
  OpenRunGraphs({GraFolder() + kCharge});
  OpenFileReport(GraFolder() + kHandMade);
  ASSERT_EQ(FreeChildWindows().size(), 2);
  closeMainWindow();
  EXPECT_TRUE(FreeChildWindows().isEmpty());
}

TEST_F(RunWindowsTest, FilesOnTheCommandLineAreTheArgumentsEndingInGra) {
  // The first argument is the program and is never a file. A ".gra" suffix matches in any case
  // (A.GRA). The argument after --home is its value, not a file. Neither "--gra" nor "gra" ends in
  // ".gra".
  const struct {
    QStringList arguments;
    QStringList files;
  } cases[] = {
      {{"qv20"}, {}},
      {{"qv20", "a.gra"}, {"a.gra"}},
      {{"qv20", "--demo", "/x/A.GRA", "b.gra"}, {"/x/A.GRA", "b.gra"}},
      {{"qv20", "--home", "odd.gra", "c.gra"}, {"c.gra"}},
      {{"qv20", "notes.txt", "--gra", "gra"}, {}},
      {{"run.gra"}, {}},  // the program itself
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunFileArguments(c.arguments), c.files) << c.arguments.join(' ').toStdString();

  startMainWindow();
  // Both files open in one window titled with their names joined by ", ". A missing file opens
  // nothing, gives one message, and leaves the window count at one.
  TFormGra* window = OpenRunGraphs(RunFileArguments(
      {"qv20", "--home", folder.path(), GraFolder() + kHandMade, GraFolder() + kCharge}));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Графики: " + kHandMade + ", " + kCharge);
  EXPECT_EQ(OpenRunGraphs({folder.file("missing.gra")}), nullptr);
  EXPECT_EQ(messages, QStringList{"Не удалось открыть файл " + folder.file("missing.gra")});
  EXPECT_EQ(graphWindows().size(), 1);
}

TEST_F(RunWindowsTest, CtrlEReportsTheFiguresAndPhasesOfTheChosenRun) {
  // The Russian locale makes the report write comma decimals, as in "101,00".
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  startMainWindow();
  chooseFiles({kHandMade});
  ASSERT_TRUE(activate(form.get()));
  QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
  // Ctrl+E asks for exactly one file, while Ctrl+O and GRA1 ask for several.
  EXPECT_EQ(askedMode, QFileDialog::ExistingFile);
  ASSERT_EQ(reportWindows().size(), 1);
  const TFormDiag& report = *reportWindows()[0];
  EXPECT_EQ(report.windowTitle(), "Диагноз: " + kHandMade);
  EXPECT_EQ(heading(report)->text(), kHandMade + ", начало 11.12.2026 08:31:24");
  const struct {
    const char* caption;
    const char* value;
  } figures[] = {
      {"Число измерений", "102"},
      {"Длительность (мин)", "101,00"},
      {"Заряжено (Ач)", "1,000"},
      {"Заряжено (Втч)", "10,000"},
      {"Разряжено (Ач)", "1,000"},
      {"Разряжено (Втч)", "9,000"},
      {"КПД по энергии (%)", "90,0"},
      {"Наименьшее напряжение (В)", "9,000"},
      {"Наибольшее напряжение (В)", "10,000"},
      {"Напряжение в конце (В)", "9,000"},
      {"Наибольшая температура аккумулятора (°С)", "28,0"},
      {"Наибольшая температура радиатора (°С)", "35,0"},
  };
  for (const auto& f : figures)
    EXPECT_EQ(figure(report, f.caption), f.value) << f.caption;
  // The current separates the run into three phases: charge (minutes 0–60), pause (61–70) and
  // discharge (71–101). The pause has 0 Ah and 0 Wh, and each phase shows its own highest battery
  // temperature: 28.0, 28.0 and 27.0.
  const QTableWidget& phases = *phaseTable(report);
  ASSERT_EQ(phases.rowCount(), 3);
  EXPECT_EQ(row(phases, 0),
            (QStringList{"Заряд", "0,00", "60,00", "1,000", "10,000", "10,000", "10,000", "28,0"}));
  EXPECT_EQ(row(phases, 1),
            (QStringList{"Пауза", "61,00", "70,00", "0,000", "0,000", "9,500", "9,500", "28,0"}));
  EXPECT_EQ(row(phases, 2),
            (QStringList{"Разряд", "71,00", "101,00", "1,000", "9,000", "9,000", "9,000", "27,0"}));
  QStringList columns;
  for (int c = 0; c < phases.columnCount(); ++c)
    columns << phases.horizontalHeaderItem(c)->text();
  EXPECT_EQ(columns, (QStringList{"Фаза", "Начало (мин)", "Конец (мин)", "Емкость (Ач)",
                                  "Энергия (Втч)", "Напряжение в начале (В)",
                                  "Напряжение в конце (В)", "Наибольшая температура (°С)"}));
  SaveScreenshot(*reportWindows()[0], QStringLiteral("run_report"));
}

TEST_F(RunWindowsTest, CtrlCCopiesTheWholeReportTabSeparated) {
  startMainWindow();
  TFormDiag* report = OpenFileReport(GraFolder() + kHandMade);
  ASSERT_NE(report, nullptr);
  QApplication::clipboard()->clear();
  ASSERT_TRUE(activate(report));
  QTest::keyClick(report, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_GE(lines.size(), 19);
  EXPECT_EQ(lines[0], kHandMade + ", начало 11.12.2026 08:31:24");
  EXPECT_EQ(lines[1], "Число измерений\t102");
  EXPECT_EQ(lines[3], "Заряжено (Ач)\t1.000");
  EXPECT_EQ(lines[13], "");
  EXPECT_TRUE(lines[14].startsWith("Фаза\tНачало (мин)\tКонец (мин)\t")) << lines[14].toStdString();
  EXPECT_EQ(lines[17], "Разряд\t71.00\t101.00\t1.000\t9.000\t9.000\t9.000\t27.0");
  EXPECT_EQ(lines[18], "");  // the last line ends too

  // The button does the same.
  QApplication::clipboard()->clear();
  button(*report, "Button1")->click();
  EXPECT_EQ(QApplication::clipboard()->text().split('\n'), lines);
}

TEST_F(RunWindowsTest, CtrlDFollowsEachRecordingChannelLive) {
  startMainWindow();
  // Before any channel has recorded, N22 only shows a message and opens no report.
  form->item("N22")->trigger();
  EXPECT_EQ(messages, QStringList{"Записанных измерений пока нет ни по одному каналу."});
  EXPECT_TRUE(reportWindows().isEmpty());

  const QList<Sample> samples = handMadeRun();
  // Channel index 1 is titled "Канал 2". With the charge recorded so far (61 samples), the run has
  // one phase.
  recordInto(1, samples.first(61));  // the charge so far
  messages.clear();
  form->item("N22")->trigger();
  ASSERT_EQ(reportWindows().size(), 1);
  TFormDiag* report = reportWindows()[0];
  EXPECT_EQ(report->windowTitle(), "Диагноз: Канал 2");
  EXPECT_EQ(figure(*report, "Число измерений"), "61");
  EXPECT_EQ(phaseTable(*report)->rowCount(), 1);

  // The window updates by itself: within 3 s it must show the whole run's 102 samples, its 90.0 %
  // efficiency and three phases.
  recordInto(1, samples);
  ASSERT_TRUE(QTest::qWaitFor([&] { return figure(*report, "Число измерений") == "102"; }, 3000));
  EXPECT_EQ(figure(*report, "КПД по энергии (%)"), "90.0");
  EXPECT_EQ(phaseTable(*report)->rowCount(), 3);

  // Asked again: the same window, no second one.
  form->item("N22")->trigger();
  EXPECT_EQ(reportWindows(), QList<TFormDiag*>{report});
  EXPECT_TRUE(messages.isEmpty());
}

// After a restart Ctrl+D offered only the channel that had
// recorded since; the other channel's last run is in qv20.ini, section RUNS.
TEST_F(RunWindowsTest, CtrlDAfterARestartOffersEachChannelsCurrentOrLastRun) {
  // The RUNS section notes the second channel's last run as kCharge, with its start, a finished
  // flag and its source. The start value is given as written.
  WriteAll(SettingsFilePath(), "[RUNS]\r\nRun2=" + kCharge.toLatin1() +
                                   "\r\nRun2Start=46368.79172\r\nRun2Ended=1\r\n"
                                   "Run2Source=/dev/ttyS0 QV V2.3Z\r\n");
  startMainWindow();
  // Channel index 0 has live data, so it gets a live report. Channel index 1 has none since the
  // start, so its report comes from the noted file, whose 240 samples show.
  recordInto(0, handMadeRun().first(61));  // channel 1 began a run since the start
  form->item("N22")->trigger();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  ASSERT_EQ(reportWindows().size(), 2);
  TFormDiag* first = reportWindows()[0];
  TFormDiag* second = reportWindows()[1];
  EXPECT_EQ(first->windowTitle(), "Диагноз: Канал 1");
  EXPECT_EQ(first->channel(), 0);
  EXPECT_TRUE(heading(*first)->text().startsWith("Канал 1"))  // live, not a file's
      << heading(*first)->text().toStdString();
  EXPECT_EQ(figure(*first, "Число измерений"), "61");
  EXPECT_EQ(second->windowTitle(), "Диагноз: Канал 2");
  EXPECT_EQ(second->channel(), 1);
  EXPECT_TRUE(heading(*second)->text().startsWith(kCharge))  // the noted file
      << heading(*second)->text().toStdString();
  EXPECT_EQ(figure(*second, "Число измерений"), "240");

  // Either window switches channel.
  ASSERT_TRUE(channelBox(*first)->isVisibleTo(first));
  EXPECT_EQ(channelBox(*first)->currentIndex(), 0);
  chooseChannel(*first, 1);
  EXPECT_EQ(first->channel(), 1);
  EXPECT_EQ(first->windowTitle(), "Диагноз: Канал 2");
  EXPECT_EQ(figure(*first, "Число измерений"), "240");
  chooseChannel(*first, 0);
  EXPECT_EQ(figure(*first, "Число измерений"), "61");
  EXPECT_EQ(channelBox(*first)->currentIndex(), 0);

  // A file's report has no channel to switch to.
  TFormDiag* file = OpenFileReport(GraFolder() + kHandMade);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(channelBox(*file)->isVisibleTo(file));
  EXPECT_EQ(file->channel(), -1);
}

// A channel with no run at all cannot be chosen; once its noted file is
// gone, nothing is offered for it.
TEST_F(RunWindowsTest, AChannelWithoutARunCannotBeChosen) {
  // Only channel index 1 has recorded, so item 0 of the channel box's model is disabled and item 1
  // enabled.
  startMainWindow();
  recordInto(1, handMadeRun());
  form->item("N22")->trigger();
  ASSERT_EQ(reportWindows().size(), 1);
  TFormDiag* report = reportWindows()[0];
  EXPECT_EQ(report->channel(), 1);
  const auto* items = qobject_cast<QStandardItemModel*>(channelBox(*report)->model());
  EXPECT_FALSE(items->item(0)->isEnabled());
  EXPECT_TRUE(items->item(1)->isEnabled());
  // Even when activated is emitted for the disabled item, the report stays on channel 1 and the
  // box returns to index 1.
  chooseChannel(*report, 0);  // were it offered
  EXPECT_EQ(report->channel(), 1);
  EXPECT_EQ(channelBox(*report)->currentIndex(), 1);
}

// "Экспорт в CSV..." of a report wrote the samples; it writes the
// report now, and the samples have a button of their own.
TEST_F(RunWindowsTest, ExportsTheReportItselfToCsv) {
  // In the Russian locale the CSV separates fields with ';' and writes comma decimals. The
  // suggested name is the file's base name followed by "_диагноз.csv".
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  startMainWindow();
  TFormDiag* report = OpenFileReport(GraFolder() + kHandMade);
  ASSERT_NE(report, nullptr);
  QString suggested;
  const QStringList lines = exportReport(*report, &suggested);
  EXPECT_EQ(suggested, "20261211_083124_1_диагноз.csv");
  ASSERT_GE(lines.size(), 19);
  EXPECT_EQ(lines[0], kHandMade + ", начало 11.12.2026 08:31:24");
  EXPECT_EQ(lines[1], "Число измерений;102");
  EXPECT_EQ(lines[3], "Заряжено (Ач);1,000");
  EXPECT_EQ(lines[7], "КПД по энергии (%);90,0");
  EXPECT_EQ(lines[13], "");
  EXPECT_TRUE(lines[14].startsWith("Фаза;Начало (мин);Конец (мин);")) << lines[14].toStdString();
  EXPECT_EQ(lines[17], "Разряд;71,00;101,00;1,000;9,000;9,000;9,000;27,0");
  EXPECT_TRUE(messages.isEmpty());
}

// A run's figures are written alike in the report window, its CSV and qvctl
// summary: each the same text of the same number, in the decimals of its
// unit (minutes to a hundredth, volts, Ah and Wh to a thousandth,
// degrees to a tenth).
TEST_F(RunWindowsTest, TheReportItsCsvAndQvctlSummaryWriteTheSameFigures) {
  // In the C locale the window, the CSV and qvctl all write point decimals, and the CSV separator
  // becomes ',', as the joins below expect.
  QLocale::setDefault(QLocale::c());
  startMainWindow();
  const QString path = GraFolder() + kCharge;
  TFormDiag* report = OpenFileReport(path);
  ASSERT_NE(report, nullptr);
  const QStringList csv = exportReport(*report);
  const QStringList qvctl = qvctlSummary(path);
  const auto shown = [&](const char* caption) { return figure(*report, caption); };

  const QString duration = shown("Длительность (мин)");
  const QString volts = shown("Наименьшее напряжение (В)");
  const QString wh = shown("Заряжено (Втч)");
  // chargeRun(240, 1) ends at 239 × 0.5 = 119.5 minutes.
  EXPECT_EQ(duration, "119.50");  // 240 samples half a minute apart
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3}$").match(volts).hasMatch()) << volts.toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3}$").match(wh).hasMatch()) << wh.toStdString();

  // The window's figures, line by line in the CSV.
  const QTableWidget& figures = *figureTable(*report);
  for (int r = 0; r < figures.rowCount(); ++r)
    EXPECT_EQ(csv.value(1 + r), row(figures, r).join(',')) << r;
  // After the heading, the figures and an empty line: the phases' captions.
  const qsizetype phaseCaptions = 1 + figures.rowCount() + 1;
  const QTableWidget& phases = *phaseTable(*report);
  ASSERT_EQ(phases.rowCount(), 1);
  EXPECT_EQ(csv.value(phaseCaptions + 1), row(phases, 0).join(','));

  // The same texts in qvctl's lines.
  const QStringList expected = {
      "samples      " + shown("Число измерений"),
      "duration     " + duration + " min",
      "charged      " + shown("Заряжено (Ач)") + " Ah, " + wh + " Wh",
      "discharged   " + shown("Разряжено (Ач)") + " Ah, " + shown("Разряжено (Втч)") + " Wh",
      "voltage      lowest " + volts + " V, highest " + shown("Наибольшее напряжение (В)") +
          " V, at the end " + shown("Напряжение в конце (В)") + " V",
      "temperature  battery up to " + shown("Наибольшая температура аккумулятора (°С)") +
          " °C, heat sink up to " + shown("Наибольшая температура радиатора (°С)") + " °C",
  };
  for (const QString& line : expected)
    EXPECT_TRUE(qvctl.contains(line)) << line.toStdString() << "\n"
                                      << qvctl.join('\n').toStdString();
  // The line after "phases:" holds the captions, so the charge row comes two lines later. Split on
  // spaces, its first word is "charge" and the rest are the window's phase cells after the name.
  const qsizetype table = qvctl.indexOf("phases:");
  ASSERT_GE(table, 0);
  const QStringList charge = qvctl.value(table + 2).split(' ', Qt::SkipEmptyParts);
  EXPECT_EQ(charge.mid(1), row(phases, 0).mid(1));
  EXPECT_EQ(charge.value(0), "charge");
}

// No fixture is needed: RunReportCsv is called directly. With the C locale the separator is ','.
TEST(RunReportCsv, AFieldHoldingTheSeparatorIsQuoted) {
  RunReport report;
  report.heading = QStringLiteral("a.gra, начало 01.01.2026 00:00:00");
  report.figures = {{QStringLiteral("Заряжено (Ач)"), QStringLiteral("1.000")},
                    {QStringLiteral("Сказано \"так\""), QStringLiteral("2")}};
  report.phaseColumns = {QStringLiteral("Фаза")};
  // mid(3) skips the byte order mark, as in exportReport.
  const QStringList lines =
      QString::fromUtf8(RunReportCsv(report, QLocale::c()).mid(3)).split("\r\n");
  // The heading holds the separator, so it is quoted. A field with quotes is quoted too, and its
  // inner quotes are doubled. A plain field stays bare.
  EXPECT_EQ(lines[0], "\"a.gra, начало 01.01.2026 00:00:00\"");
  EXPECT_EQ(lines[1], "Заряжено (Ач),1.000");
  EXPECT_EQ(lines[2], "\"Сказано \"\"так\"\"\",2");
  // An empty line separates the figures from the phase captions, even with no phase rows.
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Фаза");
}

TEST_F(RunWindowsTest, ExportsTheReportedRunToCsv) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  startMainWindow();
  TFormDiag* report = OpenFileReport(GraFolder() + kHandMade);
  ASSERT_NE(report, nullptr);
  // The answer accepts only a save dialog and points it at hand.csv.
  const QString csv = folder.file("hand.csv");
  answerDialog = [&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return static_cast<int>(QDialog::Rejected);
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
    files->selectFile(csv);
    return static_cast<int>(QDialog::Accepted);
  };
  button(*report, "Button4")->click();  // the samples
  const QByteArray bytes = ReadAll(csv);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.left(40).toStdString();
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
  // One caption line plus the 102 samples; the empty last line is dropped.
  ASSERT_EQ(lines.size(), 103);
  EXPECT_TRUE(lines[0].startsWith("Дата и время;Время (мин);I (А);V (В)"))
      << lines[0].toStdString();
  // Each sample's time is added to the start in the file name: 08:31:24 plus 101 minutes is
  // 10:12:24 for the last sample. Values have four decimals, and the Russian locale uses commas.
  EXPECT_EQ(lines[1],
            "2026-12-11 08:31:24;0,00;1,0000;10,0000;25,0000;30,0000;0,0000;10,0000;"
            "10,0000;0,0000;0,0000;0,0000");
  EXPECT_TRUE(lines[102].startsWith("2026-12-11 10:12:24;101,00;2,0000;9,0000;"))
      << lines[102].toStdString();
  EXPECT_TRUE(messages.isEmpty());
}

// The page holds the nine charts where the window shows them, each in its
// quantity's colour, under the file's name and start.
TEST_F(RunWindowsTest, CtrlPPrintsTheGraphsOnOneLandscapePage) {
  // The page checks need pdftoppm, pdftotext and pdfinfo.
  ASSERT_TRUE(popplerInstalled()) << "pdftoppm is missing: tools/setup.sh installs poppler-utils";
  startMainWindow();
  TFormGra* window = OpenRunGraphs({GraFolder() + kCharge});
  ASSERT_NE(window, nullptr);
  // processEvents applies the 900 × 540 resize before printing, so the page is laid out from that
  // size.
  window->resize(900, 540);
  QApplication::processEvents();
  const QString pdf = printToPdf("graphs.pdf");
  ASSERT_TRUE(activate(window));
  QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
  // Named by the run's start: a file dialog takes what follows a dot for an
  // extension.
  EXPECT_EQ(printedName, "Графики 20261212_190005");
  // One page, whose text holds the file name with its start and all nine chart titles.
  EXPECT_EQ(pdfPages(pdf), 1);
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains(kCharge + ", начало 12.12.2026 19:00:05")) << text.toStdString();
  for (const char* title : {"Ток (А)", "V (В)", "Темп-ра (оС)", "Емкость (Ач)", "Мощность (Вт)",
                            "R (Ом)", "dI/dt (А/сек)", "dV/dt (В/сек)", "dT/dt (град/сек)"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title << "\n" << text.toStdString();

  const QImage page = pdfPage(pdf);
  ASSERT_FALSE(page.isNull());
  // Landscape: the rendered page is wider than it is tall.
  EXPECT_GT(page.width(), page.height());
  // In the order of the grid, column by column: Chart1 .. Chart9.
  const QColor colours[9] = {{255, 0, 0},     {0, 0, 255},     {0, 128, 0},
                             {255, 0, 255},   {255, 128, 0},   {128, 0, 255},
                             {255, 128, 128}, {128, 255, 255}, {0, 255, 0}};
  ColourSpot spots[9];
  for (int k = 0; k < 9; ++k) {
    spots[k] = spotOf(page, colours[k]);
    EXPECT_GT(spots[k].pixels, 100) << "chart " << k + 1;
  }
  for (int k = 0; k < 9; ++k) {
    // k / 3 gives the column and k % 3 the row. A chart must lie at least a sixth of the page
    // width right of the one in its row in the previous column, and at least an eighth of the page
    // height below the one above it.
    const int col = k / 3;
    const int row = k % 3;
    if (col > 0) {
      EXPECT_GT(spots[k].centre.x(), spots[k - 3].centre.x() + page.width() / 6) << k + 1;
    }
    if (row > 0) {
      EXPECT_GT(spots[k].centre.y(), spots[k - 1].centre.y() + page.height() / 8) << k + 1;
    }
  }
  // The charts fill the page's width, and its height as well: below them is
  // no more paper than beside them.
  EXPECT_LT(spots[0].centre.x(), page.width() / 3);
  EXPECT_GT(spots[8].centre.x(), page.width() * 2 / 3);
  // The rightmost and lowest non-white pixels mark how far the charts reach. For a 1169 × 827 page
  // drawn up to x = 1120, the bottom margin may be at most 49 + 8 = 57, so the drawing must reach
  // y ≥ 770.
  int right = 0;
  int bottom = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (page.pixelColor(x, y) != Qt::white) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_LE(page.height() - bottom, page.width() - right + page.height() / 100)
      << "page " << page.width() << " x " << page.height() << ", drawn up to " << right << ", "
      << bottom;
}

// "Печать" prints the printable window shown or activated last.
TEST_F(RunWindowsTest, PrintItemPrintsTheWindowInFront) {
  // N5 with no graph or report window open only shows a message.
  ASSERT_TRUE(popplerInstalled()) << "pdftotext is missing: tools/setup.sh installs poppler-utils";
  startMainWindow();
  form->item("N5")->trigger();
  EXPECT_EQ(messages, QStringList{"Нечего печатать: откройте окно графиков или диагноза."});

  TFormGra* graphs = OpenRunGraphs({GraFolder() + kCharge});
  TFormDiag* report = OpenFileReport(GraFolder() + kHandMade);
  ASSERT_TRUE(graphs && report);
  // The report opened after the graphs, so it is in front, and N5 prints it under its window
  // title.
  QString pdf = printToPdf("report.pdf");
  ASSERT_TRUE(activate(form.get()));
  form->item("N5")->trigger();
  EXPECT_EQ(printedName, "Диагноз: " + kHandMade);
  QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Заряжено (Ач)")) << text.toStdString();
  EXPECT_TRUE(text.contains("Разряд")) << text.toStdString();

  // Activating the graphs and then the main window makes the graphs the last activated printable
  // window, so they print. The document name is the file's base name.
  pdf = printToPdf("graphs.pdf");
  ASSERT_TRUE(activate(graphs));
  ASSERT_TRUE(activate(form.get()));
  form->item("N5")->trigger();
  EXPECT_EQ(printedName, "Графики 20261212_190005");
  EXPECT_TRUE(pdfText(pdf).contains("Емкость (Ач)"));
  // The only message is the first one, from when nothing could be printed.
  EXPECT_EQ(messages.size(), 1);
}

// A channel's window names the channel and its run's start.
TEST_F(RunWindowsTest, AChannelsGraphsPrintUnderTheChannelsName) {
  ASSERT_TRUE(popplerInstalled()) << "pdftotext is missing: tools/setup.sh installs poppler-utils";
  // The recording comes after startMainWindow, because that clears the channels.
  startMainWindow();  // it clears the channels
  recordInto(1, chargeRun(100, 1));
  // The start is set through DateTimeToDays, and the page heading must show it as 13.12.2026
  // 07:05:09 under "Канал 2".
  ChannelData[1].StartTime = DateTimeToDays(QDateTime(QDate(2026, 12, 13), QTime(7, 5, 9)));
  // It is set before TFormGra(1) is constructed, with the same 900 × 540 the file test resized to.
  Settings.Gra2Pos = QStringLiteral("40,40,900,540");
  auto* window = new TFormGra(1);
  window->show();
  ASSERT_TRUE(activate(window));
  const QString pdf = printToPdf("channel.pdf");
  QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
  // For a channel, the document name is the channel's number instead of a file's base name.
  EXPECT_EQ(printedName, "Графики 2 канала");
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Канал 2, начало 13.12.2026 07:05:09")) << text.toStdString();
  EXPECT_TRUE(text.contains("dT/dt (град/сек)")) << text.toStdString();
  window->close();
}

}  // namespace
