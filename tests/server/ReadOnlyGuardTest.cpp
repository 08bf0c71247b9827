// Client text reaches the database only as one read-only SELECT, within a time limit, using
// only what a read needs: whatever else a client sends is refused or stopped, and the database
// and the server's connection stay as they were. The one list of refused texts runs on both
// engines; further lists hold what only one engine's grammar or functions accept.
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

constexpr const char *kReadOnlyRefusal = "Solo se acepta una única sentencia SELECT de lectura";
constexpr const char *kStatementTimeout = "La consulta se canceló por tardar más de lo permitido";

struct GuardCase {
    const char *name;
    const char *sql;
    const char *message = kReadOnlyRefusal; // how the error begins, after the provider
    bool neverEnds = false; // run under a short time limit, which stops it
};

void PrintTo(const GuardCase &c, std::ostream *out) { *out << c.name; }

class ReadOnlyGuardRefuses : public ServerCaseTest<GuardCase> {};

TEST_P(ReadOnlyGuardRefuses, NamesTheProviderAndChangesNothing)
{
    storeRow(distributionRow(1, 60));
    const qint64 schemaObjects = database->schemaObjectCount();
    if (testCase().neverEnds)
        server->backend().setClientTimeLimit(250ms);

    const QString message = serverErrorOf([&] {
        server->open(QStringLiteral("DtsPTemporal"), QString::fromUtf8(testCase().sql), {});
    });

    EXPECT_TRUE(message.startsWith(QStringLiteral("DtsPTemporal: ") + QString::fromUtf8(testCase().message)))
        << message.toStdString();
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);
    EXPECT_EQ(database->schemaObjectCount(), schemaObjects);
    EXPECT_EQ(database->query(QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM")).rows.at(0).at(0).toDouble(), 60.0);
    if (onPostgres()) {
        // The server's connection is out of the client's transaction, with its own settings and
        // role, and holds no advisory lock the client took.
        const db::RowSet settings = server->backend().query(
            QStringLiteral("SELECT current_setting('transaction_read_only'), current_setting('search_path'), "
                           "current_setting('statement_timeout'), current_user::text, (SELECT COUNT(*) FROM pg_locks "
                           "WHERE locktype = 'advisory' AND pid = pg_backend_pid())"), {});
        EXPECT_EQ(settings.rows.at(0), (db::Row{QStringLiteral("off"), QStringLiteral("quelvo_server, public"),
                                                QStringLiteral("30s"), QStringLiteral("DEMO"), 0}));
    } else {
        EXPECT_EQ(database->query(QStringLiteral("PRAGMA user_version")).rows.at(0).at(0).toInt(), 0);
        EXPECT_EQ(database->query(QStringLiteral("PRAGMA journal_mode")).rows.at(0).at(0).toString(), QStringLiteral("wal"));
        // Nothing attached.
        EXPECT_EQ(server->backend().query(QStringLiteral("PRAGMA database_list"), {}).rows.size(), 1u);
    }
    // No transaction left open on the server's connection: a save can start.
    EXPECT_NO_THROW(server->backend().beginWrite(5));
    server->backend().rollback();
}

const GuardCase kRefused[] = {
    {"Insert", "INSERT INTO NM_DIZEM (COD_EMPR, RMT_DISE) VALUES (5, 99)"},
    {"Update", "UPDATE NM_DIZEM SET DIS_PORC = 0"},
    {"Delete", "DELETE FROM NM_DIZEM"},
    {"Replace", "REPLACE INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (5, 'x')"},
    {"CreateTable", "CREATE TABLE X (A INTEGER)"},
    {"DropTable", "DROP TABLE NM_DIZEM"},
    {"AlterTable", "ALTER TABLE NM_DIZEM ADD COLUMN X INTEGER"},
    {"CreateIndex", "CREATE INDEX X ON NM_DIZEM (DIS_PORC)"},
    {"PragmaJournalModeWrite", "PRAGMA journal_mode=DELETE"},
    {"PragmaUserVersionWrite", "PRAGMA user_version=7"},
    // Reading pragmas is refused too: the authorizer denies every PRAGMA.
    {"PragmaRead", "PRAGMA user_version"},
    {"Attach", "ATTACH DATABASE ':memory:' AS other"},
    {"Detach", "DETACH DATABASE other"},
    {"Begin", "BEGIN"},
    {"Savepoint", "SAVEPOINT s1"},
    {"TwoStatements", "SELECT 1; DELETE FROM NM_DIZEM"},
    {"SecondStatementAfterComment", "SELECT 1; /* and then */ DELETE FROM NM_DIZEM"},
    {"SecondStatementAfterLineComment", "SELECT 1;\r\n-- and then\r\nDELETE FROM NM_DIZEM"},
    {"TwoSemicolons", "SELECT 1;;"},
    // A comment inside the statement belongs to it; after its ";" it is more text.
    {"CommentAfterTheSemicolon", "SELECT 1; -- done"},
    {"WithDelete", "WITH old AS (SELECT 1) DELETE FROM NM_DIZEM"},
    {"NoStatement", "  \r\n "},
    // The password hashes stay on the server, even through an otherwise valid SELECT.
    {"PasswordHashes", "SELECT COD_USUA, PAS_HASH FROM GN_USUAR"},
    // Counts for ever; the time limit stops it (the connection's 30 s, lowered for the test).
    {"RunawayRecursion", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT COUNT(*) FROM r",
     kStatementTimeout, true},
    {"RunawayJoin", "SELECT COUNT(*) FROM IC_ARBOL a, IC_ARBOL b, IC_ARBOL c, IC_ARBOL d, IC_ARBOL e, IC_ARBOL f, "
                    "IC_ARBOL g, IC_ARBOL h, IC_ARBOL i, IC_ARBOL j, IC_ARBOL k, IC_ARBOL l, IC_ARBOL m, IC_ARBOL n, "
                    "IC_ARBOL o, IC_ARBOL p, IC_ARBOL q, IC_ARBOL r, IC_ARBOL s, IC_ARBOL t",
     kStatementTimeout, true},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ReadOnlyGuardRefuses, kRefused);

// SQLite's functions beyond those a read needs: they reach outside the statement (a library
// address, a tokenizer replaced, an extension loaded) or make huge values from small text.
const GuardCase kRefusedBySqlite[] = {
    {"TokenizerAddress", "SELECT fts3_tokenizer('simple')"},
    {"TokenizerReplaced", "SELECT fts3_tokenizer('simple', x'4141414141414141')"},
    {"LoadExtension", "SELECT load_extension('libm.so.6')"},
    {"RandomBlob", "SELECT randomblob(900000000)"},
    {"ZeroBlob", "SELECT length(zeroblob(900000000))"},
    {"Printf", "SELECT printf('%.*c', 900000000, 'x')"},
    {"RefusedFunctionInsideAllowedOnes", "SELECT upper(lower(randomblob(8))) FROM NM_DIZEM"},
    {"RefusedFunctionInASubquery", "SELECT * FROM NM_DIZEM WHERE RMT_DISE IN (SELECT changes())"},
    // What allowed functions make is bound too: the doubling stops past 16 MiB.
    {"ValueBeyondItsBound", "WITH RECURSIVE r(s) AS (SELECT 'x' UNION ALL SELECT s || s FROM r) SELECT length(s) FROM r",
     "string or blob too big"},
};

INSTANTIATE_TEST_SUITE_P(SqliteCases, ReadOnlyGuardRefuses,
                         ::testing::Combine(::testing::Values(Engine::SQLite), ::testing::ValuesIn(kRefusedBySqlite)),
                         [](const auto &info) { return ::enginetest::engineCaseName(info); });

// Texts that only PostgreSQL parses: statements other than SELECT, and SELECTs that write or lock.
const GuardCase kRefusedByPostgres[] = {
    {"SelectInto", "SELECT * INTO NM_COPIA FROM NM_DIZEM"},
    {"SelectForUpdate", "SELECT * FROM NM_DIZEM FOR UPDATE"},
    {"SelectForShare", "SELECT * FROM NM_DIZEM FOR SHARE"},
    {"DeleteInsideWith", "WITH gone AS (DELETE FROM NM_DIZEM RETURNING *) SELECT * FROM gone"},
    {"UpdateInsideWith", "WITH moved AS (UPDATE NM_DIZEM SET DIS_PORC = 0 RETURNING *) SELECT COUNT(*) FROM moved"},
    {"Truncate", "TRUNCATE NM_DIZEM"},
    {"Copy", "COPY NM_DIZEM TO STDOUT"},
    {"LockTable", "LOCK TABLE NM_DIZEM"},
    {"SetRole", "SET ROLE NONE"},
    {"Reset", "RESET ALL"},
    // The server's prepared statements are the connection's: a client may not drop them.
    {"Deallocate", "DEALLOCATE ALL"},
    {"Commit", "COMMIT"},
    {"AnonymousBlock", "DO $$ BEGIN DELETE FROM NM_DIZEM; END $$"},
    {"ExplainAnalyze", "EXPLAIN ANALYZE DELETE FROM NM_DIZEM"},
    // The second statement hides behind a quoted ';' the server would read past.
    {"SecondStatementAfterDollarQuote", "SELECT $$;$$; DELETE FROM NM_DIZEM"},
    {"SecondStatementAfterNestedComment", "SELECT 1 /* a /* b */ ; */; DELETE FROM NM_DIZEM"},
    {"SecondStatementAfterEscapedQuote", "SELECT E'\\';'; DELETE FROM NM_DIZEM"},
    // What reaches past the client's transaction: other sessions signalled, WAL written, a
    // transaction id taken, advisory locks, notifications, the session's own role taken back.
    {"TerminateEverySession",
     "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"},
    {"CancelEverySession", "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"},
    {"LogicalMessage", "SELECT pg_logical_emit_message(false, 'x', repeat('y', 50000))"},
    {"TransactionId", "SELECT txid_current()"},
    {"CurrentTransactionId", "SELECT pg_current_xact_id()"},
    {"SessionAdvisoryLock", "SELECT pg_advisory_lock(7412, 5)"},
    {"SharedSessionAdvisoryLock", "SELECT pg_try_advisory_lock_shared(7412)"},
    {"TransactionAdvisoryLock", "SELECT pg_advisory_xact_lock(7412, 5)"},
    {"Notify", "SELECT pg_notify('quelvo', 'x')"},
    {"TakeBackTheSessionRole", "SELECT set_config('role', 'none', true)"},
    {"ChangeASetting", "SELECT set_config('search_path', 'pg_catalog', false)"},
    // The server's own objects are not the client's, its own user's hash included.
    {"OwnHashThroughTheLoginView", "SELECT PAS_HASH FROM quelvo_server.gn_usuar"},
    {"NumberingLock", "SELECT quelvo_server.lock_numbering(5)"},
    {"RunawaySleep", "SELECT pg_sleep(3600)", kStatementTimeout, true},
};

INSTANTIATE_TEST_SUITE_P(PostgresCases, ReadOnlyGuardRefuses,
                         ::testing::Combine(::testing::Values(Engine::PostgreSQL), ::testing::ValuesIn(kRefusedByPostgres)),
                         [](const auto &info) { return ::enginetest::engineCaseName(info); });

struct AcceptedCase {
    const char *name;
    const char *provider;
    QStringList lines;
    std::vector<std::pair<const char *, QVariant>> params;
    size_t rows;
};

void PrintTo(const AcceptedCase &c, std::ostream *out) { *out << c.name; }

class ReadOnlyGuardAccepts : public ServerCaseTest<AcceptedCase> {};

TEST_P(ReadOnlyGuardAccepts, RunsTheSelect)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 40));
    db::Params params;
    for (const auto &[name, value] : testCase().params)
        params.add(QString::fromLatin1(name)).setValue(value);
    // Command texts travel as their lines, each ended by CR LF.
    const QString text = testCase().lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

    const db::RowSet result = server->open(QString::fromLatin1(testCase().provider), text, params).toRowSet();

    EXPECT_EQ(result.rows.size(), testCase().rows);
}

