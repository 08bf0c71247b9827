// The report commands of the screen: which controls preview and which print, the printer
// setup, and the report's variables answered from the screen's getters.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/controls/QbeEntryDialog.h"
#include "suite/controls/TQSDBQbe.h"
#include "platform/report/PrinterSetup.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

using namespace screentest;

namespace {

// Runs the preview, print and printer set-up commands on company 5, with the default printer sent
// to a PDF file in the test's folder. Whether a command printed is seen from that file, and what
// it printed from the text drawn out of it. Dialogs are answered by handlers set before the click.
// The printer is shared by the whole process, so its output name is set for each test and cleared
// afterwards.
class ReportCommands : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_NE(load(QStringLiteral("NOMINA"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
        dialogs->clear();
        // The default printer writes a PDF file here: no printer is needed.
        printed = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter &printer = report::defaultPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    }
    void TearDown() override
    {
        // Cleared so that the next test does not print to a file in this one's folder.
        report::defaultPrinter().setOutputFileName(QString());
        ScreenTest::TearDown();
    }

    QString printedText() const
    {
        QProcess pdftotext;
        // Needs the pdftotext program on the path; "-" sends the text to standard output. If it
        // cannot be started the text is empty, and the checks for expected words fail.
        pdftotext.start(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
        pdftotext.waitForFinished(60000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    QString printed;
};

TEST_F(ReportCommands, ThePreviewButtonAndItsMenuItemPreview)
{
    int previews = 0;
    dialogs->setDefaultModalHandler([&previews](QDialog &d) {
        ++previews;
        d.reject();
    });
    form().spbPreview->click();
    form().Imprimir3->trigger();
    EXPECT_EQ(previews, 2);
    // A preview must not reach the printer, so the output file is never created.
    EXPECT_FALSE(QFile::exists(printed));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

TEST_F(ReportCommands, TheReportButtonAndItsMenuItemPrintTheRowsAsTheyAreNow)
{
    dialogs->setDefaultModalHandler([](QDialog &d) { d.reject(); });
    // If printing reused these prepared pages, the new value posted below would be absent from the
    // PDF.
    form().spbPreview->click(); // pages prepared before the change below
    SClientDataSet &rows = DtmNmDiZem->QryNmDiZem;
    rows.first();
    rows.edit();
    rows.fieldByName(QStringLiteral("NRO_PRES")).setAsString(QStringLiteral("PRES-77"));
    rows.post();

    form().spbReporte->click();
    // The one title recorded is that of the preview above.
    EXPECT_TRUE(dialogs->modalTitles().size() == 1) << "printing opens no dialog";
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QLatin1String("PRES-77"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Usuario: NOMINA"))) << text.toStdString();

    // Removed so that its presence after the menu item proves a second print.
    QFile::remove(printed);
    form().Imprimir1->trigger();
    EXPECT_TRUE(QFile::exists(printed));
}

TEST_F(ReportCommands, PrinterSetupOpensItsDialog)
{
    int opened = 0;
    dialogs->setDefaultModalHandler([&opened](QDialog &d) {
        ++opened;
        d.reject();
    });
    form().PrepararPgina1->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

QString refusalOf(const QString &target)
{
    return QStringLiteral(u"No se puede escribir en \"%1\": es un archivo de la base de datos en uso. Elija otro nombre.")
        .arg(target);
}

// The export's file dialog lists the database's folder, its own files among the others.
TEST_F(ReportCommands, TheExportToPdfRefusesTheDatabasesOwnFiles)
{
    const qint64 rows = rowsInDatabase(5);
    // SQLite keeps its log, shared memory and rollback journal beside the database under these
    // suffixes; the empty one is the database file itself.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString target = path + QLatin1String(suffix);
        dialogs->clear();
        dialogs->pushModalHandler([this, &target](QDialog &preview) {
            // The export's file dialog opens from within the preview, so its handler is queued
            // here, just before the action that opens it.
            dialogs->pushModalHandler([&target](QDialog &d) {
                auto &chooser = static_cast<QFileDialog &>(d);
                chooser.setOption(QFileDialog::DontConfirmOverwrite); // as if told to replace it
                chooser.selectFile(target);
                d.accept();
            });
            preview.findChild<QAction *>(QStringLiteral("actExportPdf"))->trigger();
            preview.reject();
        });
        form().spbPreview->click();
        EXPECT_EQ(dialogs->modalTitles(), QStringList({QStringLiteral("Vista Preliminar"), QStringLiteral("Exportar a PDF")}));
        EXPECT_EQ(dialogs->texts(), QStringList{refusalOf(target)});
    }
    // The refusal comes before the target is opened, so no file of that name is left behind.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_EQ(rowsInDatabase(5), rows);
}

// Archivo > Preparar Página can send the printer's pages to a file.
TEST_F(ReportCommands, PrintingToAFileRefusesTheDatabaseFile)
{
    const qint64 rows = rowsInDatabase(5);
    // Replaces the PDF name given in SetUp, as the printer's own settings could.
    report::defaultPrinter().setOutputFileName(path);
    form().spbReporte->click();
    EXPECT_EQ(dialogs->texts(), QStringList{refusalOf(path)});
    EXPECT_EQ(rowsInDatabase(5), rows);
}

TEST_F(ReportCommands, TheVariablesComeFromTheScreensGetters)
{
    const auto valueOf = [](const char *name) {
        // A marker that must come back untouched when the name is not one the screen answers.
        QVariant value = QStringLiteral("as it came");
        DtmNmDiZem->frxNmDiZemGetValue(QString::fromLatin1(name), value);
        return value.toString();
    };
    EXPECT_EQ(valueOf("gStNomProg"), QStringLiteral("QNmDiZem"));
    EXPECT_EQ(valueOf("gStCodUsua"), QStringLiteral("NOMINA"));
    EXPECT_EQ(valueOf("gstcodusua"), QStringLiteral("as it came")) << "names compared exactly";
    EXPECT_EQ(valueOf("gSmCodEmpr"), QStringLiteral("as it came"));
}

} // namespace

namespace {

// The report prints the rows the screen holds: after a query by example, those alone.
TEST_F(ReportCommands, TheReportPrintsTheRowsOfTheQueryByExample)
{
    dialogs->pushModalHandler([](QDialog &d) {
        // Keeps only the rows whose TIP_TERC is "T", which leaves 3 of company 5's 7.
        dynamic_cast<QbeEntryDialog &>(d).state(QStringLiteral("TIP_TERC"), controls::QbeOperator::Equal,
                                                QStringLiteral("T"));
        d.accept();
    });
    form().DBQbe1->click();
    ASSERT_EQ(DtmNmDiZem->QryNmDiZem.recordCount(), 3) << dialogs->texts().join(u'\n').toStdString();

    form().spbReporte->click();
    const QString text = printedText();
    // The gap between label and number depends on how the text is laid out, so any run of white
    // space is accepted.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total Registros\\s+3")).match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("900555111")));
    EXPECT_FALSE(text.contains(QLatin1String("79456123"))) << "an employee's row";
}

} // namespace
