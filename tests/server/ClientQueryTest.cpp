// What a client's SELECT gets back: parameters bound by name in any letter case, column
// types from the schema or from the values, prepared statements reused by text; and how a
// desktop reaches its database.
#include "tests/server/ServerFixture.h"

#include "tests/postgres/PostgresDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <optional>

namespace servertest {
namespace {

using db::FieldType;
using namespace std::chrono_literals;

db::Params paramsOf(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    db::Params params;
    for (const auto &[name, value] : values)
        params.add(QString::fromLatin1(name)).setValue(value);
    return params;
}

const QString kEmployee = QStringLiteral("select nom_empl from bi_emple where cod_empr = :CodEmpr and cod_empl = :codempl");

TEST_P(ServerTest, ParametersAreFoundByNameInAnyLetterCase)
{
    // The text spells one name two ways; both take the one parameter's value.
    const QString sql = QStringLiteral("SELECT nom_empl FROM bi_emple WHERE cod_empr = :CODEMPR AND cod_empl = "
                                       ":CodEmpl AND cod_empr = :codempr");
    const db::RowSet result =
        server->open(QStringLiteral("DtsPBiEmple"), sql, paramsOf({{"codEMPR", 5}, {"CODEMPL", 1002.0}})).toRowSet();

    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].toString(), QStringLiteral("Luis"));
}

TEST_P(ServerTest, MissingParameterIsNamed)
{
    const QString message = serverErrorOf(
        [&] { server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}})); });

    EXPECT_EQ(message, QStringLiteral(u"DtsPBiEmple: No se dio valor para el parámetro 'codempl'"));
}

TEST_P(ServerTest, SqlErrorsCarryTheEnginesText)
{
    const QString message = serverErrorOf(
        [&] { server->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT NO_SUCH FROM NM_DIZEM"), {}); });

    EXPECT_EQ(message, onPostgres() ? QStringLiteral("DtsPTemporal: column \"no_such\" does not exist")
                                    : QStringLiteral("DtsPTemporal: no such column: NO_SUCH"));
}

TEST_P(ServerTest, UnknownProviderIsNamed)
{
    const QString message = serverErrorOf(
        [&] { server->open(QStringLiteral("DtsPNoExiste"), QStringLiteral("SELECT 1"), {}); });

    EXPECT_EQ(message, QStringLiteral("Proveedor desconocido 'DtsPNoExiste'"));
}

struct TypeCase {
    const char *name;
    const char *sql;
    FieldType type;
    int size;
    QVariant firstValue;
    std::optional<FieldType> typeOnPostgres = {}; // where PostgreSQL knows more than SQLite
};

void PrintTo(const TypeCase &c, std::ostream *out) { *out << c.name; }

class ColumnTypes : public ServerCaseTest<TypeCase> {};

TEST_P(ColumnTypes, FollowTheDeclarationOrTheValues)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 40.5));

    const db::RowSet result = server->open(QStringLiteral("DtsPTemporal"), QString::fromUtf8(testCase().sql), {}).toRowSet();

    const FieldType expected = onPostgres() ? testCase().typeOnPostgres.value_or(testCase().type) : testCase().type;
    ASSERT_EQ(result.columns.size(), 1u);
    EXPECT_EQ(result.columns[0].type, expected) << db::fieldTypeName(result.columns[0].type).toStdString();
    EXPECT_EQ(result.columns[0].size, testCase().size);
    ASSERT_FALSE(result.rows.empty());
    EXPECT_EQ(result.rows[0][0], testCase().firstValue);
}