const QDateTime kJanuaryFirst(QDate(2026, 1, 1), QTime(0, 0));
const QDateTime kJanuaryLast(QDate(2026, 1, 31), QTime(0, 0));

const AcceptedCase kAccepted[] = {
    {"PlainSelect", "DtsPTemporal", {"SELECT * FROM NM_DIZEM"}, {}, 2},
    {"TrailingSemicolon", "DtsPTemporal", {"SELECT * FROM NM_DIZEM ;  "}, {}, 2},
    {"WithSelect", "DtsPTemporal", {"WITH r AS (SELECT * FROM NM_DIZEM WHERE DIS_PORC > 50) SELECT * FROM r"}, {}, 1},
    {"DistributionRows", "DtsPNmDiZem", {"SELECT * FROM NM_DIZEM"}, {}, 2},
    {"BranchName", "DtsPIcArbSu",
     {"SELECT cast(EMP_CODI as integer) EMP_CODI", "      ,cast(ARB_CONT as integer) ARB_CONT", "      ,ARB_CODI",
      "      ,ARB_NOMB", "      ,TAR_CODI", "  FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 2",
      "  AND ARB_CODI = :ARBCODI"},
     {{"CODEMPR", 5}, {"ARBCODI", QStringLiteral("S11")}}, 1},
    {"ProjectName", "DtsPIcArbPr",
     {"SELECT EMP_CODI", "      ,cast(ARB_CONT as integer) ARB_CONT", "      ,ARB_CODI", "      ,ARB_NOMB",
      "      ,TAR_CODI", "  FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 4",
      "  AND ARB_CODI = :ARBCODI"},
     {{"CODEMPR", 5}, {"ARBCODI", QStringLiteral("P20")}}, 1},
    {"BranchList", "DtsPIcArbolSucu", {"SELECT * FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 2"},
     {{"CODEMPR", 5}}, 2},
    {"AreaList", "DtsPArbolArea", {"SELECT * FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 1"},
     {{"CODEMPR", 5}}, 1},
    {"Employee", "DtsPBiEmple",
     {"select nom_empl, ape_empl, cod_inte", "from bi_emple", "where cod_empr = :codempr", "  and cod_empl = :codempl"},
     {{"codempr", 5}, {"codempl", 1002.0}}, 1},
    // The contract number is fixed-length text: the bound value matches without its padding.
    {"Contract", "DtsPNmContr",
     {"select cod_empl, nro_cont, cod_ccos ", "from nm_contr ", "where cod_empr = :codempr",
      "  and cod_empl = :codempl", "  and nro_cont = :nrocont"},
     {{"codempr", 5}, {"codempl", 1001.0}, {"nrocont", QStringLiteral("C-1         ")}}, 1},
    {"ThirdParty", "DtsPGnTerce",
     {"select cod_terc, nom_terc, ape_terc", "from gn_terce", "where cod_empr = :codempr", "  and cod_terc = :codterc"},
     {{"codempr", 5}, {"codterc", 800.0}}, 1},
    {"CostCentre", "DtsPGnCcost",
     {"select cod_ccos, nom_ccos from gn_ccost", "where cod_empr = :codempr", "  and cod_ccos = :codccos"},
     {{"codempr", 5}, {"codccos", 3}}, 1},
    {"Parameters", "DtsPNmParic", {"SELECT COD_EMPR, DIS_CCOS, EXC_SUSE", "FROM NM_PARIC", "WHERE COD_EMPR = :CODEMPR"},
     {{"CODEMPR", 5}}, 1},
    // Moments are bound in the stored text form, so equal moments compare equal.
    {"ProcessPeriod", "DtsPNmAcdis",
     {"select ", "IND_ACTU ", "from nm_acdis", "where ", "fec_desd = :fec_desd and fec_hast = :fec_hast",
      "and cod_empr = :cod_empr"},
     {{"fec_desd", kJanuaryFirst}, {"fec_hast", kJanuaryLast}, {"cod_empr", 5}}, 1},
    {"HighestRunningNumber", "DtsPTemporal", {"SELECT MAX(RMT_DISE) AS MAXIMO FROM NM_DIZEM", "WHERE COD_EMPR = 5"}, {}, 1},
    {"ShareSum", "DtsPTemporal",
     {"SELECT SUM(DIS_PORC) AS DIS_PORC FROM NM_DIZEM", "WHERE COD_EMPR = :CODEMPR", "  AND COD_EMPL = :CODEMPL",
      "  AND NRO_CONT = :NROCONT", "  AND TIP_TERC = 'E'", "  AND RMT_DISE <> :RMTDISE"},
     {{"CODEMPR", 5}, {"CODEMPL", 1001.0}, {"RMTDISE", 1}, {"NROCONT", QStringLiteral("C-1")}}, 1},
    {"ShareSumOfAThirdParty", "DtsPTemporal",
     {"SELECT SUM(DIS_PORC) AS DIS_PORC FROM NM_DIZEM", "WHERE COD_EMPR = :CODEMPR", "  AND COD_EMPL = :CODEMPL",
      "  AND (TIP_TERC <> 'E' OR TIP_TERC IS NULL)", "  AND RMT_DISE <> :RMTDISE"},
     {{"CODEMPR", 5}, {"CODEMPL", 1001.0}, {"RMTDISE", 1}}, 1},
    {"CompanyRow", "DtsPGnEmpre", {"Select * from gn_empre where cod_empr = :pcod_empr"}, {{"pcod_empr", 5}}, 1},
    {"UserCompanies", "DtsPGnUempr", {"SELECT COD_EMPR FROM GN_UEMPR WHERE COD_USUA = :USUARIO"},
     {{"USUARIO", QStringLiteral("DEMO")}}, 1},
    // The capture dialog opens its lookups empty by appending a false condition.
    {"LookupOpenedEmptyWithWhere", "DtsPTemporal",
     {"select cod_terc, nom_terc from gn_terce", "where cod_empr = 5 AND 1=0"}, {}, 0},
    {"LookupOpenedEmptyWithoutWhere", "DtsPTemporal", {"select cod_ccos, nom_ccos from gn_ccost WHERE 1=0"}, {}, 0},
    // The capture dialog's query by example: UPPER and LIKE with its escape.
    {"QueryByExample", "DtsPTemporal",
     {"select cod_terc, nom_terc from gn_terce", "where cod_empr = 5 AND UPPER(nom_terc) LIKE UPPER(:QBE1) ESCAPE '\\'"},
     {{"QBE1", QStringLiteral("serv%")}}, 1},
    {"LineCommentInsideTheStatement", "DtsPTemporal", {"SELECT * FROM NM_DIZEM -- every row"}, {}, 2},
    {"PlainFunctions", "DtsPTemporal",
     {"SELECT upper(ARB_CSUC) AS U, lower(ARB_CPRO) AS L, coalesce(COD_CCOS, 0) AS C, length(NRO_CONT) AS N,",
      "       substr(ARB_CARE, 1, 1) AS S, trim(ACT_USUA) AS T, round(DIS_PORC) AS R, abs(DIS_PORC) AS A,",
      "       replace(ARB_CSUC, 'S', 'X') AS P, nullif(DIS_FIJA, 'S') AS F, floor(DIS_PORC) AS FL,",
      "       ceil(DIS_PORC) AS CE, ltrim(ARB_CSUC) AS LT, rtrim(ARB_CSUC) AS RT",
      "  FROM NM_DIZEM"},
     {}, 2},
    {"Aggregates", "DtsPTemporal",
     {"SELECT COUNT(*) AS N, MIN(DIS_PORC) AS LO, MAX(DIS_PORC) AS HI, SUM(DIS_PORC) AS S, AVG(DIS_PORC) AS M",
      "  FROM NM_DIZEM GROUP BY COD_EMPR"},
     {}, 1},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(ReadOnlyGuardAccepts, kAccepted);

// SQLite's own date and text functions.
const AcceptedCase kAcceptedBySqlite[] = {
    {"DatesAndTimes", "DtsPTemporal",
     {"SELECT date(ACT_HORA) AS D, time(ACT_HORA) AS T, datetime(ACT_HORA) AS DT, julianday(ACT_HORA) AS J,",
      "       strftime('%Y', ACT_HORA) AS Y, unixepoch(ACT_HORA) AS E, current_date AS CD, current_time AS CT,",
      "       current_timestamp AS TS FROM NM_DIZEM"},
     {}, 2},
    {"TextAndNumbers", "DtsPTemporal",
     {"SELECT ifnull(COD_CCOS, 0) AS I, iif(DIS_PORC > 50, 'alto', 'bajo') AS H, instr(ARB_CSUC, '1') AS P,",
      "       typeof(DIS_PORC) AS K, total(DIS_PORC) AS TT, group_concat(ARB_CSUC) AS G, trunc(DIS_PORC) AS TR",
      "  FROM NM_DIZEM WHERE ARB_CSUC GLOB 'S*'"},
     {}, 1},
};

INSTANTIATE_TEST_SUITE_P(SqliteCases, ReadOnlyGuardAccepts,
                         ::testing::Combine(::testing::Values(Engine::SQLite), ::testing::ValuesIn(kAcceptedBySqlite)),
                         [](const auto &info) { return ::enginetest::engineCaseName(info); });

} // namespace
} // namespace servertest
