// The import of a CSV file into the company's distribution rows: the checks of a save per line,
// the share rule over the rows as they will be, all or nothing, the stamps and running numbers
// of a save, a dry run that stores nothing, and a round trip through the export.
#include "tests/exchange/ExchangeFixture.h"
#include "exchange/FileError.h"

#include <gmock/gmock.h>

namespace exchangetest {
namespace {

using exchange::LineFate;
using ::testing::ElementsAre;

// The plan gives this text as the reason of a refused line, and the server's own rule gives it as
// its error. The tests expect the same words from both.
const QString kAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");

// One line of a file, filled with a valid node of company 5's tree for each line of the row.
struct Line {
    // The values are kept as text so that a line can hold what no number could, such as "doce" or
    // an empty share.
    QString type = QStringLiteral("E");
    QString person;
    QString contract;
    QString share;
    // The text is appended as it stands, so it has to begin with its own separator: ";2;10" fills
    // two further columns.
    QString extra; // further columns after DIS_PORC, as the heading names them
    // Each of these holds two cells, the node's number and its code: "3;02" fills ARB_SUCU and
    // ARB_CSUC. A replacement needs both parts, or the cells after it move one column to the left.
    QString branch = QStringLiteral("3;02"), project = QStringLiteral("12;P003"), area = QStringLiteral("21;02");
};

QByteArray fileOf(const std::vector<Line> &lines, const QString &extraColumns = {})
{
    QString text = QStringLiteral("TIP_TERC;COD_EMPL;NRO_CONT;ARB_SUCU;ARB_CSUC;ARB_PROY;ARB_CPRO;ARB_AREA;ARB_CARE;DIS_PORC")
                   + extraColumns + QStringLiteral("\r\n");
    for (const Line &l : lines)
        text += QStringList{l.type, l.person, l.contract, l.branch, l.project, l.area, l.share}.join(u';') + l.extra
                + QStringLiteral("\r\n");
    return text.toUtf8();
}

Line employee(const char *person, const char *contract, const char *share)
{
    Line line;
    line.person = QString::fromLatin1(person);
    line.contract = QString::fromLatin1(contract);
    line.share = QString::fromLatin1(share);
    return line;
}

// A third party has no contract. The empty cell stays in the line so that the columns after it
// keep their places.
Line thirdParty(const char *person, const char *share)
{
    Line line = employee(person, "", share);
    line.type = QStringLiteral("T");
    return line;
}

// The line is taken by value and one member of the copy is changed, so a valid line can be the
// base of many faulty ones and stay valid itself.
Line with(Line line, QString Line::*part, const char *value)
{
    line.*part = QString::fromUtf8(value);
    return line;
}

// The stored rows of company 5 in the demo: 1 and 2 of 5-0001 (60 + 40), 3 of 5-0003 (100),
// 4 of 5-0004 (60), 5 and 6 of third party 800123456 (30 + 70), 7 of 900555111 (50).
const QStringList kDemoShares = {
    QStringLiteral("1:79456123/5-0001/60"),   QStringLiteral("2:79456123/5-0001/40"),
    QStringLiteral("3:100234567890/5-0003/100"), QStringLiteral("4:100234567890/5-0004/60"),
    QStringLiteral("5:800123456//30"),        QStringLiteral("6:800123456//70"),
    QStringLiteral("7:900555111//50")};

// The tests here name running numbers and share sums outright, and these hold only from the demo's
// seven rows of company 5. A new row gets 8, one more than the highest stored. SetUp therefore
// opens that company and checks its rows first.
class Import : public Exchange {
protected:
    void SetUp() override
    {
        Exchange::SetUp();
        // A skip in the base's SetUp returns from that function alone, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped())
            return;
        openCompany(5);
        // If the demo data change, this stops the test here, before a wrong sum or number further
        // down points to the import.
        ASSERT_EQ(storedShares(5), kDemoShares);
    }