const TypeCase kTypes[] = {
    // Fixed-length text comes back without its padding.
    {"FixedChar", "SELECT ARB_CSUC FROM NM_DIZEM ORDER BY RMT_DISE", FieldType::FixedChar, 15, QStringLiteral("S10")},
    {"Varchar", "SELECT nom_empl FROM bi_emple ORDER BY cod_empl", FieldType::String, 25, QStringLiteral("Ana")},
    {"SmallInt", "SELECT COD_EMPR FROM NM_DIZEM", FieldType::SmallInt, 0, 5},
    {"Integer", "SELECT RMT_DISE FROM NM_DIZEM ORDER BY RMT_DISE", FieldType::Integer, 0, 1},
    {"Double", "SELECT DIS_PORC FROM NM_DIZEM ORDER BY RMT_DISE", FieldType::Float, 0, 60.0},
    {"Timestamp", "SELECT ACT_HORA FROM NM_DIZEM", FieldType::DateTime, 0,
     QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0, 250))},
    // An expression has no declared type: the first value decides.
    {"CastAsInteger", "SELECT cast(EMP_CODI as integer) EMP_CODI FROM IC_ARBOL", FieldType::Integer, 0, 5},
    // PostgreSQL types an expression by its operands: MAX of a SMALLINT is one.
    {"MaxOnEmptyTable", "SELECT MAX(cod_ccos) AS MAXIMO FROM gn_ccost WHERE cod_empr = 99", FieldType::Unknown, 0,
     QVariant(), FieldType::SmallInt},
    {"SumOfReals", "SELECT SUM(DIS_PORC) AS DIS_PORC FROM NM_DIZEM", FieldType::Float, 0, 100.5},
    {"SumOfIntegers", "SELECT SUM(RMT_DISE) AS S FROM NM_DIZEM", FieldType::Integer, 0, 3},
    {"Text", "SELECT 'x' || ARB_CSUC AS T FROM NM_DIZEM ORDER BY RMT_DISE", FieldType::String, 0, QStringLiteral("xS10")},
    // An integer first and a real later make the whole column Float (PostgreSQL: NUMERIC).
    {"IntegerThenReal", "SELECT 1 AS V UNION ALL SELECT 2.5", FieldType::Float, 0, 1.0},
    {"NullThenInteger", "SELECT NULL AS V UNION ALL SELECT 7", FieldType::Integer, 0, QVariant()},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ColumnTypes, kTypes);

TEST_P(ServerTest, ManyRowsReadBackAsStored)
{
    // Enough rows for the reader to give up sharing the distinct contract numbers, with
    // repeated codes, repeated and distinct moments, and nulls among them.
    constexpr int kRows = 5000;
    const QString moment = onPostgres() ? QStringLiteral("make_timestamp(2026, 1, 1 + i % 28, 8, 0, i % 60)")
                                        : QStringLiteral("printf('2026-01-%02d 08:00:%02d', 1 + i % 28, i % 60)");
    database->execute(QStringLiteral(
        "INSERT INTO NM_DIZEM (COD_EMPR, RMT_DISE, ARB_CSUC, NRO_CONT, ACT_HORA, DIS_PORC) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "SELECT 5, i, CASE WHEN i % 11 = 0 THEN NULL ELSE 'S' || (i % 7) END, 'C-' || i, %2, 0 FROM n")
                          .arg(kRows)
                          .arg(moment));

    const db::RowSet result = server->open(
        QStringLiteral("DtsPNmDiZem"),
        QStringLiteral("SELECT RMT_DISE, ARB_CSUC, NRO_CONT, ACT_HORA FROM NM_DIZEM ORDER BY RMT_DISE"), {}).toRowSet();

    ASSERT_EQ(result.rows.size(), size_t(kRows));
    for (int i = 1; i <= kRows; ++i) {
        const db::Row &row = result.rows[size_t(i - 1)];
        ASSERT_EQ(row[0], QVariant(i));
        ASSERT_EQ(row[1], i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("S%1").arg(i % 7))) << i;
        ASSERT_EQ(row[2], QVariant(QStringLiteral("C-%1").arg(i))) << i;
        ASSERT_EQ(row[3], QVariant(QDateTime(QDate(2026, 1, 1 + i % 28), QTime(8, 0, i % 60)))) << i;
    }
}

