// The companies a user may use (GN_UEMPR) hold on the PostgreSQL server itself, not only in the
// screen: on the demo database, with a note in companies 5 and 669, NOMINA (companies 5 and 20)
// connects as psql does and tries the rows, the notes and the numbering lock of company 669,
// which only DEMO may use, and the application server signed in as NOMINA is refused the same
// through its saves. The share's constraint holds for every role, the tables' owner too.
#include "tests/server/ServerFixture.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/postgres/RoleSession.h"

namespace servertest {
namespace {

using enginetest::PostgresDatabase;
using enginetest::RoleSession;

const QString kRowSecurityRefusal = QStringLiteral("ERROR:  new row violates row-level security policy for table \"nm_dizem\"");
const QString kNoteRefusal = QStringLiteral("ERROR:  new row violates row-level security policy for table \"gn_notas\"");
const QString kShareRefusal =
    QStringLiteral("ERROR:  new row for relation \"nm_dizem\" violates check constraint \"nm_dizem_dis_porc\"");

class CompanyRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        database = std::make_unique<PostgresDatabase>(PostgresDatabase::Contents::DemoData, enginetest::testRolePassword());
        database->owner().execute(QStringLiteral("INSERT INTO GN_NOTAS (COD_EMPR, FOR_NOTA, LLA_NOTA, TEX_NOTA) VALUES "
                                                 "(5, 'FrmNmDiZem', '79456123', 'de 5'), "
                                                 "(669, 'FrmNmDiZem', '91234567', 'de 669')"),
                                  {}, {});
    }

    // A session of the role opened as psql opens it; the cluster's administrator is the
    // tables' owner.
    std::unique_ptr<RoleSession> as(const QString &role) const
    {
        const QString name = role == QLatin1String("owner") ? enginetest::Cluster::ofRun().admin : role;
        return std::make_unique<RoleSession>(database->connectionParams(name));
    }

    // Every distribution row and note of every company as the owner reads them: what no refused
    // attempt changes.
    QString everyRow()
    {
        return database->owner()
            .query(QStringLiteral("SELECT (SELECT string_agg(COD_EMPR || ':' || RMT_DISE || ':' || DIS_PORC || ':' || "
                                  "COD_EMPL, ',' ORDER BY COD_EMPR, RMT_DISE) FROM NM_DIZEM) || ' / ' || "
                                  "(SELECT string_agg(COD_EMPR || ':' || LLA_NOTA || ':' || TEX_NOTA, ',' "
                                  "ORDER BY COD_EMPR) FROM GN_NOTAS)"),
                   {})
            .rows.at(0)
            .at(0)
            .toString();
    }

