// What the prepared pages become: JPEG pages, a printer's pages, the preview window and its
// dialogs; and the layout file the engine reads.
#include "tests/report/ReportTestSupport.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/ui/RecordingDialogs.h"

#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>
#include <unistd.h>

namespace {

using report::BandKind;
using reporttest::band;
using reporttest::textObject;

// Seven numbered records over three pages of 100 x 100 mm (three records a page).
class Outputs : public ::testing::Test {
protected:
    // Builds the report afresh for each test. The derived fixtures call it first and then change
    // the layout, so they rely on its band order: 0 is the page header, 1 the records, 2 the page
    // footer.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reporttest::fill(data, reporttest::numberedRows(7));
        report::Layout layout = reporttest::smallPage();
        layout.document = {QStringLiteral("Prueba"), QStringLiteral("Quelvo"), QStringLiteral("Asunto"), QString()};
        // The heights decide the paging that the tests count on. With 10 mm margins the paper has
        // 80 mm for bands; the header takes 10 and the footer 5, which leaves 65. Three rows of 20
        // use 60 and a fourth does not fit, so seven rows fall 3, 3 and 1.
        layout.bands = {band(BandKind::PageHeader, "Header", 10, {textObject("PageNo", {0, 0, 40, 5}, "Página [PAGE#]")}),
                        band(BandKind::MasterData, "Rows", 20, {textObject("Num", {0, 0, 40, 5}, "Registro [T.\"NUM\"]")}),
                        band(BandKind::PageFooter, "Footer", 5)};
        // Only the records carry a frame; the JPEG test looks for its top line among the pixels.
        layout.bands[1].frame = true;
        r = report::Report(std::move(layout));
        r.setDataSet(QStringLiteral("T"), &data);
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    // The report is given this by address in SetUp, so it is declared before the report and
    // destroyed after it.
    db::DataSet data;
    report::Report r;
};

TEST_F(Outputs, JpegWritesOneImagePerPageAtItsResolution)
{
    // Collects each (done, total) pair as it is reported; the last one is checked at the end.
    std::vector<std::pair<int, int>> progress;
    const QStringList files = r.exportToJpeg(file("pages.jpg"), [&](int done, int total) { progress.emplace_back(done, total); },
                                             {100, 95});
    // The page number goes between the base name and the suffix, starting at 1.
    ASSERT_EQ(files, QStringList({file("pages.1.jpg"), file("pages.2.jpg"), file("pages.3.jpg")}));
    const QImage first(files[0]);
    ASSERT_FALSE(first.isNull());
    // 100 mm at 100 dpi.
    EXPECT_EQ(first.size(), QSize(394, 394));
    // The first record's frame: a dark line along the band's top at 20 mm, white above it.
    int darkest = 255;
    // The band starts at 10 mm of margin plus 10 mm of header: 20 / 25.4 * 100 = 78.7 pixels. The
    // darkest value of rows 77 to 81 is taken, so the line may fall a pixel or two off through
    // rounding. Column 197 is the middle of the 394.
    for (int y = 77; y <= 81; ++y)
        darkest = std::min(darkest, qGray(first.pixel(197, y)));
    EXPECT_LT(darkest, 128);
    // 5 mm is pixel 20, inside the top margin, where nothing is drawn.
    EXPECT_GT(qGray(first.pixel(197, qRound(5 / 25.4 * 100))), 240);
    EXPECT_EQ(progress.back(), std::make_pair(7, 7)) << "the rows read, as the pages are written";
}

TEST_F(Outputs, PrintingPutsEveryPageOnThePrinterAtItsPaperSize)
{
    REQUIRE_POPPLER();
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file needs no real device and lets the result be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("printed.pdf"));
    r.print(printer);
    const QString info = reporttest::poppler("pdfinfo", {file("printed.pdf")});
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Pages:           3"));
    // 100 mm = 283.46 pt: a printer's paper comes in whole points.
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Page size:       283 x 283 pts"));
    // The seventh record is alone on the third page, so finding its text shows that the rows were
    // printed to the end.
    EXPECT_THAT(reporttest::pdfText(file("printed.pdf")).toStdString(), ::testing::HasSubstr("Registro 7"));
}

