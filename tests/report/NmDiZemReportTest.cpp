// The distribution report of the demo database: the company row and the distribution rows
// read through the server and the data module (so the derived names are the module's own),
// prepared, and written to PDF that poppler reads back as text.
#include "tests/report/ReportTestSupport.h"
#include "report/NmDiZemReport.h"
#include "suite/server/AppServer.h"
#include "tests/support/DemoDatabase.h"
#include "tests/support/FaultyBackend.h"
#include "tests/support/ModuleSession.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <sqlite3.h>

namespace {

const QString kCompanyName = QStringLiteral("Comercializadora Andina del Valle S.A.S.");

class DistributionReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(path, QStringLiteral("x"));
    }

    // Runs a statement on the database file before the server opens it.
    void execute(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Company 5 and its rows in running-number order, as the screen holds them; the server's
    // backend lets a test strike one of its calls.
    void openCompany(const QString &rowCondition = QString())
    {
        server::ConnectionParams connection;
        connection.protocol = QStringLiteral("sqlite");
        connection.alias = path;
        auto faulty = std::make_unique<testsupport::FaultyBackend>(server::openBackend(connection));
        backend = faulty.get();
        appServer = std::make_unique<server::AppServer>(std::move(faulty));
        session = std::make_unique<testsupport::ModuleSession>(*appServer);
        module = &session->module();
        ui::application().setTag(5);
        module->gEmpresaZemar = 5;

        companies.setProviderName(QStringLiteral("DtsPGnEmpre"));
        companies.setRemoteServer(appServer.get());
        companies.setCommandText(QStringLiteral("Select * from gn_empre where cod_empr = :pcod_empr"));
        companies.paramByName(QStringLiteral("pcod_empr")).setAsInteger(5);
        companies.open();
        module->setCompanyDataSet(&companies);

        rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 %1 ORDER BY RMT_DISE").arg(rowCondition)});
        rows().open();

        report = makeNmDiZemReport(companies, rows(),
                                   nmDiZemValueHandler([] { return QStringLiteral("QNmDiZem"); },
                                                       [] { return QStringLiteral("DEMO"); }));
        report.setClock([] { return QDateTime(QDate(2024, 6, 5), QTime(14, 3, 9)); });
    }

    SClientDataSet &rows() { return module->QryNmDiZem; }

    QStringList columnOf(const char *field)
    {
        QStringList out;
        for (int row = 0; row < rows().recordCount(); ++row)
            out << rows().displayTextAt(row, rows().fieldByName(QString::fromLatin1(field)));
        return out;
    }

    // The PDF's text, page by page.
    QStringList exportedPages()
    {
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        report.exportToPdf(pdf);
        QStringList pages = reporttest::pdfText(pdf).split(u'\f');
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<server::AppServer> appServer;
    testsupport::FaultyBackend *backend = nullptr; // the server's
    SClientDataSet companies{QStringLiteral("CdsGnEmpre")};
    // Goes before the server and the company dataset: the modules never outlive them.
    std::unique_ptr<testsupport::ModuleSession> session;
    TDtmNmDiZem *module = nullptr;
    report::Report report;
};

TEST_F(DistributionReport, PdfHoldsTheHeaderOnEveryPageTheRowsInOrderTheCountAndTheFooter)
{
    REQUIRE_POPPLER();
    openCompany();
    ASSERT_EQ(rows().recordCount(), 7);
    const QStringList pages = exportedPages();
    // Five boxed records of 46 mm fit under the 25 mm header on Letter: 7 rows take 2 pages.
    ASSERT_EQ(pages.size(), 2);

    QStringList codes;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString &page = pages[i];
        EXPECT_TRUE(page.contains(kCompanyName));
        EXPECT_TRUE(page.contains(QStringLiteral("NIT: 900.123.456-7")));
        EXPECT_TRUE(page.contains(QStringLiteral("Módulo - Reporte Definición")));
        EXPECT_TRUE(page.contains(QStringLiteral("Página: %1").arg(i + 1)));
        EXPECT_TRUE(page.contains(QStringLiteral("Fecha: 05/06/2024")));
        EXPECT_TRUE(page.contains(QStringLiteral("Hora: 14:03:09")));
        EXPECT_TRUE(page.contains(QStringLiteral("Quelvo: QNmDiZem")));
        EXPECT_TRUE(page.contains(QStringLiteral("Usuario: DEMO")));
        static const QRegularExpression identification(QStringLiteral("Identificación\\s+(\\d+)"));
        for (const auto &m : identification.globalMatch(page))
            codes << m.captured(1);
    }
    // One record per row, in the rows' order.
    EXPECT_EQ(codes, columnOf("COD_EMPL"));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Total Registros")));
    static const QRegularExpression total(QStringLiteral("Total Registros\\s+7\\b"));
    EXPECT_TRUE(total.match(pages[1]).hasMatch()) << pages[1].toStdString();

    // Row 3: an employee's names joined, the share with its blank and "%", the budget, the dates.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Juan Sebastián Martínez Ospina")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("100 %")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("PRES-2024-015")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Cali - Granada")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("01/02/2024")));
}

