// Client text reaches the database only as one read-only SELECT: whatever else a client
// sends is refused before it runs, and the database stays as it was.
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

struct GuardCase {
    const char *name;
    const char *sql;
};

class ReadOnlyGuardRefuses : public ServerTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ReadOnlyGuardRefuses, NamesTheProviderAndChangesNothing)
{
    storeRow(distributionRow(1, 60));
    const qint64 schemaObjects = database.rowCount(QStringLiteral("sqlite_master"));

    const QString message = serverErrorOf([&] {
        server->open(QStringLiteral("DtsPTemporal"), QString::fromUtf8(GetParam().sql), {});
    });

    EXPECT_TRUE(message.startsWith(QStringLiteral("DtsPTemporal: only one read-only SELECT statement is accepted")))
        << message.toStdString();
    EXPECT_EQ(database.rowCount(QStringLiteral("NM_DIZEM")), 1);
    EXPECT_EQ(database.rowCount(QStringLiteral("sqlite_master")), schemaObjects);
    EXPECT_EQ(database.query(QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM")).rows.at(0).at(0).toDouble(), 60.0);
    EXPECT_EQ(database.query(QStringLiteral("PRAGMA user_version")).rows.at(0).at(0).toInt(), 0);
    EXPECT_EQ(database.query(QStringLiteral("PRAGMA journal_mode")).rows.at(0).at(0).toString(), QStringLiteral("wal"));
    // Nothing attached, and no transaction left open on the server's connection.
    EXPECT_EQ(server->backend().query(QStringLiteral("PRAGMA database_list"), {}).rows.size(), 1u);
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
    {"WithDelete", "WITH old AS (SELECT 1) DELETE FROM NM_DIZEM"},
    {"NoStatement", "  \r\n "},
    // The password hashes stay on the server, even through an otherwise valid SELECT.
    {"PasswordHashes", "SELECT COD_USUA, PAS_HASH FROM GN_USUAR"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyGuardRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

struct AcceptedCase {
    const char *name;
    const char *provider;
    QStringList lines;
    std::vector<std::pair<const char *, QVariant>> params;
    size_t rows;
};

class ReadOnlyGuardAccepts : public ServerTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(ReadOnlyGuardAccepts, RunsTheSelect)
{
    storeRow(distributionRow(1, 60));
    storeRow(distributionRow(2, 40));
    db::Params params;
    for (const auto &[name, value] : GetParam().params)
        params.add(QString::fromLatin1(name)).setValue(value);
    // Command texts travel as their lines, each ended by CR LF.
    const QString text = GetParam().lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

    const db::RowSet result = server->open(QString::fromLatin1(GetParam().provider), text, params);

    EXPECT_EQ(result.rows.size(), GetParam().rows);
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
      "  AND NRO_CONT = :NROCONT", "  AND RMT_DISE <> :RMTDISE"},
     {{"CODEMPR", 5}, {"CODEMPL", 1001.0}, {"RMTDISE", 1}, {"NROCONT", QStringLiteral("C-1")}}, 1},
    {"CompanyRow", "DtsPGnEmpre", {"Select * from gn_empre where cod_empr = :pcod_empr"}, {{"pcod_empr", 5}}, 1},
    {"UserCompanies", "DtsPGnUempr", {"SELECT COD_EMPR FROM GN_UEMPR WHERE COD_USUA = :USUARIO"},
     {{"USUARIO", QStringLiteral("DEMO")}}, 0},
    // The capture dialog opens its lookups empty by appending a false condition.
    {"LookupOpenedEmptyWithWhere", "DtsPTemporal",
     {"select cod_terc, nom_terc from gn_terce", "where cod_empr = 5 AND 1=0"}, {}, 0},
    {"LookupOpenedEmptyWithoutWhere", "DtsPTemporal", {"select cod_ccos, nom_ccos from gn_ccost WHERE 1=0"}, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyGuardAccepts, ::testing::ValuesIn(kAccepted),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace servertest