TEST_P(ServerTest, ATextReadAgainAfterItsRowsChangedReadsThemAsStored)
{
    // A statement run again makes room for as many rows and texts as it read the last time:
    // fewer rows with longer texts, accented ones among them, come back whole.
    const QString rows = QStringLiteral("SELECT RMT_DISE, NRO_CONT, ARB_CSUC FROM NM_DIZEM ORDER BY RMT_DISE");
    database->execute(QStringLiteral(
        "INSERT INTO NM_DIZEM (COD_EMPR, RMT_DISE, NRO_CONT, ARB_CSUC, DIS_PORC) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "SELECT 5, i, 'C', CASE WHEN i % 5 = 0 THEN NULL ELSE 'S' END, 0 FROM n"));
    ASSERT_EQ(server->open(QStringLiteral("DtsPNmDiZem"), rows, {}).rowCount(), 600);
    database->execute(QStringLiteral("DELETE FROM NM_DIZEM WHERE RMT_DISE % 3 = 0"));
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET NRO_CONT = 'Núñez-' || RMT_DISE, "
                                     "ARB_CSUC = 'Sede ' || RMT_DISE WHERE RMT_DISE % 2 = 0"));

    const db::RowSet again = server->open(QStringLiteral("DtsPNmDiZem"), rows, {}).toRowSet();

    ASSERT_EQ(again.rows.size(), 400u);
    for (const db::Row &row : again.rows) {
        const int i = row[0].toInt();
        ASSERT_EQ(row[1], QVariant(i % 2 == 0 ? QStringLiteral("Núñez-%1").arg(i) : QStringLiteral("C"))) << i;
        ASSERT_EQ(row[2], i % 2 == 0   ? QVariant(QStringLiteral("Sede %1").arg(i))
                          : i % 5 == 0 ? QVariant()
                                       : QVariant(QStringLiteral("S")))
            << i;
    }
}

TEST_P(ServerTest, RerunningATextWithNewValuesDoesNotPrepareAgain)
{
    server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}, {"CODEMPL", 1001.0}}));
    const qint64 prepares = prepareCount();

    const db::RowSet second =
        server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}, {"CODEMPL", 1002.0}})).toRowSet();
    const db::RowSet none =
        server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}, {"CODEMPL", 7.0}})).toRowSet();

    EXPECT_EQ(prepareCount(), prepares);
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.rows[0][0].toString(), QStringLiteral("Luis"));
    EXPECT_TRUE(none.rows.empty());
}

TEST_P(ServerTest, AFailedRunLeavesTheCachedStatementReusable)
{
    EXPECT_FALSE(serverErrorOf([&] {
                     server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}}));
                 }).isEmpty());

    const db::RowSet result =
        server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}, {"CODEMPL", 1001.0}})).toRowSet();

    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].toString(), QStringLiteral("Ana"));
}

TEST_P(ServerTest, TheClientsTimeLimitBindsClientTextOnly)
{
    server->backend().setClientTimeLimit(1ms);
    const QString counting = QStringLiteral(
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300000) SELECT COUNT(*) AS N FROM r");

    // Far more work than fits in the limit: the server's own statements, saves among them, run
    // as long as they need.
    EXPECT_EQ(server->backend().query(counting, {}).rows.at(0).at(0), QVariant(300000));
    db::Delta changes{distributionColumns(), {}, {}};
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}};
    server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);
}

// More short texts in one statement than the room kept for them, a date-time and a text that
// is no plain ASCII among them: each comes back as bound, the first and the last alike.
TEST_P(ServerTest, EveryTextOfAStatementComesBackAsBound)
{
    std::vector<QVariant> values;
    QStringList markers;
    QString expected;
    for (int i = 0; i < 40; ++i) {
        const QString text = QString(127, QChar(u'a' + i % 26));
        values.emplace_back(text);
        expected += text;
        markers << server->backend().placeholder(int(values.size()));
    }
    values.emplace_back(QStringLiteral(u"Proporción ñandú"));
    expected += values.back().toString();
    markers << server->backend().placeholder(int(values.size()));
    values.emplace_back(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0, 250)));
    markers << QStringLiteral("CAST(%1 AS TEXT)").arg(server->backend().placeholder(int(values.size())));
    values.emplace_back(QString(127, u'z'));
    expected += values.back().toString();
    markers << server->backend().placeholder(int(values.size()));

    const QString sql = QStringLiteral("SELECT %1").arg(markers.join(QStringLiteral(", ")));
    const db::Row row = server->backend().query(sql, values).rows.at(0);

    QString joined;
    for (size_t c = 0; c < row.size(); ++c)
        if (c + 2 != row.size())
            joined += row[c].toString();
    EXPECT_EQ(joined, expected);
    EXPECT_TRUE(row[row.size() - 2].toString().startsWith(QStringLiteral("2026-01-05 10:00:00"))) << row[row.size() - 2].toString().toStdString();
}