// The pages are written as the rows are read, so the rows are what can be counted.
TEST_F(Outputs, PdfProgressCountsTheRowsRead)
{
    std::vector<int> done;
    // The callback checks the total at each call, as it has to be known from the first one, before
    // any row is read.
    r.exportToPdf(file("out.pdf"), [&](int d, int total) {
        EXPECT_EQ(total, 7);
        done.push_back(d);
    });
    // Eight calls for seven rows: one at 0 before the first row, then one after each.
    EXPECT_EQ(done, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(Outputs, APdfReplacesTheFileBeforeItAndLeavesNothingBeside)
{
    REQUIRE_POPPLER();
    const QString pdf = file("out.pdf");
    r.exportToPdf(pdf);
    // The same data set is closed and refilled with one row, so the second export gives one page
    // where the first gave three. A page count of 1 therefore proves that the old file was
    // replaced, not added to.
    data.close();
    reporttest::fill(data, reporttest::numberedRows(1));
    r.exportToPdf(pdf);
    EXPECT_THAT(reporttest::poppler("pdfinfo", {pdf}).toStdString(), ::testing::HasSubstr("Pages:           1"));
    // The whole folder is listed, so a temporary file left over from either export would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("out.pdf")}));
}

TEST_F(Outputs, AnUnwritablePdfIsAClearError)
{
    // Neither folder of this path exists, so the file cannot be created; the message must quote
    // the path as it was given.
    const QString path = file("missing/folder/out.pdf");
    EXPECT_EQ(reporttest::errorOf([&] { r.exportToPdf(path); }),
              QStringLiteral("No se puede escribir el archivo PDF \"%1\"").arg(path));
}

// A database in use in data/: the file, its log and its index there, no journal yet; beside
// it a link to its folder, a link to the file and a hard link to it.
class DatabaseInUse : public Outputs {
protected:
    void SetUp() override
    {
        Outputs::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
        // The contents are plain text because nothing opens these as a real database; they only
        // have to be there and be comparable afterwards. The journal is left out on purpose, so
        // that a name can be in use before its file exists.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            QFile f(database() + QLatin1String(suffix));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("stored rows");
        }
        ASSERT_TRUE(QFile::link(file("data"), file("linked-folder")));
        ASSERT_TRUE(QFile::link(database(), file("link.pdf")));
        // Qt's link() makes a symbolic link on Unix, so the hard link needs the system call. It
        // shares the file itself, and its path holds no trace of the database's name.
        ASSERT_EQ(::link(QFile::encodeName(database()).constData(), QFile::encodeName(file("hard.pdf")).constData()), 0);
        // The names count as in use for as long as this object lives; a test frees them by
        // resetting or replacing it.
        inUse = std::make_unique<db::DatabaseFilesInUse>(
            QStringList{database(), database() + QStringLiteral("-wal"), database() + QStringLiteral("-shm"),
                        database() + QStringLiteral("-journal")});
        // Taken last, once the files are complete, for the tests to compare with after a refused
        // export.
        before = dataFiles();
    }

    QString database() const { return file("data/base.db"); }
    // The message quotes the target as the caller wrote it, not the database file that it resolves
    // to.
    static QString refusal(const QString &target)
    {
        return QStringLiteral(u"No se puede escribir en \"%1\": es un archivo de la base de datos en uso. "
                              u"Elija otro nombre.")
            .arg(target);
    }
    // Every file of data/ with what it holds.
    QStringList dataFiles() const
    {
        QStringList files;
        const QDir data(file("data"));
        for (const QString &name : data.entryList(QDir::Files)) {
            QFile f(data.filePath(name));
            // Name and contents go into one string, so comparing two lists catches a changed file
            // as well as one added or removed.
            files << name + u'=' + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString());
        }
        return files;
    }

    std::unique_ptr<db::DatabaseFilesInUse> inUse;
    QStringList before;
};

struct DatabaseTarget {
    const char *name;
    const char *target; // in the test's folder
};

// GoogleTest finds this through the type's namespace, so it must stay in the same one. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const DatabaseTarget &c, std::ostream *os)
{
    *os << c.name;
}

// The parameter comes in through WithParamInterface because the fixture already has a base class
// derived from Test.
class OntoADatabaseInUse : public DatabaseInUse, public ::testing::WithParamInterface<DatabaseTarget> {};

TEST_P(OntoADatabaseInUse, NeitherThePdfNorAPrintToAFileWritesIt)
{
    const QString target = file(GetParam().target);
    EXPECT_EQ(reporttest::errorOf([&] { r.exportToPdf(target); }), refusal(target));
    QPrinter printer;
    // Set by hand, as Qt picks PDF from the file name only when it ends in .pdf, and most of these
    // targets do not.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    EXPECT_EQ(reporttest::errorOf([&] { r.print(printer); }), refusal(target));
    // Catches a target that was emptied or created before the refusal, such as a journal file that
    // was not there at the start.
    EXPECT_EQ(dataFiles(), before);
}

