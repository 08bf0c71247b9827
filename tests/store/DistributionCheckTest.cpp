// The distribution check over the demo's company 5 with one case of each kind added as other
// programs could leave them, on both engines, read back from the CSV it writes.
#include "tests/store/StoreFixture.h"
#include "store/DistributionCheck.h"
#include "screen/RevisionDistribucion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

using storetest::DemoStoreOn;

// Serves twice in copyRow: as the INSERT's column list and, split at each comma and blank, as the
// start of its SELECT list. Keep that exact separator across the joined literals, or a name would
// no longer match the change meant for it.
const char *const kColumns = "ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, ARB_SUCU, ARB_CSUC, ARB_PROY, "
                             "ARB_CPRO, ARB_AREA, ARB_CARE, DIS_PORC, TIP_TERC, COD_CCOS, RMT_DISE, NRO_PRES, DIS_FIJA, "
                             "FEC_INIC, FEC_FINA";

// The cases are written with plain SQL on the database, so the data module's checks before a save
// never see them and rows it would refuse can be stored.
class DistributionCheck : public DemoStoreOn<enginetest::Engine> {
protected:
    void SetUp() override
    {
        DemoStoreOn::SetUp();
        // A skip in the base SetUp only returns from that function; without this test the code
        // below would run on a fixture that was not set up.
        if (IsSkipped())
            return;
        // 5-0002 is inactive: a row of it as 5-0001's first; 5-0003 past the ceiling by a
        // second row of 10; 5-0004's branch code gone from the tree; a third party's cost
        // centre that does not exist.
        copyRow("NRO_CONT = '5-0001' AND DIS_PORC = 60",
                {{"COD_EMPL", "52789456"}, {"NRO_CONT", "'5-0002'"}, {"DIS_PORC", "100"}, {"RMT_DISE", "901"}});
        // 5-0003 holds 100 in one row, so the copy brings its sum to 110, past the ceiling of
        // 100.001.
        copyRow("NRO_CONT = '5-0003'", {{"DIS_PORC", "10"}, {"RMT_DISE", "902"}});
        // Only the code changes, ARB_SUCU keeps its 2, so the pair no longer names a node. The
        // row's share of 60 stays too, which makes this contract appear twice in the results:
        // below 100% and outside the tree.
        database->execute(QStringLiteral("UPDATE NM_DIZEM SET ARB_CSUC = 'NO-ESTA' WHERE COD_EMPR = 5 AND NRO_CONT = '5-0004'"));
        // The share picks one of the third party's two rows, 30 and 70. Their sum stays 100, so
        // only the cost centre is reported.
        database->execute(QStringLiteral(
            "UPDATE NM_DIZEM SET COD_CCOS = 999 WHERE COD_EMPR = 5 AND COD_EMPL = 800123456 AND DIS_PORC = 30"));
    }

    // A copy of the row of company 5 the condition picks, with the columns given changed.
    void copyRow(const char *which, std::initializer_list<std::pair<const char *, const char *>> changes)
    {
        // Each column selects itself unless a change names it. The changed value goes in as SQL
        // text, so strings bring their own quotes, as '5-0002' does, and numbers go bare.
        QStringList select;
        for (const QString &column : QString::fromLatin1(kColumns).split(QStringLiteral(", "))) {
            QString value = column;
            for (const auto &[name, changed] : changes)
                if (column == QLatin1String(name))
                    value = QString::fromLatin1(changed);
            select << value;
        }
        // Every row the condition matches is copied, so it must pick exactly one. All three texts
        // are filled in by a single arg call, so a percent sign inside one of them is not taken
        // for a placeholder.
        database->execute(QStringLiteral("INSERT INTO NM_DIZEM (%1) SELECT %2 FROM NM_DIZEM WHERE COD_EMPR = 5 AND %3")
                              .arg(QLatin1String(kColumns), select.join(QStringLiteral(", ")), QLatin1String(which)));
    }

    // The first match's number, or -1 when no row matches, which then shows up as a mismatch in
    // the expected line.
    int runningOf(const char *which)
    {
        const db::RowSet found = database->query(
            QStringLiteral("SELECT RMT_DISE FROM NM_DIZEM WHERE COD_EMPR = 5 AND %1").arg(QLatin1String(which)));
        return found.rows.empty() ? -1 : found.rows.front().front().toInt();
    }

    // The CSV's lines up to the blank one, each as kind, type, person, contract, running number,
    // share; then the counts, each as kind and count.
    static std::pair<QStringList, QStringList> readBack(const QByteArray &csv)
    {
        const QStringList lines = QString::fromUtf8(csv).split(u'\n');
        QStringList found, counts;
        bool inCounts = false;
        // Starts at 1 to pass over the heading of the findings.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) {
                inCounts = true;
                // With the loop's own step this moves past both the blank line and the heading
                // after it. An empty piece after a final line break lands here too and adds
                // nothing.
                ++i; // the counts' heading
                continue;
            }
            // A plain split: it holds only while no field of the demo's lines contains a quoted
            // semicolon.
            const QStringList f = lines[i].split(u';');
            if (inCounts)
                counts << f.join(u'|');
            else
                found << QStringList{f[0], f[1], f[2], f[5], f[6], f[7]}.join(u'|');
        }
        return {found, counts};
    }
};