TEST_F(DistributionReport, PreparedObjectsSitWhereTheLayoutPutsThem)
{
    openCompany();
    const report::PreparedReport &prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 2u);
    const report::PreparedPage &first = prepared.pages[0];
    const auto rect = [](const report::PreparedPage &page, const char *name, int nth = 0) {
        const report::PreparedObject *o = page.find(QString::fromLatin1(name), nth);
        return o ? o->rect : QRectF();
    };
    EXPECT_EQ(first.size, QSizeF(215.9, 279.4));
    // Header at the 10 mm margins; the company name stretched to the band's bottom.
    EXPECT_EQ(rect(first, "PicLogo"), QRectF(10, 10, 40, 25));
    EXPECT_EQ(rect(first, "MemNomEmpr"), QRectF(50, 13, 120, 22));
    EXPECT_EQ(rect(first, "MemNitEmpr"), QRectF(120, 18, 50, 4));
    EXPECT_EQ(rect(first, "MemPagina"), QRectF(180, 18, 26, 4));
    // Record bands of 46 mm from the header's bottom at 35 mm, framed, the full band width.
    EXPECT_EQ(first.countBands(QStringLiteral("MasterData1")), 5);
    EXPECT_EQ(first.bands.at(1).rect, QRectF(10, 35, 195.9, 46));
    EXPECT_TRUE(first.bands.at(1).frame);
    EXPECT_EQ(rect(first, "LblCOD_EMPL"), QRectF(11.2, 37, 36, 5));
    EXPECT_EQ(rect(first, "MemNombre"), QRectF(70.4, 37, 87, 5));
    EXPECT_EQ(rect(first, "MemDIS_PORC"), QRectF(184, 43, 20, 5));
    EXPECT_EQ(rect(first, "MemFEC_FINA"), QRectF(115.4, 74, 27, 5));
    EXPECT_EQ(rect(first, "LblCOD_EMPL", 1), QRectF(11.2, 83, 36, 5));
    // The footer at the bottom margin on every page; the summary under the last record.
    for (const report::PreparedPage &page : prepared.pages)
        EXPECT_EQ(rect(page, "MemNomProg"), QRectF(10, 265.4, 40, 4));
    EXPECT_EQ(rect(prepared.pages[1], "LblTotal"), QRectF(124, 35 + 2 * 46 + 4.5, 31, 5));

    EXPECT_EQ(first.find(QStringLiteral("MemDIS_PORC"))->text, QStringLiteral("60 %"));
    EXPECT_EQ(first.find(QStringLiteral("MemNombre"), 2)->text, QStringLiteral("Juan Sebastián Martínez Ospina"));
    EXPECT_EQ(prepared.pages[1].find(QStringLiteral("MemTotal"))->text, QStringLiteral("7"));
    EXPECT_EQ(first.find(QStringLiteral("MemCredito"))->text, QStringLiteral("Sistema de Nómina"));
}

TEST_F(DistributionReport, ARowWithoutDerivedNamesPrintsEmptyNames)
{
    // A third party that the database does not know, on tree nodes and a cost centre it lacks.
    execute("INSERT INTO NM_DIZEM (COD_EMPR, COD_EMPL, NRO_CONT, ARB_SUCU, ARB_CSUC, ARB_PROY, ARB_CPRO, ARB_AREA,"
            " ARB_CARE, DIS_PORC, TIP_TERC, COD_CCOS, RMT_DISE, DIS_FIJA)"
            " VALUES (5, 4242, ' ', 999, 'ZZZ', 998, 'ZZZ', 997, 'ZZZ', 12.5, 'T', 99, 8, 'N')");
    openCompany(QStringLiteral("AND RMT_DISE = 8"));
    const report::PreparedPage &page = report.prepare().pages.at(0);
    ASSERT_EQ(page.countBands(QStringLiteral("MasterData1")), 1);
    // Names and surnames both empty: nothing at all, not the blank that joins them.
    EXPECT_EQ(page.find(QStringLiteral("MemNombre"))->text, QString());
    EXPECT_TRUE(page.find(QStringLiteral("MemNombre"))->lines.empty());
    for (const char *name : {"MemDtfNmbSucur", "MemDtfNmbProye", "MemDtfNmbAreas", "MemDtfNmbCodCcos"})
        EXPECT_EQ(page.find(QString::fromLatin1(name))->text, QString()) << name;
    EXPECT_EQ(page.find(QStringLiteral("MemCOD_EMPL"))->text, QStringLiteral("4242"));
    EXPECT_EQ(page.find(QStringLiteral("MemDIS_PORC"))->text, QStringLiteral("12.5 %"));
}

TEST_F(DistributionReport, NoRowsGiveTheHeaderTheSummaryWithZeroAndTheFooter)
{
    REQUIRE_POPPLER();
    openCompany(QStringLiteral("AND RMT_DISE < 0"));
    const QStringList pages = exportedPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(kCompanyName));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Identificación")));
    static const QRegularExpression total(QStringLiteral("Total Registros\\s+0\\b"));
    EXPECT_TRUE(total.match(pages[0]).hasMatch()) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Usuario: DEMO")));
}