// Comparing the path's text would miss the later cases. The dots and the folder link need the path
// resolved, and for the journal only its folder can be, as the file is not there. The hard link
// resolves to its own name, so only the identity of the file gives it away.
const DatabaseTarget kDatabaseTargets[] = {
    {"TheFile", "data/base.db"},
    {"ItsLog", "data/base.db-wal"},
    {"ItsIndex", "data/base.db-shm"},
    {"ItsJournalNotThereYet", "data/base.db-journal"},
    {"ThroughDotAndDotDot", "data/../data/./base.db"},
    {"ThroughALinkToItsFolder", "linked-folder/base.db-journal"},
    {"ThroughALinkToTheFile", "link.pdf"},
    {"ThroughAHardLink", "hard.pdf"},
};

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Targets, OntoADatabaseInUse, ::testing::ValuesIn(kDatabaseTargets),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatabaseInUse, AJpegExportOfWhichOnePageWouldBeItWritesNone)
{
    const QString target = file("data/base.db-wal.jpg");
    // Replaces the fixture's guard, so only the name of the second page is in use now. The target
    // itself is free: its pages would be base.db-wal.1.jpg, .2.jpg and .3.jpg.
    inUse = std::make_unique<db::DatabaseFilesInUse>(QStringList{file("data/base.db-wal.2.jpg")});
    EXPECT_EQ(reporttest::errorOf([&] { r.exportToJpeg(target); }), refusal(file("data/base.db-wal.2.jpg")));
    // Page 1 has a free name, yet it must not be there after the refusal either.
    EXPECT_EQ(dataFiles(), before);
}

TEST_F(DatabaseInUse, AFileBesideItIsWrittenAndOnceClosedItsNamesAreFree)
{
    // The name begins like the database's and lies in the same folder, but it is none of the names
    // in use, so a match by prefix or by folder would wrongly refuse it.
    r.exportToPdf(file("data/base.db.pdf"));
    EXPECT_TRUE(QFile::exists(file("data/base.db.pdf")));
    // Destroying the guard frees the names, and with them the hard link, although the files are
    // still there.
    inUse.reset();
    EXPECT_FALSE(db::isDatabaseFileInUse(database()));
    EXPECT_FALSE(db::isDatabaseFileInUse(file("hard.pdf")));
}

class Preview : public Outputs {
protected:
    // Takes the place of real user input: a handler pushed here is run on the dialog when it
    // opens. It has to be pushed before the action that opens the dialog, since that call does not
    // return until the dialog has ended.
    ui::RecordingDialogs::Scope dialogs;
};

TEST_F(Preview, NavigatesZoomsAndFindsText)
{
    report::PreviewWindow window(r);
    EXPECT_EQ(window.pageCount(), 3);
    EXPECT_EQ(window.currentPage(), 1);
    window.lastPage();
    EXPECT_EQ(window.currentPage(), 3);
    window.nextPage(); // stays on the last
    EXPECT_EQ(window.currentPage(), 3);
    // The actions are looked up by object name. If one is renamed in the window, findChild returns
    // null and the test crashes here instead of failing on a check.
    window.findChild<QAction *>(QStringLiteral("actFirstPage"))->trigger();
    EXPECT_EQ(window.currentPage(), 1);
    window.findChild<QAction *>(QStringLiteral("actNextPage"))->trigger();
    EXPECT_EQ(window.currentPage(), 2);
    window.priorPage();
    EXPECT_EQ(window.currentPage(), 1);

    const QSize at100 = window.pageViewImage().size();
    window.findChild<QAction *>(QStringLiteral("actZoomIn"))->trigger();
    EXPECT_DOUBLE_EQ(window.zoom(), 1.5);
    EXPECT_EQ(window.pageViewImage().width(), qRound(at100.width() * 1.5));
    // A zoom beyond the range is brought down to the largest one, 4.0, not refused.
    window.setZoom(10);
    EXPECT_DOUBLE_EQ(window.zoom(), 4.0);

    // Found on its page, then the next match from there; a text not there is not found.
    ASSERT_TRUE(window.find(QStringLiteral("registro 5")));
    EXPECT_EQ(window.currentPage(), 2);
    EXPECT_EQ(window.foundObject()->text, QStringLiteral("Registro 5"));
    // A new text is looked for from the top of the page in view, so this finds "Página 2",
    // although that header stands above the record found before. The same text again goes on to
    // "Página 3".
    ASSERT_TRUE(window.find(QStringLiteral("Página")));
    ASSERT_TRUE(window.find(QStringLiteral("Página")));
    EXPECT_EQ(window.foundObject()->text, QStringLiteral("Página 3"));
    EXPECT_FALSE(window.find(QStringLiteral("Registro 8")));
}