// A client's texts are kept bound between its runs: each run, a failed one between them, gets
// its own values back, those beyond the room kept for them too.
TEST_P(ServerTest, EachClientRunGetsItsOwnTextsBack)
{
    const QString sql = QStringLiteral("SELECT :A AS A, :B AS B, :C AS C, :D AS D FROM gn_empre WHERE cod_empr = 5");
    const auto run = [&](const std::vector<QString> &texts) {
        db::Params params;
        const char *const names[] = {"A", "B", "C", "D"};
        for (size_t i = 0; i < texts.size(); ++i)
            params.add(QString::fromLatin1(names[i]), FieldType::String).setValue(texts[i]);
        return server->open(QStringLiteral("DtsPGnEmpre"), sql, params).toRowSet();
    };
    const std::vector<std::vector<QString>> runs = {
        {QString(100, u'a'), QString(120, u'b'), QStringLiteral("c"), QString(300, u'd')},
        {QStringLiteral("01"), QStringLiteral(u"ñandú"), QString(), QString(250, u'e')},
        {QString(255, u'f'), QString(2, u'g'), QString(90, u'h'), QStringLiteral("i")},
    };
    for (const std::vector<QString> &texts : runs) {
        EXPECT_FALSE(serverErrorOf([&] { run({QStringLiteral("solo A")}); }).isEmpty());
        const db::RowSet result = run(texts);
        ASSERT_EQ(result.rows.size(), 1u);
        for (size_t c = 0; c < texts.size(); ++c)
            EXPECT_EQ(result.rows[0][c].toString(), texts[c]) << "column " << c;
    }
}

TEST_P(ServerTest, AfterItsTimeLimitStoppedATextTheConnectionServesTheNext)
{
    server->backend().setClientTimeLimit(250ms);
    const QString endless =
        QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT MAX(n) AS N FROM r");

    // The second run takes the statement from the cache.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(serverErrorOf([&] { server->open(QStringLiteral("DtsPTemporal"), endless, {}); }),
                  QStringLiteral(u"DtsPTemporal: La consulta se canceló por tardar más de lo permitido"));

    const db::RowSet next =
        server->open(QStringLiteral("DtsPBiEmple"), kEmployee, paramsOf({{"CODEMPR", 5}, {"CODEMPL", 1001.0}})).toRowSet();
    ASSERT_EQ(next.rows.size(), 1u);
    EXPECT_EQ(next.rows[0][0].toString(), QStringLiteral("Ana"));
    EXPECT_THROW(server->backend().setClientTimeLimit(-1ms), core::Error);
}

// The query-by-example's upper-casing on both sides of a comparison, as the button writes it
// (QUELVO_UPPER): every letter folds alike on both engines, on PostgreSQL whatever the
// database's locale (the tests' cluster has none: C), and as the reading role that runs a
// client's text.
struct UpperCase {
    const char *name;
    const char *column;
    const char *typed;
    std::vector<double> found; // COD_EMPL, in order
};

void PrintTo(const UpperCase &c, std::ostream *out) { *out << c.name; }

class QueryByExampleUpperCase : public ServerCaseTest<UpperCase> {
protected:
    void SetUp() override
    {
        ServerCaseTest::SetUp();
        if (IsSkipped())
            return;
        database->execute(QStringLiteral("INSERT INTO BI_EMPLE VALUES (5, 2001, 'ÉRICA', 'MUÑOZ', 'E2001'), "
                                        "(5, 2002, 'josé', 'müller', 'E2002'), (5, 2003, 'Ñandú', 'Straße', 'E2003')"));
    }
};

TEST_P(QueryByExampleUpperCase, FoldsEveryLetterOnBothSides)
{
    const UpperCase &c = testCase();
    const QString sql = QStringLiteral("SELECT COD_EMPL FROM BI_EMPLE WHERE COD_EMPR = 5 AND QUELVO_UPPER(%1) LIKE "
                                       "QUELVO_UPPER(:QBE1) ESCAPE '\\' ORDER BY COD_EMPL")
                            .arg(QString::fromLatin1(c.column));
    const db::RowSet rows =
        server->open(QStringLiteral("DtsPBiEmple"), sql, paramsOf({{"QBE1", QString::fromUtf8(c.typed)}})).toRowSet();
    std::vector<double> found;
    for (const db::Row &row : rows.rows)
        found.push_back(row[0].toDouble());
    EXPECT_EQ(found, c.found);
}