TEST_F(DistributionReport, TheRowsStayOpenOnTheRowTheScreenShows)
{
    openCompany();
    ASSERT_TRUE(rows().locate(QStringLiteral("RMT_DISE"), {4}));
    const db::Bookmark shown = rows().bookmark();
    report.prepare();
    EXPECT_TRUE(rows().isActive());
    EXPECT_EQ(rows().bookmark(), shown);
    EXPECT_TRUE(companies.isActive());
}

TEST_F(DistributionReport, PdfCarriesTheDocumentInformationAndEmbedsItsFonts)
{
    REQUIRE_POPPLER();
    openCompany();
    const QString pdf = dir.filePath(QStringLiteral("info.pdf"));
    report.exportToPdf(pdf);
    const QString info = reporttest::poppler("pdfinfo", {pdf});
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Title:           Reporte Definición"));
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Author:          Quelvo"));
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Subject:         Quelvo PDF export"));
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Pages:           2"));
    EXPECT_THAT(info.toStdString(), ::testing::HasSubstr("Page size:       612 x 792 pts (letter)"));

    const QString fonts = reporttest::poppler("pdffonts", {pdf});
    if (fonts.isEmpty())
        GTEST_SKIP() << "pdffonts is not installed";
    QStringList families;
    for (const QString &line : fonts.split(u'\n').mid(2)) {
        if (line.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
        families << line.section(u' ', 0, 0);
    }
    EXPECT_THAT(families.join(u',').toStdString(), ::testing::HasSubstr("LiberationSansNarrow"));
    EXPECT_THAT(families.join(u',').toStdString(), ::testing::HasSubstr("LiberationSans-Bold"));
}

// The server goes away while the rows' derived names are read for the pages: the export
// fails with the server's message and the earlier file stays as it was, with nothing beside it.
TEST_F(DistributionReport, AServerGoneInTheMiddleOfTheRowsLeavesTheEarlierPdf)
{
    openCompany();
    rows().invalidateCalculated(); // the names are read as the rows are walked
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier report");
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    for (const int call : {1, 6, 12}) {
        SCOPED_TRACE(call);
        backend->failCall(call, testsupport::Fault::LostConnection);
        const QString error = reporttest::errorOf([&] { report.exportToPdf(pdf); });
        ASSERT_TRUE(backend->fired()) << "the export made fewer calls than " << call;
        EXPECT_TRUE(error.contains(testsupport::faultMessage(testsupport::Fault::LostConnection))) << error.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("the earlier report"));
        rows().invalidateCalculated();
    }
}

TEST(NmDiZemLayout, DeclaresTheVariablesOfBothGroupsWithoutValues)
{
    const report::Layout layout = nmDiZemLayout();
    EXPECT_EQ(layout.name, QStringLiteral("frxNmDiZem"));
    ASSERT_EQ(layout.variables.size(), 2u);
    EXPECT_EQ(layout.variables[0].name, QStringLiteral(" Globales"));
    EXPECT_EQ(layout.variables[0].variables,
              QStringList({QStringLiteral("gStCodUsua"), QStringLiteral("gStDateFormat"), QStringLiteral("gStNomProg")}));
    EXPECT_EQ(layout.variables[1].name, QStringLiteral(" Reporte"));
    EXPECT_EQ(layout.variables[1].variables, QStringList({QStringLiteral("gSmCodEmpr")}));
}

struct HandlerCase {
    const char *name;
    const char *variable;
    const char *expected; // nullptr: the value is left as it came
};

void PrintTo(const HandlerCase &c, std::ostream *out) { *out << c.name; }

class ValueHandler : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(ValueHandler, AnswersOnlyItsTwoNamesExactly)
{
    const HandlerCase &c = GetParam();
    const report::ValueHandler handler =
        nmDiZemValueHandler([] { return QStringLiteral("QNmDiZem"); }, [] { return QStringLiteral("DEMO"); });
    QVariant value = QStringLiteral("as it came");
    handler(QString::fromLatin1(c.variable), value);
    EXPECT_EQ(value.toString(), c.expected ? QString::fromLatin1(c.expected) : QStringLiteral("as it came"));
}

const HandlerCase handlerCases[] = {
    {"ProgramName", "gStNomProg", "QNmDiZem"},
    {"UserCode", "gStCodUsua", "DEMO"},
    // Names compare with their case: another spelling is not answered.
    {"CaseCounts", "gstnomprog", nullptr},
    {"DateFormatNotAnswered", "gStDateFormat", nullptr},
    {"CompanyNotAnswered", "gSmCodEmpr", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Report, ValueHandler, ::testing::ValuesIn(handlerCases),
                         [](const ::testing::TestParamInfo<HandlerCase> &info) { return std::string(info.param.name); });

} // namespace