TEST_F(Preview, TheFindDialogAsksForTheTextAndSaysWhenItIsAbsent)
{
    report::PreviewWindow window(r);
    QString ok, cancel;
    dialogs->pushModalHandler([&](QDialog &d) {
        // The handler gets the plain QDialog; the cast holds only while the window asks with a
        // QInputDialog. The button texts are copied out here because the dialog is gone by the
        // time they are checked.
        auto &input = static_cast<QInputDialog &>(d);
        ok = input.okButtonText();
        cancel = input.cancelButtonText();
        input.setTextValue(QStringLiteral("Registro 7"));
        d.accept();
    });
    window.findChild<QAction *>(QStringLiteral("actFind"))->trigger();
    // Record 7 stands on the third page, so the view has moved from page 1.
    EXPECT_EQ(window.currentPage(), 3);
    EXPECT_EQ(ok, QStringLiteral("Aceptar"));
    EXPECT_EQ(cancel, QStringLiteral("Cancelar"));
    dialogs->pushModalHandler([](QDialog &d) {
        static_cast<QInputDialog &>(d).setTextValue(QStringLiteral("nada"));
        d.accept();
    });
    window.askFind();
    // The successful search before it left no message, so the list holds just this one.
    EXPECT_EQ(dialogs->texts(), QStringList({QStringLiteral("No se encontró el texto \"nada\".")}));
}

TEST_F(Preview, ExportsToTheFileChosenInTheSaveDialog)
{
    report::PreviewWindow window(r);
    const QString pdf = file("chosen.pdf");
    dialogs->pushModalHandler([&](QDialog &d) {
        auto &chooser = static_cast<QFileDialog &>(d);
        EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(chooser.labelText(QFileDialog::Accept), QStringLiteral("Guardar"));
        EXPECT_EQ(chooser.labelText(QFileDialog::FileName), QStringLiteral("Nombre del archivo:"));
        // Stands for the user typing the name; the full path keeps the file in the test's own
        // folder.
        chooser.selectFile(pdf);
        d.accept();
    });
    window.findChild<QAction *>(QStringLiteral("actExportPdf"))->trigger();
    EXPECT_TRUE(QFile::exists(pdf));
    // An export that failed would have shown its error as a message; the text is printed if there
    // is one.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();

    dialogs->pushModalHandler([](QDialog &d) { d.reject(); });
    window.exportJpeg(); // cancelled: nothing written
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.jpg")}).isEmpty());
}

TEST_F(Preview, PageSetupPreparesTheReportAgainOnTheNewPaper)
{
    report::PreviewWindow window(r);
    dialogs->pushModalHandler([](QDialog &d) {
        // The dialog works on a printer object, and what is set on it is carried over to the
        // report's layout after acceptance.
        QPrinter *printer = static_cast<QPageSetupDialog &>(d).printer();
        printer->setPageOrientation(QPageLayout::Landscape);
        d.accept();
    });
    window.findChild<QAction *>(QStringLiteral("actPageSetup"))->trigger();
    EXPECT_TRUE(r.layout().page.landscape);
    // The paper is square, so its size is 100 x 100 either way up; the landscape flag above is
    // what tells the change. The margins must also come back from the printer as exactly 10 mm.
    EXPECT_EQ(window.page(1).size, QSizeF(100, 100).transposed());
    EXPECT_EQ(r.layout().page.margins, QMarginsF(10, 10, 10, 10));

    // A cancelled dialog returns false and leaves the layout as the accepted one set it.
    dialogs->pushModalHandler([](QDialog &d) { d.reject(); });
    EXPECT_FALSE(report::execPageSetup(r));
    EXPECT_TRUE(r.layout().page.landscape);
}