TEST_P(DistributionCheck, FindsOneOfEachKindAndCountsThem)
{
    std::vector<int> progress;
    const store::CheckResult result = store::runDistributionCheck(*server, 5, 5, [&](int done, int total) {
        progress.push_back(done);
        EXPECT_EQ(total, 3);
    });
    const auto [found, counts] = readBack(store::checkCsv(result));
    // Looked up because this row came with the demo; the copied row's 901 is known and stands in
    // the expected text.
    const QString branchGone = QString::number(runningOf("NRO_CONT = '5-0004'"));
    const QString costCentreGone = QString::number(runningOf("COD_CCOS = 999"));
    // The order counts as well as the content. Findings about a sum or a missing distribution
    // carry no running number, those about a single row do. The copy for 5-0002 has a share of
    // 100, so it is reported only as inactive.
    EXPECT_THAT(found, ::testing::ElementsAre(
                           QStringLiteral(u"Contrato activo sin distribución|E|1020304050|5-0006||"),
                           QStringLiteral(u"Proporción menor al 100%|E|100234567890|5-0004||60.000"),
                           QStringLiteral(u"Proporción menor al 100%|T|900555111|||50.000"),
                           QStringLiteral(u"Proporción mayor al 100.001%|E|100234567890|5-0003||110.000"),
                           QStringLiteral(u"Código que no está en el árbol contable|E|100234567890|5-0004|%1|60.000").arg(branchGone),
                           QStringLiteral(u"Centro de costo inexistente|T|800123456||%1|30.000").arg(costCentreGone),
                           QStringLiteral(u"Distribución de contrato inactivo|E|52789456|5-0002|901|100.000")));
    EXPECT_THAT(counts, ::testing::ElementsAre(QStringLiteral(u"Contrato activo sin distribución|1"),
                                               QStringLiteral(u"Proporción menor al 100%|2"),
                                               QStringLiteral(u"Proporción mayor al 100.001%|1"),
                                               QStringLiteral(u"Código que no está en el árbol contable|1"),
                                               QStringLiteral(u"Centro de costo inexistente|1"),
                                               QStringLiteral(u"Distribución de contrato inactivo|1")));
    // Three steps give four calls: one before the first and one after each.
    EXPECT_THAT(progress, ::testing::ElementsAre(0, 1, 2, 3));
    // readBack leaves out fields 3 and 4, so the name is checked on the result itself.
    EXPECT_EQ(result.lines.front().names, QStringLiteral(u"Ana Lucía"));
}

// The tree is the company's accounting one: another code finds none of the rows' nodes.
TEST_P(DistributionCheck, ReadsTheTreeOfTheAccountingCompany)
{
    const store::CheckResult result = store::runDistributionCheck(*server, 5, 4321);
    // The demo's 7 rows and the 2 copies make 9, each with a branch, a project and an area: 27
    // findings.
    EXPECT_EQ(result.counts[size_t(store::CheckKind::FueraDelArbol)], 3 * 9) << "three nodes of each of the 9 rows";
}

// The same lines in the check's report, read back from its PDF.
TEST_P(DistributionCheck, TheReportListsTheSameLinesAndCounts)
{
    const store::CheckResult result = store::runDistributionCheck(*server, 5, 5);
    SClientDataSet companies;
    companies.setProviderName(QStringLiteral("DtsPTemporal"));
    companies.setRemoteServer(server.get());
    companies.setSql({QStringLiteral("SELECT * FROM GN_EMPRE WHERE COD_EMPR = 5")});
    companies.open();
    // The folder and the PDF go when this object does, so the text has to be read within the test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("revision.pdf"));
    screen::escribirRevisionPdf(result, {&companies, QStringLiteral("QNmDiZem"), QStringLiteral("NOMINA")}, file, {});

    QProcess pdftotext;
    // The layout option keeps a label and its count on one line, as the patterns below expect; the
    // final dash sends the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000) && pdftotext.exitCode() == 0);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *expected :
         {"Comercializadora Andina del Valle S.A.S.", "Revisión de Distribución", "Usuario: NOMINA", "Quelvo: QNmDiZem",
          "Las proporciones suman 110.000, más de 100.001", "Sucursal 2 - NO-ESTA no está en el árbol contable 5",
          "El centro de costo 999 no existe", "El contrato 5-0002 no está activo", "Total Registros"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The six counts add up to the 7 of the total: 1 + 2 + 1 + 1 + 1 + 1.
    for (const char *count : {"Contrato activo sin distribución\\s+1", "Proporción menor al 100%\\s+2",
                              "Proporción mayor al 100.001%\\s+1", "Código que no está en el árbol contable\\s+1",
                              "Centro de costo inexistente\\s+1", "Distribución de contrato inactivo\\s+1",
                              "Total Registros\\s+7"})
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(count)).match(text).hasMatch()) << count << "\n" << text.toStdString();
}

INSTANTIATE_STORE_ON_BOTH_ENGINES(DistributionCheck);

TEST(DistributionCheckCsv, HostileTextIsNeitherAFormulaNorASplitField)
{
    store::CheckResult result;
    store::CheckLine line;
    line.names = QStringLiteral("=HYPERLINK(\"x\";\"y\")");
    line.surnames = QStringLiteral("a;b");
    result.lines.push_back(line);
    const QString csv = QString::fromUtf8(store::checkCsv(result));
    // The name starts with an equals sign, so an apostrophe goes before it and a spreadsheet reads
    // text. Its inner quotes are doubled, and both fields are quoted whole because they contain
    // the separator.
    EXPECT_THAT(csv.toStdString(), ::testing::HasSubstr("\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\";\"a;b\""));
}

} // namespace