    // "line: fate reason" of each line of a plan.
    static QStringList fatesOf(const exchange::ImportPlan &plan)
    {
        QStringList all;
        // The reason is appended whatever the fate. For a line that passes it is expected to be
        // empty, so "2: added" ends there.
        for (const exchange::LinePlan &line : plan.lines)
            all << QStringLiteral("%1: %2%3")
                       .arg(line.line)
                       .arg(line.fate == LineFate::Added      ? QStringLiteral("added")
                            : line.fate == LineFate::Replaces ? QStringLiteral("replaces %1").arg(line.replacedNumber)
                                                              : QStringLiteral("refused "))
                       .arg(line.reason);
        return all;
    }
};

// The dry run of a file with one line of each refusal, and one line that passes.
TEST_P(Import, TheDryRunSaysOfEachLineWhatWouldBecomeOfItAndStoresNothing)
{
    const QString extra = QStringLiteral(";COD_EMPR;NRO_PRES;DIS_FIJA");
    // The three extra cells are the row's company, budget number and fixed mark, in the order of
    // the extra heading. Empty ones are allowed, as lines with all three empty are refused for
    // other reasons.
    const auto line = [](Line l, const char *company, const char *budget, const char *fixed) {
        l.extra = QStringLiteral(";%1;%2;%3").arg(QLatin1String(company), QString::fromUtf8(budget), QLatin1String(fixed));
        return l;
    };
    const Line good = employee("1020304050", "5-0006", "100");
    const QString file = write("refusals.csv",
                               fileOf({line(good, "5", "", "S"),
                                       line(good, "20", "", ""),
                                       line(with(good, &Line::type, "X"), "", "", ""),
                                       line(good, "", "", "Q"),
                                       line(good, "", "PRESUPUESTO-2024-0001", ""),
                                       line(with(good, &Line::branch, "3;01"), "", "", ""),
                                       line(with(good, &Line::project, "12;P001"), "", "", ""),
                                       line(with(good, &Line::area, "99;02"), "", "", ""),
                                       line(with(good, &Line::share, ""), "", "", ""),
                                       line(with(good, &Line::share, "-5"), "", "", ""),
                                       line(employee("79456123", "5-0009", "10"), "", "", ""),
                                       line(thirdParty("123456", "10"), "", "", ""),
                                       line(employee("100234567890", "5-0004", "50"), "", "", "")},
                                      extra));

    const exchange::ImportResult result = import(file, true);

    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(fatesOf(result.plan),
              (QStringList{
                  QStringLiteral("2: added"),
                  QStringLiteral(u"3: refused La línea es de la empresa 20 y se importa en la empresa 5 !!!"),
                  QStringLiteral(u"4: refused El Tipo debe ser E (Empleado) o T (Tercero) !!!"),
                  QStringLiteral(u"5: refused La Distribución Fija debe ser S o N !!!"),
                  QStringLiteral(u"6: refused El valor de Nro. Presupuesto tiene más de 20 caracteres !!!"),
                  QStringLiteral(u"7: refused Consecutivo o Código de Sucursal No Existe En la Base de Datos!!!"),
                  QStringLiteral(u"8: refused Consecutivo o Código del proyecto No Existe En la Base de Datos!!!"),
                  QStringLiteral(u"9: refused Consecutivo o Código de Área No Existe En la Base de Datos!!!"),
                  QStringLiteral(u"10: refused El valor de Proporción NO puede ser Nulo !!!"),
                  QStringLiteral(u"11: refused El valor de Proporción debe ser un número mayor o igual a cero !!!"),
                  QStringLiteral("12: refused Empleado y Nro. Contrato No Existe en Base de Datos"),
                  QStringLiteral("13: refused Tercero No Existe en Base de Datos"),
                  QStringLiteral("14: refused ") + kAbove}));
    const QString &answer = result.answer;
    EXPECT_TRUE(answer.startsWith(QStringLiteral(u"Revisión de \"refusals.csv\" (no se guardó nada): hay líneas "
                                                 u"rechazadas, la importación no guardaría nada.")))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral(u"Línea 13: rechazada: Tercero No Existe en Base de Datos")));
    EXPECT_TRUE(answer.contains(QStringLiteral(u"Contrato 5-0006 de 1020304050: antes 0% (0 filas), después 100% (1 fila)")))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral(u"Contrato 5-0004 de 100234567890: antes 60% (1 fila), después 110% "
                                               u"(2 filas): sobrepasa el 100%, sus líneas se rechazan")))
        << answer.toStdString();
    EXPECT_EQ(storedShares(5), kDemoShares);
}

// All or nothing: one refused line, and the lines that pass are not stored either.
TEST_P(Import, ALineRefusedStoresNothingOfTheFile)
{
    // The first two lines make 100% of a contract without stored rows and would pass alone. The
    // third names a contract that does not exist, and that must hold them back too.
    const QString file = write("one-bad.csv", fileOf({employee("1020304050", "5-0006", "70"),
                                                      employee("1020304050", "5-0006", "30"),
                                                      employee("79456123", "5-0009", "10")}));

    const exchange::ImportResult result = import(file, false);

    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.answer.startsWith(QStringLiteral(u"Importación de \"one-bad.csv\": hay líneas rechazadas y no se "
                                                        u"guardó nada.")));
    EXPECT_TRUE(result.answer.contains(QStringLiteral(u"Línea 4: rechazada: Empleado y Nro. Contrato No Existe")));
    EXPECT_FALSE(result.answer.contains(QStringLiteral(u"Línea 2:"))) << "a refused run lists its refused lines";
    EXPECT_EQ(storedShares(5), kDemoShares);
}