TEST_F(Preview, PrintsOnThePrinterOfThePrintDialog)
{
    REQUIRE_POPPLER();
    // This printer is reached by reference and used by the window's print action too, so sending
    // it to a file here decides where that action prints.
    QPrinter &printer = report::defaultPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("preview-print.pdf"));
    report::PreviewWindow window(r);
    // Kept as it is: done() ends the dialog without reading its widgets back into the printer.
    dialogs->pushModalHandler([](QDialog &d) { d.done(QDialog::Accepted); });
    window.findChild<QAction *>(QStringLiteral("actPrint"))->trigger();
    EXPECT_THAT(reporttest::poppler("pdfinfo", {file("preview-print.pdf")}).toStdString(),
                ::testing::HasSubstr("Pages:           3"));

    dialogs->pushModalHandler([](QDialog &d) { d.reject(); });
    EXPECT_FALSE(report::execPrint(r, printer));
    dialogs->pushModalHandler([](QDialog &d) { d.reject(); });
    EXPECT_FALSE(report::execPrinterSetup(printer));
    // The printer outlives the test while the folder does not, so the file name is cleared for
    // whoever uses it next.
    printer.setOutputFileName(QString());
}

TEST_F(Preview, ShowPreviewPreparesAnewAndRunsTheWindowModally)
{
    // Prepared with seven rows, which is three pages, before the data shrinks to one row. A
    // preview that reused those pages would count 3.
    r.prepare();
    data.close();
    reporttest::fill(data, reporttest::numberedRows(1));
    int pages = 0;
    dialogs->pushModalHandler([&](QDialog &d) {
        pages = static_cast<report::PreviewWindow &>(d).pageCount();
        d.reject();
    });
    EXPECT_EQ(r.showPreview(), QDialog::Rejected);
    EXPECT_EQ(pages, 1) << "the pages of the earlier prepare are discarded";
    EXPECT_EQ(dialogs->modalTitles(), QStringList({QStringLiteral("Vista Preliminar")}));
}

// ---- Pages streamed to their output, one at a time.

// Where the rows' cursor is when each page reaches the sink, and the page's header text.
class PageLog final : public report::PageSink {
public:
    explicit PageLog(db::DataSet &data) : m_data(data) {}
    bool take(report::PreparedPage &&page) override
    {
        rowWhenTaken.push_back(m_data.recNo());
        const report::PreparedObject *header = page.find(QStringLiteral("PageNo"));
        // A page without the header object adds an empty text, so the list keeps one entry for
        // each page and stays in step with the row list.
        headers << (header ? header->text : QString());
        return true;
    }
    std::vector<int> rowWhenTaken;
    QStringList headers;

private:
    db::DataSet &m_data;
};

TEST_F(Outputs, EachPageReachesItsOutputAsSoonAsItIsComplete)
{
    PageLog log(data);
    EXPECT_EQ(r.streamPages(log), 3);
    // Page 1 when row 4 does not fit under it, page 2 at row 7, page 3 once the walk has put
    // the cursor back on the row it was on.
    EXPECT_EQ(log.rowWhenTaken, std::vector<int>({4, 7, 1}));
    // Streaming hands the pages over and keeps none, so the report does not count as prepared
    // afterwards.
    EXPECT_FALSE(r.isPrepared());
}

// A walk over every row keeps the calculated values (derived names) of the rows a view had
// asked for, not one set per row.
TEST_F(Outputs, TheWalkKeepsOnlyTheCalculatedValuesViewsAskedFor)
{
    db::DataSet named;
    named.addField(QStringLiteral("NUM"), db::FieldType::Integer);
    db::Field &name = named.addField(QStringLiteral("DtfNombre"), db::FieldType::String, 20, db::FieldKind::Calculated);
    // Derives the name from the row's own number, so a value held for the wrong row would be seen
    // in the text.
    named.onCalcFields = [&name](db::DataSet &d) {
        name.setAsString(QStringLiteral("Fila %1").arg(d.fieldByName(QStringLiteral("NUM")).asInteger()));
    };
    reporttest::fill(named, reporttest::numberedRows(7));
    report::Layout layout = r.layout();
    // The record now prints the calculated field, which forces the walk to work it out for all
    // seven rows.
    layout.bands[1].objects[0].text = QStringLiteral("[T.\"DtfNombre\"]");
    r.setLayout(std::move(layout));
    r.setDataSet(QStringLiteral("T"), &named);
    // Rows count from 0 here, so 5 is the sixth. Asking for the text also makes the data set hold
    // that row's value, which the walk must not throw away.
    ASSERT_EQ(named.displayTextAt(5, name), QStringLiteral("Fila 6")); // a grid showed row 6

    PageLog log(named);
    EXPECT_EQ(r.streamPages(log), 3);
    std::vector<int> held;
    for (int row = 0; row < named.recordCount(); ++row)
        if (named.holdsCalculated(row))
            held.push_back(row);
    EXPECT_EQ(held, std::vector<int>({0, 5})) << "the current row and the one shown";
    EXPECT_EQ(named.recNo(), 1);
    // The values dropped after the walk are worked out again when needed: the third page still
    // prints row 7 correctly.
    EXPECT_EQ(r.prepare().pages.at(2).find(QStringLiteral("Num"))->text, QStringLiteral("Fila 7"));
}