const UpperCase kUpperCases[] = {
    {"EnyeTypedInLowerCase", "APE_EMPL", "muñoz%", {2001}},
    {"AcuteTypedInLowerCase", "NOM_EMPL", "éri%", {2001}},
    {"AcuteTypedInUpperCase", "NOM_EMPL", "JOSÉ", {2002}},
    {"DiaeresisTypedInUpperCase", "APE_EMPL", "%ÜLL%", {2002}},
    {"EnyeAndAcuteInMixedCase", "NOM_EMPL", "ñANDÚ", {2003}},
    // Full case mapping on both engines: the sharp s is "SS" in upper case.
    {"SharpSAsTwoLetters", "APE_EMPL", "STRASSE", {2003}},
    {"PlainLettersStillFold", "APE_EMPL", "rojas", {1001}},
    // Upper-casing keeps the accents: an N is no Ñ.
    {"AnAccentIsNoOtherLetter", "APE_EMPL", "MUNOZ", {}},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(QueryByExampleUpperCase, kUpperCases);

TEST_P(ServerTest, UpperCasingNothingGivesNothing)
{
    db::Params params;
    params.add(QStringLiteral("V"), FieldType::String).setValue(QVariant());
    const db::RowSet rows =
        server->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT QUELVO_UPPER(:V) AS U"), params).toRowSet();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_TRUE(rows.rows[0][0].isNull());
}

INSTANTIATE_ON_BOTH_ENGINES(ServerTest);

TEST(ServerConnection, OpensAnExistingFileInWalMode)
{
    testsupport::TestDatabase database;
    auto server = server::connectServer(database.connectionParams());

    EXPECT_EQ(server->backend().engineName(), QStringLiteral("SQLite"));
    EXPECT_EQ(database.query(QStringLiteral("PRAGMA journal_mode")).rows.at(0).at(0).toString(), QStringLiteral("wal"));
}

TEST(ServerConnection, AMissingFileIsAnErrorAndIsNotCreated)
{
    testsupport::TestDatabase database;
    server::ConnectionParams params = database.connectionParams();
    params.alias += QStringLiteral(".missing");

    const QString message = serverErrorOf([&] { server::connectServer(params); });

    EXPECT_TRUE(message.contains(params.alias)) << message.toStdString();
    EXPECT_FALSE(QFile::exists(params.alias));
}

TEST(ServerConnection, AMissingPostgresDatabaseIsNamed)
{
    SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
    enginetest::PostgresDatabase database;
    server::ConnectionParams params = database.connectionParams();
    params.alias += QStringLiteral("_missing");

    const QString message = serverErrorOf([&] { server::connectServer(params); });

    EXPECT_TRUE(message.startsWith(QStringLiteral("No se puede conectar con la base de datos PostgreSQL '%1': ").arg(params.alias)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("does not exist"))) << message.toStdString();
}

TEST(ServerConnection, AWrongPostgresPasswordIsRefusedWithoutRepeatingIt)
{
    SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
    enginetest::PostgresDatabase database;
    server::ConnectionParams params = database.connectionParams();
    // Mixed-case letters, never digits: the message names the database, whose name holds
    // the test process's id, so a mark of digits would turn up in it now and then.
    params.password = QStringLiteral("not-the-password-QxWv");

    const QString message = serverErrorOf([&] { server::connectServer(params); });

    EXPECT_TRUE(message.contains(QStringLiteral("password authentication failed"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("QxWv"))) << message.toStdString();
}

TEST(ServerConnection, AnUnknownProtocolIsNamed)
{
    server::ConnectionParams params;
    params.protocol = QStringLiteral("odbc");
    params.alias = QStringLiteral("x");

    const QString message = serverErrorOf([&] { server::connectServer(params); });

    EXPECT_TRUE(message.contains(QStringLiteral("'odbc'"))) << message.toStdString();
}

} // namespace
} // namespace servertest