// 60/40 becomes 50/50: line by line it would pass through 110 %, as a set it is 100 %.
TEST_P(Import, ReplacingPassesOnlyAsASet)
{
    const QString file = write("halves.csv", fileOf({employee("79456123", "5-0001", "50"),
                                                     employee("79456123", "5-0001", "50")}));

    // Without replacing, the sum is 60 + 40 + 50 + 50 = 200. Both lines are refused, not just the
    // one that passes the limit, because the rule looks at the contract's total. Nothing is
    // stored, so the second run starts from the same rows.
    const exchange::ImportResult added = import(file, false);
    EXPECT_FALSE(added.accepted) << "added to the stored 60 and 40";
    EXPECT_THAT(fatesOf(added.plan), ElementsAre(QStringLiteral("2: refused ") + kAbove, QStringLiteral("3: refused ") + kAbove));

    const exchange::ImportResult replaced = import(file, false, true);
    ASSERT_TRUE(replaced.accepted) << replaced.answer.toStdString();
    // Dropping the first two entries takes out the replaced rows 1 and 2. Their numbers are not
    // given out again: the new rows go on after 7, as 8 and 9.
    QStringList expected = kDemoShares.mid(2);
    expected << QStringLiteral("8:79456123/5-0001/50") << QStringLiteral("9:79456123/5-0001/50");
    EXPECT_EQ(storedShares(5), expected);
    EXPECT_TRUE(replaced.answer.startsWith(QStringLiteral(u"Importación de \"halves.csv\": se guardó el archivo.\n"
                                                          u"2 líneas, 2 filas nuevas guardadas, 2 filas guardadas "
                                                          u"eliminadas.")))
        << replaced.answer.toStdString();
}

// New rows are stamped as a save stamps them, and numbered by the server after the highest of
// the company; a line that names a replaced row's number changes that row, which keeps its
// number and its process period and gets the change stamp.
TEST_P(Import, RowsGetTheStampsAndRunningNumbersOfASave)
{
    // The second taken off leaves room for a stored time without fractions: a save at 10:00:00.800
    // kept as 10:00:00 would otherwise seem earlier than the start of the test.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Line kept = employee("79456123", "5-0001", "30");
    // The extra cells are RMT_DISE and COD_CCOS. This line names row 2 and so changes it. The
    // other line leaves the number empty and becomes a new row. Row 1 is named by neither, and
    // replacing deletes it.
    kept.extra = QStringLiteral(";2;10");
    Line added = employee("79456123", "5-0001", "70");
    added.extra = QStringLiteral(";;20");
    const QString file = write("stamps.csv", fileOf({kept, added}, QStringLiteral(";RMT_DISE;COD_CCOS")));

    const exchange::ImportResult result = import(file, false, true);

    ASSERT_TRUE(result.accepted) << result.answer.toStdString();
    EXPECT_THAT(fatesOf(result.plan), ElementsAre(QStringLiteral("2: replaces 2"), QStringLiteral("3: added")));
    const db::RowSet stored = database->query(
        QStringLiteral("SELECT RMT_DISE, ACT_USUA, ACT_ESTA, ACT_HORA, DIS_PORC, COD_CCOS, FEC_INIC FROM NM_DIZEM "
                       "WHERE COD_EMPR = 5 AND NRO_CONT = '5-0001' ORDER BY RMT_DISE"));
    ASSERT_EQ(stored.rows.size(), 2u);
    const db::Row &changed = stored.rows[0], &inserted = stored.rows[1];
    EXPECT_EQ(db::valueToInteger(changed[0]), 2);
    // The new row is numbered after 7, the highest, although row 1 goes in the same import.
    EXPECT_EQ(db::valueToInteger(inserted[0]), 8);
    for (const db::Row *row : {&changed, &inserted}) {
        EXPECT_EQ(db::valueToText((*row)[1]).trimmed(), QStringLiteral("NOMINA"));
        EXPECT_GE(db::valueToDateTime((*row)[3]), before);
    }
    // ACT_ESTA tells a changed row, M, from a new one, A. A row 2 that was deleted and inserted
    // again would carry A.
    EXPECT_EQ(db::valueToText(changed[2]), QStringLiteral("M"));
    EXPECT_EQ(db::valueToText(inserted[2]), QStringLiteral("A"));
    EXPECT_EQ(db::valueToFloat(changed[4]), 30.0);
    EXPECT_EQ(db::valueToInteger(changed[5]), 10) << "company 5 keeps the cost centre of the row (DIS_CCOS S)";
    // FEC_INIC is not a column of the file, so a value here can come only from the row as it was
    // stored.
    EXPECT_FALSE(changed[6].isNull()) << "the process period stays with the row";
    EXPECT_TRUE(inserted[6].isNull());
    // Seven rows, less row 1, plus row 8, are seven again.
    EXPECT_EQ(storedShares(5).size(), kDemoShares.size()) << "row 1 deleted, row 8 added";
}