// The same seven rows under "Página N de M", a running count in each record, and a summary
// too tall for the third page: four pages, the last opened by the summary.
class WithPageTotal : public Outputs {
protected:
    void SetUp() override
    {
        Outputs::SetUp();
        // The layout is copied, changed and set again as a whole; the data set given in the base
        // SetUp stays bound under its name.
        report::Layout layout = r.layout();
        layout.bands[0].objects[0].text = QStringLiteral("Página [PAGE#] de [TOTALPAGES#]");
        layout.bands[1].objects[0].text = QStringLiteral("Registro [T.\"NUM\"] n.º [COUNT(Rows)]");
        // Placed in the footer, the name is asked for once a page, which lets the tests count
        // pages through the number of answers.
        layout.bands[2].objects = {textObject("User", {0, 0, 40, 5}, "Usuario [gUser]")};
        // The third page has 65 mm between header and footer and one row of 20, so 45 are left and
        // 50 do not fit. On a page of its own the summary does.
        layout.bands.push_back(band(BandKind::ReportSummary, "Summary", 50,
                                    {textObject("Total", {0, 0, 40, 5}, "Total [COUNT(Rows)]")}));
        r.setLayout(std::move(layout));
        // Names other than gUser are left unanswered by returning before the value is touched.
        r.setValueHandler([this](const QString &name, QVariant &value) {
            if (name != QLatin1String("gUser"))
                return;
            // Counted before the comparison, so the first answer is 1 and a failAtAnswer of 0
            // never matches.
            if (++answers == failAtAnswer)
                throw core::Error(QStringLiteral("se perdió la conexión con el servidor"));
            value = QStringLiteral("DEMO");
        });
    }
    int answers = 0;
    int failAtAnswer = 0; // 0: never
};

TEST_F(WithPageTotal, TheTotalIsCountedFirstInAPassThatKeepsNoPage)
{
    PageLog log(data);
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(r.streamPages(log, [&](int done, int total) { progress.emplace_back(done, total); }), 4);
    // Just four headers reached the sink, so the counting pass handed it nothing, and the total is
    // right from the first page on.
    EXPECT_EQ(log.headers, QStringList({QStringLiteral("Página 1 de 4"), QStringLiteral("Página 2 de 4"),
                                        QStringLiteral("Página 3 de 4"), QStringLiteral("Página 4 de 4")}));
    EXPECT_EQ(answers, 8) << "each page's footer made twice, once counted, once written";
    // The rows of both passes, in one count.
    EXPECT_EQ(progress.front(), std::make_pair(0, 14));
    // 7 rows read in each of 2 passes make 14.
    EXPECT_EQ(progress.back(), std::make_pair(14, 14));
}

TEST_F(WithPageTotal, ThePdfPrintsTheTotalOnEveryPage)
{
    REQUIRE_POPPLER();
    r.exportToPdf(file("total.pdf"));
    // pdftotext ends each page with a form feed, so four pages give at least four pieces. The
    // check before the loop keeps the indexing within the list.
    const QStringList pages = reporttest::pdfText(file("total.pdf")).split(u'\f');
    ASSERT_GE(pages.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de 4").arg(i + 1))) << pages[i].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Registro 7 n.º 7")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Total 7")));
}

// A failure on the way (here the value handler, as a server gone in the middle of the rows)
// leaves no output behind: an earlier PDF stays as it was, no JPEG page and no partial file
// remain, a print to a file leaves none.
struct StreamFault {
    const char *name;
    const char *output; // "pdf", "jpeg", "printer"
    int failAtAnswer;   // 1..4 on the counting pass, 5..8 on the writing pass
};

void PrintTo(const StreamFault &c, std::ostream *os) { *os << c.name; }

class FailingStream : public WithPageTotal, public ::testing::WithParamInterface<StreamFault> {};