    // The rows of a company as the owner reads them, in the server's columns.
    std::vector<db::Row> rowsOf(int company)
    {
        return database->owner()
            .query(QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = $1 ORDER BY RMT_DISE"), {company})
            .rows;
    }

    std::unique_ptr<PostgresDatabase> database;
};

// ---- psql: what each role's own statements may do.

struct Attempt {
    const char *name;
    const char *role;
    const char *sql;
    QString answer; // as psql prints it
};

void PrintTo(const Attempt &c, std::ostream *out) { *out << c.name; }

class CompanyRightsAttempt : public CompanyRights, public ::testing::WithParamInterface<Attempt> {};

TEST_P(CompanyRightsAttempt, AnswersAsTheUsersCompaniesSayAndChangesNothingElse)
{
    const QString before = everyRow();

    EXPECT_EQ(as(QString::fromLatin1(GetParam().role))->run(QString::fromLatin1(GetParam().sql)), GetParam().answer);

    EXPECT_EQ(everyRow(), before);
}

const Attempt kAttempts[] = {
    // The statements of the report: 669's four rows are out of NOMINA's sight.
    {"SharesOfAnotherCompany", "NOMINA", "UPDATE nm_dizem SET dis_porc=500 WHERE cod_empr=669", QStringLiteral("UPDATE 0")},
    {"AnotherCompanysNumberingLock", "NOMINA", "SELECT quelvo_server.lock_numbering(669)",
     QStringLiteral("ERROR:  El usuario NOMINA no tiene acceso a la empresa 669 !!!")},
    // A company without a row of its own is locked by its code: refused the same.
    {"NumberingLockOfACompanyWithoutItsRow", "NOMINA", "SELECT quelvo_server.lock_numbering(77)",
     QStringLiteral("ERROR:  El usuario NOMINA no tiene acceso a la empresa 77 !!!")},
    {"DeleteOfAnotherCompanysRows", "NOMINA", "DELETE FROM nm_dizem WHERE cod_empr = 669", QStringLiteral("DELETE 0")},
    {"RowOfAnotherCompany", "NOMINA",
     "INSERT INTO nm_dizem (cod_empr, tip_terc, cod_empl, dis_porc, rmt_dise) VALUES (669, 'E', 91234567, 10, 99)",
     kRowSecurityRefusal},
    // Moved out of the user's companies: the new row is checked, not only the old one.
    {"OwnRowMovedToAnotherCompany", "NOMINA", "UPDATE nm_dizem SET cod_empr = 669 WHERE cod_empr = 5", kRowSecurityRefusal},
    {"OwnNumberingLock", "NOMINA", "SELECT quelvo_server.lock_numbering(5)", QStringLiteral("SELECT 1")},
    // The notes, alike.
    {"NoteOfAnotherCompany", "NOMINA", "UPDATE gn_notas SET tex_nota = 'x' WHERE cod_empr = 669", QStringLiteral("UPDATE 0")},
    {"NoteOfAnotherCompanyDeleted", "NOMINA", "DELETE FROM gn_notas WHERE cod_empr = 669", QStringLiteral("DELETE 0")},
    {"NoteWrittenInAnotherCompany", "NOMINA",
     "INSERT INTO gn_notas (cod_empr, for_nota, lla_nota, tex_nota) VALUES (669, 'FrmNmDiZem', '63456789', 'x')",
     kNoteRefusal},
    {"OwnNoteMovedToAnotherCompany", "NOMINA", "UPDATE gn_notas SET cod_empr = 669 WHERE cod_empr = 5", kNoteRefusal},
    {"NoteOfOwnCompany", "DEMO", "UPDATE gn_notas SET tex_nota = tex_nota WHERE cod_empr = 669", QStringLiteral("UPDATE 1")},
    // DEMO may use 669: the same statements reach its rows.
    {"SharesOfOwnCompany", "DEMO", "UPDATE nm_dizem SET dis_porc = dis_porc WHERE cod_empr = 669", QStringLiteral("UPDATE 4")},
    {"OwnCompanysNumberingLock", "DEMO", "SELECT quelvo_server.lock_numbering(669)", QStringLiteral("SELECT 1")},
    // The share's constraint binds every role, the tables' owner (not bound by row security) too.
    {"ShareAboveTheCeilingByNomina", "NOMINA", "UPDATE nm_dizem SET dis_porc = 500 WHERE cod_empr = 5", kShareRefusal},
    {"ShareAboveTheCeilingByDemo", "DEMO", "UPDATE nm_dizem SET dis_porc = 500 WHERE cod_empr = 669", kShareRefusal},
    {"ShareAboveTheCeilingByTheOwner", "owner", "UPDATE nm_dizem SET dis_porc = 500 WHERE cod_empr = 669", kShareRefusal},
    {"NegativeShareByTheOwner", "owner", "UPDATE nm_dizem SET dis_porc = -1 WHERE cod_empr = 5", kShareRefusal},
    {"NaNShareByTheOwner", "owner", "UPDATE nm_dizem SET dis_porc = 'NaN' WHERE cod_empr = 20", kShareRefusal},
};

INSTANTIATE_TEST_SUITE_P(Psql, CompanyRightsAttempt, ::testing::ValuesIn(kAttempts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanyRights, EachRoleReadsTheRowsOfItsUsersCompaniesOnly)
{
    const QString companies = QStringLiteral("SELECT DISTINCT cod_empr FROM nm_dizem ORDER BY 1");

    EXPECT_EQ(as(QStringLiteral("NOMINA"))->column(companies), (QStringList{"5", "20"}));
    EXPECT_EQ(as(QStringLiteral("NOMINA"))->column(QStringLiteral("SELECT count(*) FROM nm_dizem WHERE cod_empr = 669")),
              QStringList{"0"});
    EXPECT_EQ(as(QStringLiteral("DEMO"))->column(companies), (QStringList{"5", "20", "669"}));
    const QString notes = QStringLiteral("SELECT tex_nota FROM gn_notas ORDER BY cod_empr");
    EXPECT_EQ(as(QStringLiteral("NOMINA"))->column(notes), QStringList{"de 5"});
    EXPECT_EQ(as(QStringLiteral("DEMO"))->column(notes), (QStringList{"de 5", "de 669"}));
    // A role whose user has no row in GN_USUAR nor GN_UEMPR reads none.
    database->owner().execute(QStringLiteral("DELETE FROM GN_UEMPR WHERE COD_USUA = 'NOMINA'"), {}, {});
    EXPECT_EQ(as(QStringLiteral("NOMINA"))->column(companies), QStringList());
}

// ---- The application server signed in as NOMINA: its client reads and its saves.

class ServerAsNomina : public CompanyRights {
protected:
    void SetUp() override
    {
        CompanyRights::SetUp();
        if (IsSkipped())
            return;
        server = server::connectServer(database->connectionParams(QStringLiteral("NOMINA")));
    }

    // An employee row of company 5, or of the given company.
    static db::Row newRow(int company = 5)
    {
        db::Row row = distributionRow(0, 10);
        row[columnIndex(distributionColumns(), QStringLiteral("COD_EMPR"))] = company;
        return row;
    }
    // The row with its company changed.
    static db::Row movedTo(db::Row row, int company)
    {
        row[columnIndex(distributionColumns(), QStringLiteral("COD_EMPR"))] = company;
        return row;
    }

    QString saveRefusal(std::vector<db::Change> changes)
    {
        const db::Delta delta{distributionColumns(), {}, std::move(changes)};
        return serverErrorOf([&] { server->applyUpdates(QStringLiteral("DtsPNmDiZem"), delta); });
    }

    std::unique_ptr<server::AppServer> server;
};

TEST_F(ServerAsNomina, AClientsSelectSeesTheRowsOfTheUsersCompaniesOnly)
{
    const db::RowSet companies = server->open(QStringLiteral("DtsPTemporal"),
                                              QStringLiteral("SELECT DISTINCT COD_EMPR FROM NM_DIZEM ORDER BY COD_EMPR"), {}).toRowSet();

    ASSERT_EQ(companies.rows.size(), 2u);
    EXPECT_EQ(companies.rows[0][0], QVariant(5));
    EXPECT_EQ(companies.rows[1][0], QVariant(20));
    // The screen's own read of its company is whole.
    db::Params params;
    params.add(QStringLiteral("COD_EMPR")).setAsInteger(5);
    EXPECT_EQ(server->open(QStringLiteral("DtsPNmDiZem"), QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = :COD_EMPR"),
                           params)
                  .toRowSet().rows.size(),
              rowsOf(5).size());
}

TEST_F(ServerAsNomina, ASaveOfACompanyNotTheUsersIsRefusedWithItsReasonAndStoresNothing)
{
    const QString before = everyRow();
    const size_t ownRows = rowsOf(5).size();
    const db::Row ofOther = rowsOf(669).front();
    const db::Row ofOwn = rowsOf(5).front();
    const QString otherRow = QStringLiteral(u"NM_DIZEM: El usuario NOMINA no tiene acceso a la empresa de la fila !!! "
                                            u"(new row violates row-level security policy for table \"nm_dizem\")");

    // The first change names the company whose numbering lock the save takes (its new row's).
    const QString lockRefused = QStringLiteral("NM_DIZEM: El usuario NOMINA no tiene acceso a la empresa 669 !!!");
    EXPECT_EQ(saveRefusal({{db::ChangeKind::Insert, {}, newRow(669)}}), lockRefused);
    EXPECT_EQ(saveRefusal({{db::ChangeKind::Delete, ofOther, {}}}), lockRefused);
    EXPECT_EQ(saveRefusal({{db::ChangeKind::Modify, ofOwn, movedTo(ofOwn, 669)}}), lockRefused);
    // A later change of a delta whose first is the user's: row security stops it, and the whole
    // save rolls back.
    EXPECT_EQ(saveRefusal({{db::ChangeKind::Insert, {}, newRow()}, {db::ChangeKind::Insert, {}, newRow(669)}}), otherRow);
    EXPECT_EQ(saveRefusal({{db::ChangeKind::Insert, {}, newRow()}, {db::ChangeKind::Modify, ofOwn, movedTo(ofOwn, 669)}}),
              otherRow);
    // A row the user may not see is not there for the user's change.
    EXPECT_EQ(saveRefusal({{db::ChangeKind::Insert, {}, newRow()}, {db::ChangeKind::Delete, ofOther, {}}}),
              QStringLiteral(u"NM_DIZEM: Otro usuario modificó o eliminó el registro: consulte de nuevo los datos!!!"));

    // A note: its provider takes no numbering lock, so row security is the one to refuse it.
    const std::vector<db::Column> noteColumns = {{QStringLiteral("COD_EMPR"), db::FieldType::SmallInt, 0},
                                                 {QStringLiteral("FOR_NOTA"), db::FieldType::String, 40},
                                                 {QStringLiteral("LLA_NOTA"), db::FieldType::String, 200},
                                                 {QStringLiteral("TEX_NOTA"), db::FieldType::String, 0}};
    const db::Row note{669, QStringLiteral("FrmNmDiZem"), QStringLiteral("63456789"), QStringLiteral("x")};
    EXPECT_EQ(serverErrorOf([&] {
                  server->applyUpdates(QStringLiteral("DtsPNotas"),
                                       {noteColumns, {}, {{db::ChangeKind::Insert, {}, note}}});
              }),
              QStringLiteral(u"GN_NOTAS: El usuario NOMINA no tiene acceso a la empresa de la fila !!! "
                             u"(new row violates row-level security policy for table \"gn_notas\")"));

    EXPECT_EQ(everyRow(), before);
    // The user's own company saves as before.
    server->applyUpdates(QStringLiteral("DtsPNmDiZem"), {distributionColumns(), {}, {{db::ChangeKind::Insert, {}, newRow()}}});
    EXPECT_EQ(rowsOf(5).size(), ownRows + 1);
}

} // namespace
} // namespace servertest