TEST_P(Import, WithDisCcosNAnEmployeesRowTakesItsContractsCostCentre)
{
    // SetUp has opened company 5. This test needs company 20, whose tree has other nodes, so the
    // three node pairs of the line are set anew below.
    openCompany(20);
    Line line = employee("1143222333", "20-01", "60");
    line.branch = QStringLiteral("102;10");
    line.project = QStringLiteral("201;PR-01");
    line.area = QStringLiteral("301;10");
    // The file offers cost centre 300, but the stored row must have 200, which is the contract's.
    // The value in the file is passed over without the line being refused.
    line.extra = QStringLiteral(";300");
    const exchange::ImportResult result =
        import(write("twenty.csv", fileOf({line}, QStringLiteral(";COD_CCOS"))), false);
    ASSERT_TRUE(result.accepted) << result.answer.toStdString();
    const db::RowSet stored = database->query(
        QStringLiteral("SELECT COD_CCOS FROM NM_DIZEM WHERE COD_EMPR = 20 AND COD_EMPL = 1143222333 AND DIS_PORC = 60"));
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(db::valueToInteger(stored.rows[0][0]), 200);
}

// Export, then import with replacing: every row comes back as it was but for the change stamps.
TEST_P(Import, ARoundTripThroughTheExportGivesTheSameRows)
{
    const QString columns = QStringLiteral("RMT_DISE, COD_EMPR, COD_EMPL, NRO_CONT, ARB_SUCU, ARB_CSUC, ARB_PROY, ARB_CPRO, "
                                           "ARB_AREA, ARB_CARE, DIS_PORC, TIP_TERC, COD_CCOS, NRO_PRES, DIS_FIJA, FEC_INIC, "
                                           "FEC_FINA");
    // The budget number begins like a formula and holds quotes and a semicolon, so it needs both
    // the guard and the quoting to survive. It also stays within the 20 characters the import
    // allows. The share 33.125 is exact in binary, so its decimals can be compared for equality.
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET NRO_PRES = '=HYPERLINK(\"x\");2', DIS_PORC = 33.125 "
                                     "WHERE RMT_DISE = 7"));
    // The query takes in the rows of the whole table, so a change to another company's rows would
    // show as well. The ACT_ columns are left out of the list because the import stamps them anew.
    const auto stored = [&] {
        return database->query(QStringLiteral("SELECT %1 FROM NM_DIZEM ORDER BY COD_EMPR, RMT_DISE").arg(columns)).rows;
    };
    const std::vector<db::Row> before = stored();
    // The update went to the database behind the dataset opened in SetUp. Without the refresh the
    // export would write the old values of row 7.
    rows().refresh();
    for (char delimiter : {';', ','}) {
        const QString file = path("round.csv");
        exchange::exportRows(*module, file, {exchange::FileFormat::Csv, delimiter});
        const exchange::ImportResult result = import(file, false, true);
        ASSERT_TRUE(result.accepted) << result.answer.toStdString();
        // The exported file has an RMT_DISE on each line, so the seven rows are matched by number
        // and changed in place. None is deleted and numbered again.
        EXPECT_EQ(result.plan.replacing, 7);
        EXPECT_EQ(stored(), before) << delimiter;
    }
    EXPECT_EQ(database->query(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5 AND ACT_ESTA = 'M' "
                                             "AND ACT_USUA = 'NOMINA'")).rows[0][0].toInt(), 7);
}

TEST_P(Import, ABadFileIsRefusedWithItsLineAndColumnBeforeAnythingIsRead)
{
    // "doce" is not a number, so reading the file throws a FileError. That differs from a line
    // refused by the plan, which comes back in the result with accepted false.
    const QString file = write("bad.csv", fileOf({employee("79456123", "5-0001", "doce")}));
    try {
        import(file, false);
        FAIL() << "no FileError";
    } catch (const exchange::FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral(u"Línea 2, columna 10: «doce» no es un número (DIS_PORC)"));
    }
    EXPECT_EQ(storedShares(5), kDemoShares);
}