TEST_P(FailingStream, LeavesNoHalfOutput)
{
    const StreamFault &c = GetParam();
    const QString target = file("out.pdf");
    {
        // Written in all cases, not only for PDF: in the others it is the one file that may be
        // left in the folder.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier report");
    }
    failAtAnswer = c.failAtAnswer;
    const QString output = QString::fromLatin1(c.output);
    QString error;
    if (output == QLatin1String("pdf")) {
        error = reporttest::errorOf([&] { r.exportToPdf(target); });
    } else if (output == QLatin1String("jpeg")) {
        error = reporttest::errorOf([&] { r.exportToJpeg(file("pages.jpg")); });
    } else {
        // Lives only in this branch, so the printer has been destroyed, and has let go of its
        // file, before the folder is listed.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file("printed.pdf"));
        error = reporttest::errorOf([&] { r.print(printer); });
    }
    // Looks for the handler's words inside the message, so text put around them does not matter.
    EXPECT_TRUE(error.contains(QStringLiteral("se perdió la conexión con el servidor"))) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("out.pdf")}));
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("the earlier report"));
}

// One answer is asked for per page, so 2 fails on page 2 while counting, before anything is
// written. 5 fails on the first page written and 8 on the last. With 7 two pages are already out,
// so the JPEG case has two finished files to remove.
const StreamFault kStreamFaults[] = {
    {"PdfOnTheCountingPass", "pdf", 2},      {"PdfOnTheWritingPassFirstPage", "pdf", 5},
    {"PdfOnTheWritingPassLastPage", "pdf", 8}, {"JpegOnTheWritingPass", "jpeg", 7},
    {"PrinterOnTheWritingPass", "printer", 7},
};

INSTANTIATE_TEST_SUITE_P(Outputs, FailingStream, ::testing::ValuesIn(kStreamFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// The preview holds the pages it shows, made again from where each begins: what a user sees
// moving about must be what the whole report prints.
class PreviewWithPageTotal : public WithPageTotal {
protected:
    ui::RecordingDialogs::Scope dialogs;

    // The texts of the page in view.
    static QStringList shown(report::PreviewWindow &window)
    {
        QStringList texts;
        for (const report::PreparedObject &o : window.page(window.currentPage()).objects)
            texts << o.text;
        return texts;
    }
};

TEST_F(PreviewWithPageTotal, FirstLastJumpAndBackShowThePagesAsPrinted)
{
    report::PreviewWindow window(r);
    ASSERT_EQ(window.pageCount(), 4);
    // Both places are %1, so a single arg() fills them. The record number and the running count
    // are equal because the rows are numbered in order from 1.
    const QString record = QStringLiteral("Registro %1 n.º %1");
    EXPECT_EQ(shown(window), QStringList({QStringLiteral("Página 1 de 4"), record.arg(1), record.arg(2),
                                          record.arg(3), QStringLiteral("Usuario DEMO")}));
    window.findChild<QAction *>(QStringLiteral("actLastPage"))->trigger();
    EXPECT_EQ(shown(window), QStringList({QStringLiteral("Página 4 de 4"), QStringLiteral("Total 7"),
                                          QStringLiteral("Usuario DEMO")}));
    // A jump back from page 4. The running count must go on at 4, as in print, and not start again
    // at 1 because the page is made alone.
    window.showPage(2);
    EXPECT_EQ(shown(window), QStringList({QStringLiteral("Página 2 de 4"), record.arg(4), record.arg(5),
                                          record.arg(6), QStringLiteral("Usuario DEMO")}));
    window.findChild<QAction *>(QStringLiteral("actPriorPage"))->trigger();
    EXPECT_EQ(shown(window).at(1), record.arg(1));
    // Two steps from page 1 to page 3, which holds record 7 alone since the summary moved to page
    // 4.
    window.findChild<QAction *>(QStringLiteral("actNextPage"))->trigger();
    window.findChild<QAction *>(QStringLiteral("actNextPage"))->trigger();
    EXPECT_EQ(shown(window), QStringList({QStringLiteral("Página 3 de 4"), record.arg(7),
                                          QStringLiteral("Usuario DEMO")}));
    // Found on a page not in view, from the page in view on, round past the last.
    ASSERT_TRUE(window.find(QStringLiteral("registro 2 ")));
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_EQ(window.foundObject()->text, record.arg(2));
    EXPECT_EQ(data.recNo(), 1) << "the rows' cursor is back where it was";
}

TEST_F(PreviewWithPageTotal, ARowGoneWhileShownIsAnErrorNotAWrongPage)
{
    report::PreviewWindow window(r);
    // Record 4 is the first row of page 2. With it gone, making the page again would show other
    // rows than those counted when the window opened, so an error is expected. The cursor is put
    // back on row 1 so that only the deletion differs.
    ASSERT_TRUE(data.locate(QStringLiteral("NUM"), {4}));
    data.deleteRecord();
    ASSERT_TRUE(data.locate(QStringLiteral("NUM"), {1}));
    EXPECT_FALSE(reporttest::errorOf([&] { window.showPage(2); }).isEmpty());
}

// A layout file with one band; each case spoils one thing.
const char kGoodLayout[] = R"({
  "report": "R",
  "page": {"width": 100, "height": 100, "margins": [10, 10, 10, 10]},
  "bands": [{"kind": "masterData", "name": "Rows", "height": 20, "dataSet": "T", "objects": [
    {"kind": "text", "name": "Num", "rect": [0, 0, 40, 5], "text": "[T.\"NUM\"]", "font": {"size": 8}}
  ]}]
})";

struct FileCase {
    const char *name;
    const char *from; // replaced in kGoodLayout ...
    const char *to;   // ... by this
    const char *message;
};

void PrintTo(const FileCase &c, std::ostream *out) { *out << c.name; }

class LayoutFile : public ::testing::TestWithParam<FileCase> {};

TEST(LayoutFileRead, TheGoodFileReads)
{
    const report::Layout layout = report::Layout::fromJson(kGoodLayout, QStringLiteral("test.json"));
    ASSERT_EQ(layout.bands.size(), 1u);
    EXPECT_EQ(layout.bands[0].objects.at(0).rect, QRectF(0, 0, 40, 5));
    // The file gives only a font size, so the family is the default one.
    EXPECT_EQ(layout.bands[0].objects.at(0).font.family, QStringLiteral("Liberation Sans"));
    // 100 mm of paper less the two side margins of 10.
    EXPECT_EQ(layout.page.bandWidth(), 80);
}

TEST_P(LayoutFile, IsRefusedWithThePlaceOfTheFault)
{
    const FileCase &c = GetParam();
    QByteArray json(kGoodLayout);
    // Guards the table: if the good layout is reworded and the text is no longer found, the case
    // stops here instead of reading an unspoilt file. Since replace() changes each occurrence, the
    // text must also appear just once.
    ASSERT_TRUE(json.contains(c.from)) << c.from;
    json.replace(c.from, c.to);
    EXPECT_EQ(reporttest::errorOf([&] { report::Layout::fromJson(json, QStringLiteral("test.json")); }),
              QString::fromUtf8(c.message));
}

// The messages are compared whole. Offset 14 is just past the opening quote of "R", which is byte
// 13 counting the line break and the two spaces. Margins of 50 and 50 use up the whole 100 mm. The
// last case gives an object the name of its own band, as bands and objects share one set of names.
const FileCase fileCases[] = {
    {"NotJson", "\"report\": \"R\",", "\"report\" \"R\",",
     "Report layout test.json: not valid JSON at offset 14: missing name separator"},
    {"MisspeltKey", "\"height\": 20", "\"heigth\": 20",
     "Report layout test.json, band 1: unknown key \"heigth\""},
    {"MissingText", "\"text\": \"[T.\\\"NUM\\\"]\", ", "",
     "Report layout test.json, band \"Rows\" object 1: \"text\" is missing"},
    {"UnknownAlignment", "\"font\": {\"size\": 8}", "\"align\": \"middle\"",
     "Report layout test.json, band \"Rows\" object 1: \"align\" must be one of left, center, right, not \"middle\""},
    {"RectOfThreeNumbers", "[0, 0, 40, 5]", "[0, 0, 40]",
     "Report layout test.json, band \"Rows\" object 1: \"rect\" must list 4 numbers"},
    {"MasterDataWithoutDataSet", ", \"dataSet\": \"T\"", "", "Report layout test.json, band 1: \"dataSet\" is missing"},
    {"MarginsFillThePaper", "[10, 10, 10, 10]", "[50, 10, 50, 10]",
     "Report layout test.json, page: the margins leave no room on the paper"},
    {"NameUsedTwice", "\"name\": \"Num\"", "\"name\": \"Rows\"",
     "Report layout test.json, band 1: the name \"Rows\" is empty or already used"},
};

INSTANTIATE_TEST_SUITE_P(Report, LayoutFile, ::testing::ValuesIn(fileCases),
                         [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

} // namespace