// Another desktop stores a row of the same contract between the plan and the save: the server's
// own share rule refuses the whole file, and its dry run says so.
class AnotherDesktopMeanwhile final : public db::RemoteServer {
public:
    // The server is held by reference and must outlive this object. Opening data and calling
    // methods are passed on as they are. The other desktop's save runs just before the two calls
    // that carry a delta, when the plan has already been made.
    AnotherDesktopMeanwhile(db::RemoteServer &server, std::function<void()> otherSave)
        : m_server(server), m_otherSave(std::move(otherSave))
    {
    }
    db::ColumnStore open(const QString &provider, const QString &commandText, const db::Params &params) override
    {
        return m_server.open(provider, commandText, params);
    }
    db::StoredRows applyUpdates(const QString &provider, const db::Delta &delta) override
    {
        // The other save has to come first: the server must find the foreign row when it applies
        // its share rule to the delta.
        m_otherSave();
        return m_server.applyUpdates(provider, delta);
    }
    db::StoredRows tryUpdates(const QString &provider, const db::Delta &delta) override
    {
        // A trial run gets the same interference as a real one, so both must come to the same
        // refusal.
        m_otherSave();
        return m_server.tryUpdates(provider, delta);
    }
    QVariant call(const QString &method, QVariantList &args) override { return m_server.call(method, args); }

private:
    db::RemoteServer &m_server;
    std::function<void()> m_otherSave;
};

TEST_P(Import, TheServersShareRuleHoldsAgainstAnotherDesktopsSave)
{
    // The foreign rows are numbered 101 and 102, one for each of the two imports, well clear of
    // the 8 that a new row would get.
    int otherRow = 100;
    AnotherDesktopMeanwhile meanwhile(*server, [&] {
        database->execute(QStringLiteral("INSERT INTO NM_DIZEM (COD_EMPR, COD_EMPL, NRO_CONT, DIS_PORC, TIP_TERC, "
                                         "RMT_DISE) VALUES (5, 1020304050, '5-0006', 10, 'E', ?1)"),
                          {++otherRow});
    });
    // From here the import saves through the wrapper. The contract has no stored rows, so its 95%
    // passes the plan. Then 10% more arrives, and the server sees 105.
    module->setRemoteServer(&meanwhile);
    const QString file = write("full.csv", fileOf({employee("1020304050", "5-0006", "95")}));

    // In a dry run the server's refusal is put into the answer. The real import below lets the
    // same text out as an error.
    const exchange::ImportResult tried = import(file, true);
    EXPECT_FALSE(tried.accepted);
    EXPECT_TRUE(tried.answer.startsWith(QStringLiteral(u"Revisión de \"full.csv\" (no se guardó nada): el servidor no "
                                                       u"aceptaría la importación: ") + kAbove))
        << tried.answer.toStdString();
    // With row 101 still there, the next plan would count 10 + 95 and refuse the line itself, and
    // the server's rule would not be reached.
    database->execute(QStringLiteral("DELETE FROM NM_DIZEM WHERE RMT_DISE = 101")); // the other desktop takes it back

    EXPECT_EQ(storetest::errorOf([&] { import(file, false); }), kAbove);
    // The wrapper is a local object and the module outlives the test body, so the real server is
    // put back before the wrapper is destroyed.
    module->setRemoteServer(server.get());
    // Row 102 was stored by the other save during the second import. The file's own 95% is
    // missing, which shows that the server kept nothing of the refused delta.
    EXPECT_EQ(storedShares(5), kDemoShares + QStringList{QStringLiteral("102:1020304050/5-0006/10")})
        << "only the other desktop's row";
}

TEST_P(Import, ADryRunThatPassesGivesTheNumbersTheRowsWouldGet)
{
    // Both lines fit beside what is stored: 60 on a contract without rows, and 40 on top of the 50
    // of 900555111, which makes 90.
    const QString file = write("new.csv", fileOf({employee("1020304050", "5-0006", "60"), thirdParty("900555111", "40")}));

    const exchange::ImportResult result = import(file, true);

    ASSERT_TRUE(result.accepted) << result.answer.toStdString();
    // The answer names number 8, one after the highest stored, although the run stores nothing, as
    // the check of the shares confirms.
    EXPECT_TRUE(result.answer.contains(QStringLiteral(u"Línea 2: se guardaría como fila nueva de consecutivo 8")))
        << result.answer.toStdString();
    EXPECT_EQ(storedShares(5), kDemoShares);
}

INSTANTIATE_STORE_ON_BOTH_ENGINES(Import);

} // namespace
} // namespace exchangetest
