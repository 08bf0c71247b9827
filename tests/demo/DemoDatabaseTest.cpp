// The demo database as written by createDemoDatabase: its schema on disk, the cases of the
// screen's rules it holds, and how the demo user's password is kept.
#include "DemoFiles.h"
#include "SqliteFile.h"
#include "tests/postgres/EngineDatabase.h"
#include "suite/demo/Schema.h"
#include "suite/server/Password.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <limits>

using demotest::SqliteFile;

namespace {

QString columnsOf(const SqliteFile &file, const QString &sql)
{
    QStringList names;
    for (const auto &row : file.rows(sql))
        names << row[2].toString();
    return names.join(u',');
}

} // namespace

TEST(DemoSchema, EveryTableColumnAndIndexIsOnDiskAsDeclared)
{
    const SqliteFile file(demotest::demoDatabase());
    // Catches a table on disk that is not declared, which the loop below would never visit.
    // SQLite's own sqlite_sequence would count too, so an AUTOINCREMENT column would upset this
    // equality.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")).toLongLong(),
              static_cast<qint64>(demo::tables().size()));
    for (const demo::TableDef &table : demo::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        // cid, name, type, notnull, dflt_value, pk (position in the primary key, 0 when not in it)
        const auto info = file.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table.name));
        // An ASSERT, because the loop reads both lists with the same index and must not start when
        // their lengths differ.
        ASSERT_EQ(info.size(), table.columns.size());
        for (size_t i = 0; i < info.size(); ++i) {
            const demo::ColumnDef &declared = table.columns[i];
            SCOPED_TRACE(declared.name.toStdString());
            EXPECT_EQ(info[i][1].toString(), declared.name);
            int size = 0;
            // The type text stored in the file is parsed back into a field type and a length, so
            // the comparison covers the way from declaration to SQL and back, not merely the
            // spelling of the type.
            EXPECT_EQ(server::fieldTypeOfDeclared(info[i][2].toString().toUtf8().constData(), &size), declared.type);
            EXPECT_EQ(size, declared.size);
            EXPECT_EQ(info[i][3].toInt() != 0, declared.notNull);
            // SQLite counts key positions from 1 and gives 0 for a column outside the key.
            // indexOf() counts from 0 and gives -1, so adding 1 matches both: the first key column
            // gives 1 and an ordinary column 0.
            EXPECT_EQ(info[i][5].toInt(), static_cast<int>(table.primaryKey.indexOf(declared.name) + 1));
        }
    }
    for (const demo::IndexDef &index : demo::indexes()) {
        SCOPED_TRACE(index.name.toStdString());
        const QVariant unique = file.scalar(
            QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE name = '%2'").arg(index.table, index.name));
        EXPECT_EQ(unique.toInt() != 0, index.unique);
        EXPECT_EQ(columnsOf(file, QStringLiteral("PRAGMA index_info(%1)").arg(index.name)), index.columns.join(u','));
    }
}

// Both writers bind each cell by these types: a wrong or missing one would store moments and
// fixed-length text otherwise than the server does.
TEST(DemoSchema, ColumnTypesFollowTheNamesInAnyLetterCase)
{
    const demo::TableDef &rows = demo::table(QStringLiteral("NM_DIZEM"));
    // The types come back in the order of the names asked for, not in the order of the table,
    // because each type is paired with the cell at the same position.
    EXPECT_EQ(demo::columnTypes(rows, {QStringLiteral("dis_porc"), QStringLiteral("ACT_HORA"), QStringLiteral("Cod_Empr"),
                                       QStringLiteral("ARB_CSUC")}),
              (std::vector<db::FieldType>{db::FieldType::Float, db::FieldType::DateTime, db::FieldType::SmallInt,
                                          db::FieldType::FixedChar}));
    EXPECT_TRUE(demo::columnTypes(rows, {}).empty());
    try {
        // A known column stands before the unknown one, so the check has to reach every name and
        // not stop at the first that fits.
        demo::columnTypes(rows, {QStringLiteral("COD_EMPR"), QStringLiteral("NO_HAY")});
        // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message has to be compared too.
        FAIL() << "an unknown column was typed";
    } catch (const core::Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Column 'NO_HAY' is not in table NM_DIZEM"));
    }
}

// ---------------------------------------------------------------------------------------------
// Each case is a query that yields 1 when the demo data holds the case the screen must show.

struct RuleCase {
    const char *name;
    // Yields one row with one truth value. The text must be valid in both SQLite and PostgreSQL,
    // as the same string is sent to either engine.
    const char *sql;
};

void PrintTo(const RuleCase &c, std::ostream *out)
{
    *out << c.name;
}

// On SQLite the file the demo library writes; on PostgreSQL the same data written through the
// PostgreSQL sink. A truth reads as 1 on both.
class DemoRules : public ::testing::TestWithParam<std::tuple<enginetest::Engine, RuleCase>> {};

TEST_P(DemoRules, HoldsTheCase)
{
    const auto &[engine, rule] = GetParam();
    SKIP_WITHOUT_ENGINE(engine);
    const QString sql = QString::fromUtf8(rule.sql);
    if (engine == enginetest::Engine::SQLite) {
        const SqliteFile file(demotest::demoDatabase());
        EXPECT_EQ(file.scalar(sql).toInt(), 1) << rule.sql;
    } else {
        // The database is filled anew by the demo writer for the case, so what is queried went
        // through the PostgreSQL path and was not copied from the SQLite file.
        enginetest::EngineDatabase database(engine, enginetest::EngineDatabase::Contents::DemoData, demotest::kPassword);
        EXPECT_EQ(database.query(sql).rows.at(0).at(0).toInt(), 1) << rule.sql;
    }
}

// The accounting company of a company row `e`: 669 takes its COD_EMSE, every other its own code.
#define ACCOUNTING_OF_E "CASE WHEN e.COD_EMPR = 669 THEN e.COD_EMSE ELSE e.COD_EMPR END"

// Truths are summed through CASE ... THEN 1 ELSE 0 because PostgreSQL does not add booleans.
// ACCOUNTING_OF_E is pasted in as text, so a query that uses it must call its GN_EMPRE row `e`.
// Where both settings of a flag are needed, COUNT(DISTINCT ...) = 2 asks for them: data with only
// 'S' gives 1 and fails. A complete contract is allowed a small rounding difference: a sum of
// 99.9996 passes, as it is 0.0004 off, and 99.999 does not.
const RuleCase kRuleCases[] = {
    {"Company669TakesItsTreeFromCodEmse12",
     "SELECT COD_EMSE = 12 FROM GN_EMPRE WHERE COD_EMPR = 669"},
    // A tree under 669 itself would hide a client that forgets to follow COD_EMSE.
    {"TreeOf669IsUnder12WithAllThreeKinds",
     "SELECT (SELECT COUNT(DISTINCT TAR_CODI) FROM IC_ARBOL WHERE EMP_CODI = 12 AND TAR_CODI IN (1, 2, 4)) = 3"
     " AND NOT EXISTS (SELECT 1 FROM IC_ARBOL WHERE EMP_CODI = 669)"},
    // The ignored COD_EMSE names another company's real tree, so following it shows wrong nodes.
    {"AnotherCompanyHasACodEmseToIgnore",
     "SELECT EXISTS (SELECT 1 FROM GN_EMPRE e WHERE e.COD_EMPR <> 669 AND e.COD_EMSE <> e.COD_EMPR"
     " AND EXISTS (SELECT 1 FROM IC_ARBOL a WHERE a.EMP_CODI = e.COD_EMSE))"},
    {"EveryAccountingCompanyHasAllThreeKinds",
     "SELECT NOT EXISTS (SELECT 1 FROM GN_EMPRE e WHERE (SELECT COUNT(DISTINCT TAR_CODI) FROM IC_ARBOL a"
     " WHERE a.EMP_CODI = " ACCOUNTING_OF_E " AND a.TAR_CODI IN (1, 2, 4)) <> 3)"},
    {"ThreeCompaniesWithNameTaxNumberInitialsAndLogo",
     "SELECT COUNT(*) >= 3 AND COUNT(*) = SUM(CASE WHEN NOM_EMPR <> '' AND NIT_EMPR <> '' AND INI_EMPR <> ''"
     " AND length(BMP_REPO) > 0 THEN 1 ELSE 0 END) FROM GN_EMPRE"},
    // The branch lookup hides code "0" only where EXC_SUSE is "S": both sides need one.
    {"BranchZeroUnderHidingAndShowingParameters",
     "SELECT (SELECT COUNT(DISTINCT p.EXC_SUSE) FROM NM_PARIC p JOIN GN_EMPRE e ON e.COD_EMPR = p.COD_EMPR"
     " JOIN IC_ARBOL a ON a.EMP_CODI = " ACCOUNTING_OF_E " AND a.TAR_CODI = 2 AND a.ARB_CODI = '0'"
     " WHERE p.EXC_SUSE IN ('S', 'N')) = 2"},
    {"CostCentreChosenPerRowAndTakenFromContract",
     "SELECT (SELECT COUNT(DISTINCT DIS_CCOS) FROM NM_PARIC WHERE DIS_CCOS IN ('S', 'N')) = 2"},
    // Under DIS_CCOS "S" a row keeps the user's cost centre, so one differs from its contract's.
    {"RowWithItsOwnCostCentreWhereChosenPerRow",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM d JOIN NM_PARIC p ON p.COD_EMPR = d.COD_EMPR"
     " JOIN NM_CONTR c ON c.cod_empr = d.COD_EMPR AND c.cod_empl = d.COD_EMPL AND c.nro_cont = d.NRO_CONT"
     " WHERE p.DIS_CCOS = 'S' AND d.TIP_TERC = 'E' AND d.COD_CCOS <> c.COD_CCOS)"},
    {"EmployeeWithAnInactiveContractOnly",
     "SELECT EXISTS (SELECT 1 FROM BI_EMPLE e WHERE EXISTS (SELECT 1 FROM NM_CONTR c WHERE c.cod_empr = e.cod_empr"
     " AND c.cod_empl = e.cod_empl AND c.ind_acti = 'I') AND NOT EXISTS (SELECT 1 FROM NM_CONTR c"
     " WHERE c.cod_empr = e.cod_empr AND c.cod_empl = e.cod_empl AND c.ind_acti = 'A'))"},
    {"EmployeeWithTwoActiveContracts",
     "SELECT EXISTS (SELECT 1 FROM NM_CONTR WHERE ind_acti = 'A' GROUP BY cod_empr, cod_empl HAVING COUNT(*) >= 2)"},
    {"EmployeeWithOneActiveContract",
     "SELECT EXISTS (SELECT 1 FROM NM_CONTR GROUP BY cod_empr, cod_empl"
     " HAVING COUNT(*) = 1 AND MIN(ind_acti) = 'A')"},
    // Shown in full it proves identifications are written as plain digits, not 1.0e+11.
    {"TwelveDigitIdentificationWithRows",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM WHERE COD_EMPL >= 100000000000 AND COD_EMPL < 1000000000000)"},
    {"ThirdPartyCodeThatIsAlsoAnEmployeeWithActiveContract",
     "SELECT EXISTS (SELECT 1 FROM GN_TERCE t JOIN NM_CONTR c ON c.cod_empr = t.cod_empr"
     " AND c.cod_empl = t.cod_terc AND c.ind_acti = 'A')"},
    {"CompleteContractOverTwoRows",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC = 'E' GROUP BY COD_EMPR, COD_EMPL, NRO_CONT"
     " HAVING COUNT(*) >= 2 AND abs(SUM(DIS_PORC) - 100) < 0.0005)"},
    {"IncompleteContractAt60",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC = 'E' GROUP BY COD_EMPR, COD_EMPL, NRO_CONT"
     " HAVING SUM(DIS_PORC) = 60)"},
    {"CompleteAndIncompleteThirdParties",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC = 'T' GROUP BY COD_EMPR, COD_EMPL HAVING SUM(DIS_PORC) < 100)"
     " AND EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC = 'T' GROUP BY COD_EMPR, COD_EMPL HAVING SUM(DIS_PORC) = 100)"},
    // NRO_CONT is CHAR: a single blank and no text at all compare equal, as the server reads it.
    {"ThirdPartyRowsHaveABlankContract",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC = 'T')"
     " AND NOT EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC = 'T' AND (NRO_CONT IS NULL OR NRO_CONT <> ' '))"},
    {"ThirdPartyWithNamesLongerThan25OnARow",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM d JOIN GN_TERCE t ON t.cod_empr = d.COD_EMPR AND t.cod_terc = d.COD_EMPL"
     " WHERE d.TIP_TERC = 'T' AND length(t.nom_terc) > 25 AND length(t.ape_terc) > 25)"},
    {"TreeNameLongerThan40OnARow",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM d JOIN GN_EMPRE e ON e.COD_EMPR = d.COD_EMPR JOIN IC_ARBOL a"
     " ON a.EMP_CODI = " ACCOUNTING_OF_E " AND a.TAR_CODI = 4 AND a.ARB_CONT = d.ARB_PROY AND a.ARB_CODI = d.ARB_CPRO"
     " WHERE length(a.ARB_NOMB) > 40)"},
    {"RowOnTheHiddenBranchZero",
     "SELECT EXISTS (SELECT 1 FROM NM_DIZEM WHERE ARB_CSUC = '0')"},
    {"RowsInAMarkedAndInAnUnmarkedPeriod",
     "SELECT (SELECT COUNT(DISTINCT p.IND_ACTU = 'S') FROM NM_DIZEM d JOIN NM_ACDIS p ON p.cod_empr = d.COD_EMPR"
     " AND p.fec_desd = d.FEC_INIC AND p.fec_hast = d.FEC_FINA) = 2"},
    {"EveryCompanyHasDistributionRows",
     "SELECT (SELECT COUNT(DISTINCT COD_EMPR) FROM NM_DIZEM) = (SELECT COUNT(*) FROM GN_EMPRE)"},
    {"InsertedAndChangedStamps",
     "SELECT (SELECT COUNT(DISTINCT ACT_ESTA) FROM NM_DIZEM WHERE ACT_ESTA IN ('A', 'M')) = 2"},
    {"DemoUserWithNameAndTypeAllowedEveryCompany",
     "SELECT EXISTS (SELECT 1 FROM GN_USUAR WHERE COD_USUA = 'DEMO' AND NOM_USUA <> '' AND TIP_USUA <> '')"
     " AND NOT EXISTS (SELECT 1 FROM GN_EMPRE e WHERE NOT EXISTS (SELECT 1 FROM GN_UEMPR u"
     " WHERE u.COD_USUA = 'DEMO' AND u.COD_EMPR = e.COD_EMPR))"},
    {"SecondUserAllowedSomeCompaniesOnly",
     "SELECT EXISTS (SELECT 1 FROM GN_USUAR u WHERE u.COD_USUA <> 'DEMO' AND (SELECT COUNT(*) FROM GN_UEMPR g"
     " WHERE g.COD_USUA = u.COD_USUA) BETWEEN 1 AND (SELECT COUNT(*) - 1 FROM GN_EMPRE))"},
    {"ProgramsOfTheFourLabelsAndTheScreenHavePaths",
     "SELECT COUNT(*) = 5 FROM GN_PROGR WHERE COD_PROG IN ('QGnTerce', 'QGnCCost', 'QBiEmple', 'QNmContr', 'QNmDiZem')"
     " AND PAT_PROG <> ''"},
};

// Pairs every rule with every engine, so a new entry in the array is tested on all of them without
// further code.
INSTANTIATE_TEST_SUITE_P(Demo, DemoRules,
                         ::testing::Combine(::testing::ValuesIn(enginetest::kEngines), ::testing::ValuesIn(kRuleCases)),
                         [](const auto &info) { return enginetest::engineCaseName(info); });

// ---------------------------------------------------------------------------------------------
// The share that another program, or a psql session, may store: a number from 0 to 100.001.

struct ShareValueCase {
    const char *name;
    const char *value; // SQL text of the value; "?1" binds `bound`
    // Read only when `value` is "?1"; the 0 in the other entries is never sent to the database.
    double bound;
    bool accepted;
    // Has a default so that the INSERT cases can leave it out.
    bool edit = false; // an UPDATE of a stored row instead of an INSERT
};

void PrintTo(const ShareValueCase &c, std::ostream *out)
{
    *out << c.name;
}

class ShareConstraint : public ::testing::TestWithParam<std::tuple<enginetest::Engine, ShareValueCase>> {};

TEST_P(ShareConstraint, HoldsForEveryWriter)
{
    const auto &[engine, c] = GetParam();
    SKIP_WITHOUT_ENGINE(engine);
    // A case that inserts leaves its row behind, and the count at the end allows at most one. Each
    // case therefore needs demo data into which no other case has written.
    enginetest::EngineDatabase database(engine, enginetest::EngineDatabase::Contents::DemoData, demotest::kPassword);
    const QString value = QString::fromLatin1(c.value);
    // A literal goes into the statement as text and binds nothing; "?1" goes in as the placeholder
    // itself and takes `bound`. Values such as NaN and infinity have to travel this way, because
    // SQL has no common number literal for them.
    const std::vector<QVariant> bound = value == QLatin1String("?1") ? std::vector<QVariant>{c.bound}
                                                                      : std::vector<QVariant>{};
    // The %1 is replaced by the value: "40.5" gives "... 9001, 40.5)" and "?1" gives "... 9001,
    // ?1)". The UPDATE counts on row 1 of company 5 being in the demo data, since an UPDATE that
    // matches no row breaks no constraint and throws nothing. The running number 9001 marks the
    // inserted row for the count below.
    const QString sql = c.edit ? QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = %1 WHERE COD_EMPR = 5 AND RMT_DISE = 1")
                               : QStringLiteral("INSERT INTO NM_DIZEM (COD_EMPR, COD_EMPL, NRO_CONT, RMT_DISE, DIS_PORC)"
                                                " VALUES (5, 4242, 'X', 9001, %1)");
    // Queries again at each call, so the value after the attempt comes from the database and not
    // from an earlier result.
    const auto shareOfRowOne = [&] {
        return database.query(QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = 1")).rows.at(0).at(0);
    };
    const QVariant before = shareOfRowOne();

    if (c.accepted) {
        EXPECT_NO_THROW(database.execute(sql.arg(value), bound));
    } else {
        EXPECT_THROW(database.execute(sql.arg(value), bound), core::Error);
        // An error alone does not prove that nothing was written, so the stored share is compared
        // with its value before the attempt. This matters for the edits, which aim at this very
        // row.
        EXPECT_EQ(shareOfRowOne(), before);
    }
    // Only an accepted INSERT adds a row numbered 9001. "Zero" expects 1, "Negative" expects 0,
    // and an edit expects 0 whatever its outcome.
    EXPECT_EQ(database.query(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE RMT_DISE = 9001")).rows.at(0).at(0).toInt(),
              c.accepted && !c.edit ? 1 : 0);
}

// The refused entries reach the rule by different ways. A CHECK whose result is null counts as met
// in SQL, so a plain range test would let NULL through, and with it the NaN that SQLite turns into
// null; null must be excluded separately. Text that is no number, such as 'doce', cannot be
// converted by PostgreSQL, while SQLite keeps it as text, which sorts above every number. The
// values 100.001 and 100.0011 stand on either side of the upper limit, which itself is allowed.
const ShareValueCase kShareValues[] = {
    {"Zero", "0", 0, true},
    {"AShare", "40.5", 0, true},
    {"NumberWrittenAsText", "'40.5'", 0, true},
    // The sum rule lets a total reach the ceiling, so one row may hold it all.
    {"TheCeiling", "100.001", 0, true},
    {"JustAboveTheCeiling", "100.0011", 0, false},
    {"FarAboveTheCeiling", "1e300", 0, false},
    {"Negative", "-50", 0, false},
    // PostgreSQL reads it as NaN, which sorts above every number; SQLite keeps it as text.
    {"NaNWrittenAsText", "'NaN'", 0, false},
    // Bound as a double: PostgreSQL's NaN; SQLite makes it null.
    {"NaNBound", "?1", std::numeric_limits<double>::quiet_NaN(), false},
    {"InfinityBound", "?1", std::numeric_limits<double>::infinity(), false},
    {"MinusInfinityBound", "?1", -std::numeric_limits<double>::infinity(), false},
    {"Null", "NULL", 0, false},
    {"TextThatIsNoNumber", "'doce'", 0, false},
    {"AnEditToNaN", "?1", std::numeric_limits<double>::quiet_NaN(), false, true},
    {"AnEditToANegativeShare", "-1", 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Demo, ShareConstraint,
                         ::testing::Combine(::testing::ValuesIn(enginetest::kEngines), ::testing::ValuesIn(kShareValues)),
                         [](const auto &info) { return enginetest::engineCaseName(info); });

// ---------------------------------------------------------------------------------------------
// What every database of the demo library must satisfy, demo and generated alike.

enum class Set { Demo, Generated };

struct ValidityCase {
    const char *name;
    // Yields 1 when the rule holds. Unlike the rule cases above, these queries run on SQLite files
    // only and may use SQLite's own typeof() and GLOB.
    const char *sql;
};

class ValidData : public ::testing::TestWithParam<std::tuple<Set, ValidityCase>> {};

TEST_P(ValidData, Holds)
{
    const auto &[set, check] = GetParam();
    // Both files are judged by the same queries, so a rule added here binds the generator of large
    // data as much as the handwritten demo rows.
    const SqliteFile file(set == Set::Demo ? demotest::demoDatabase() : demotest::generatedDatabase());
    // Nearly all the queries ask that no offending row exists, which an empty table also
    // satisfies. That the demo data has the rows it needs is checked by the rule cases, not here.
    EXPECT_EQ(file.scalar(QString::fromUtf8(check.sql)).toInt(), 1) << check.sql;
}

// Builds the text of an EXISTS test by joining string literals, so its arguments must be literals
// too. The query around it must name the NM_DIZEM row `d` and its GN_EMPRE row `e`. With "2",
// "ARB_SUCU", "ARB_CSUC" it looks for a node where TAR_CODI = 2, ARB_CONT = d.ARB_SUCU and
// ARB_CODI = d.ARB_CSUC.
#define NODE_EXISTS(KIND, CONSECUTIVE, CODE)                                                                  \
    "EXISTS (SELECT 1 FROM IC_ARBOL a WHERE a.EMP_CODI = " ACCOUNTING_OF_E " AND a.TAR_CODI = " KIND           \
    " AND a.ARB_CONT = d." CONSECUTIVE " AND a.ARB_CODI = d." CODE ")"

// A comparison with null is never true, so the TIP_TERC case tests IS NULL beside NOT IN. Shares
// are summed per contract for employees; for third parties the CASE gives null, and GROUP BY puts
// nulls together, so their rows are summed per code. The running numbers need all three
// conditions: 1, 2, 4 has a maximum of 4 for 3 rows, while 1, 3, 3 has maximum and count equal and
// is caught only by its 2 distinct values.
const ValidityCase kValidityCases[] = {
    {"RowsBelongToCompaniesWithACompanyRow",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d WHERE NOT EXISTS (SELECT 1 FROM GN_EMPRE e"
     " WHERE e.COD_EMPR = d.COD_EMPR))"},
    {"TreePairsExistInTheAccountingCompanysTree",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d JOIN GN_EMPRE e ON e.COD_EMPR = d.COD_EMPR WHERE NOT ("
     NODE_EXISTS("2", "ARB_SUCU", "ARB_CSUC") " AND " NODE_EXISTS("4", "ARB_PROY", "ARB_CPRO") " AND "
     NODE_EXISTS("1", "ARB_AREA", "ARB_CARE") "))"},
    {"EmployeeRowsNameAContractOfAnEmployee",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d WHERE d.TIP_TERC = 'E' AND NOT EXISTS (SELECT 1 FROM NM_CONTR c"
     " JOIN BI_EMPLE b ON b.cod_empr = c.cod_empr AND b.cod_empl = c.cod_empl WHERE c.cod_empr = d.COD_EMPR"
     " AND c.cod_empl = d.COD_EMPL AND c.nro_cont = d.NRO_CONT))"},
    {"ThirdPartyRowsNameAThirdParty",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d WHERE d.TIP_TERC = 'T' AND NOT EXISTS (SELECT 1 FROM GN_TERCE t"
     " WHERE t.cod_empr = d.COD_EMPR AND t.cod_terc = d.COD_EMPL))"},
    {"RowTypeIsEmployeeOrThirdParty",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM WHERE TIP_TERC IS NULL OR TIP_TERC NOT IN ('E', 'T'))"},
    // The save refuses a total above 100.001; a share of zero or less is no share.
    {"SharesPositiveAndAtMost100PerContract",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM GROUP BY COD_EMPR, COD_EMPL,"
     " CASE WHEN TIP_TERC = 'E' THEN NRO_CONT END HAVING SUM(DIS_PORC) > 100.001 OR MIN(DIS_PORC) <= 0)"},
    {"RunningNumbersOneToNPerCompany",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM GROUP BY COD_EMPR HAVING MIN(RMT_DISE) <> 1"
     " OR MAX(RMT_DISE) <> COUNT(*) OR COUNT(DISTINCT RMT_DISE) <> COUNT(*))"},
    {"CostCentresExistInTheirCompany",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d WHERE NOT EXISTS (SELECT 1 FROM GN_CCOST c"
     " WHERE c.cod_empr = d.COD_EMPR AND c.cod_ccos = d.COD_CCOS))"
     " AND NOT EXISTS (SELECT 1 FROM NM_CONTR n WHERE NOT EXISTS (SELECT 1 FROM GN_CCOST c"
     " WHERE c.cod_empr = n.cod_empr AND c.cod_ccos = n.COD_CCOS))"},
    // What the save itself would have written under DIS_CCOS "N".
    {"ContractCostCentreWhereTakenFromContract",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d JOIN NM_PARIC p ON p.COD_EMPR = d.COD_EMPR"
     " JOIN NM_CONTR c ON c.cod_empr = d.COD_EMPR AND c.cod_empl = d.COD_EMPL AND c.nro_cont = d.NRO_CONT"
     " WHERE p.DIS_CCOS = 'N' AND d.TIP_TERC = 'E' AND d.COD_CCOS <> c.COD_CCOS)"},
    {"AuditStampsFilled",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM WHERE ACT_USUA IS NULL OR ACT_USUA = '' OR ACT_HORA IS NULL"
     " OR ACT_ESTA NOT IN ('A', 'M'))"},
    // The server reads and compares moments in this one text form.
    {"MomentsInTheServersTextForm",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM WHERE typeof(ACT_HORA) <> 'text'"
     " OR ACT_HORA NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"
     " OR (FEC_INIC IS NOT NULL AND FEC_INIC NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00'))"
     " AND NOT EXISTS (SELECT 1 FROM NM_ACDIS WHERE fec_hast NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00')"},
    {"PeriodsOfRowsExistForTheirCompany",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d WHERE d.FEC_INIC IS NOT NULL AND NOT EXISTS (SELECT 1 FROM NM_ACDIS p"
     " WHERE p.cod_empr = d.COD_EMPR AND p.fec_desd = d.FEC_INIC AND p.fec_hast = d.FEC_FINA))"},
    {"FixedFlagIsYesOrNo",
     "SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM WHERE DIS_FIJA NOT IN ('S', 'N'))"},
};

INSTANTIATE_TEST_SUITE_P(Sets, ValidData,
                         ::testing::Combine(::testing::Values(Set::Demo, Set::Generated),
                                            ::testing::ValuesIn(kValidityCases)),
                         [](const auto &info) {
                             // Each check runs once per file and GoogleTest requires unique names
                             // within an instantiation, so the set goes in front:
                             // "Demo_FixedFlagIsYesOrNo" and "Generated_FixedFlagIsYesOrNo".
                             return std::string(std::get<0>(info.param) == Set::Demo ? "Demo_" : "Generated_")
                                    + std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------------------------

TEST(DemoCompanies, LogosArePicturesThatLoad)
{
    const SqliteFile file(demotest::demoDatabase());
    for (const auto &row : file.rows(QStringLiteral("SELECT COD_EMPR, BMP_REPO FROM GN_EMPRE"))) {
        // Adds the company code to a failure, which would otherwise not say whose logo is wrong.
        SCOPED_TRACE(row[0].toInt());
        QImage logo;
        // The format is named, so a picture of another kind fails even if Qt could read it, and so
        // does an empty cell. The size below means nothing for a picture that did not load, hence
        // the ASSERT.
        ASSERT_TRUE(logo.loadFromData(row[1].toByteArray(), "PNG"));
        EXPECT_GT(logo.width(), logo.height()); // the report's frame is 40 x 25 mm
    }
}

TEST(DemoPassword, HashVerifiesAndTheFileHoldsNoPassword)
{
    const SqliteFile file(demotest::demoDatabase());
    const QString hash = file.scalar(QStringLiteral("SELECT PAS_HASH FROM GN_USUAR WHERE COD_USUA = 'DEMO'")).toString();
    EXPECT_TRUE(server::verifyPassword(demotest::kPassword, hash));
    // The same password with one more letter must fail; without this a verifier that accepts
    // everything would pass the test.
    EXPECT_FALSE(server::verifyPassword(demotest::kPassword + u'x', hash));

    // Reads the file as plain bytes instead of through SQL, so the search covers every table,
    // index and page and not just the column meant for the hash.
    QFile raw(demotest::demoDatabase());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.contains(demotest::kPassword.toUtf8()));
    // SQLite can store text as UTF-8 or UTF-16, so the password is looked for in both forms.
    // size() counts 16-bit units, and each takes two bytes: ten units make a 20-byte pattern in
    // the machine's byte order.
    const QByteArray utf16(reinterpret_cast<const char *>(demotest::kPassword.utf16()), demotest::kPassword.size() * 2);
    EXPECT_FALSE(bytes.contains(utf16));
}

TEST(DemoCreation, RefusesAnEmptyPasswordBeforeWritingAnything)
{
    const QString path = demotest::folder().filePath(QStringLiteral("no-password.db"));
    {
        // The inner block ends the sink's life before the file is opened again for checking.
        demo::SqliteSink sink(path);
        EXPECT_THROW(demo::createDemoDatabase(sink, QString()), core::Error);
        // Both creators get the same sink, so one look at the file afterwards covers them
        // together: a table written by either would show.
        EXPECT_THROW(demo::createGeneratedDatabase(sink, QString(), 1, 1), core::Error);
    }
    const SqliteFile file(path);
    // sqlite_master lists every table and index, so 0 means that no schema was written. The file
    // itself may exist.
    EXPECT_EQ(file.count(QStringLiteral("sqlite_master")), 0);
}

// Forwards to a real sink and fails at the n-th batch of rows (0: never), counting batches.
class FailingSink final : public demo::Sink {
public:
    // Keeps a reference and does not own the target, so the real sink must be created first and
    // outlive this one.
    FailingSink(demo::Sink &target, int failAt) : m_target(target), m_failAt(failAt) {}
    demo::Dialect dialect() const override { return m_target.dialect(); }
    void execute(const QString &sql) override { m_target.execute(sql); }
    void insertRows(const QString &table, const QStringList &columns, const std::vector<db::Row> &rows) override
    {
        // The counter is raised before the comparison, so batches are numbered from 1 and a failAt
        // of 0 never matches. With failAt 3 the first two batches reach the target and the third
        // throws before anything of it is passed on.
        if (++m_batches == m_failAt)
            throw core::Error(QStringLiteral("injected failure"));
        m_target.insertRows(table, columns, rows);
    }
    void begin() override { m_target.begin(); }
    void commit() override { m_target.commit(); }
    // Has to reach the real sink, because that is where the transaction is open; swallowed here,
    // the rows of the earlier batches would not be taken back by this call.
    void rollback() noexcept override { m_target.rollback(); }
    int batches() const { return m_batches; }

private:
    demo::Sink &m_target;
    int m_failAt;
    int m_batches = 0;
};

// Whichever batch fails, the one transaction takes back the schema and every row before it.
TEST(DemoCreation, AFailureAtAnyBatchLeavesAnEmptyDatabase)
{
    int batches = 0;
    {
        demo::SqliteSink sink(demotest::folder().filePath(QStringLiteral("counted.db")));
        // The first run fails nowhere and only counts, so the loop below follows the number of
        // batches by itself when the demo data grows.
        FailingSink counting(sink, 0);
        demo::createDemoDatabase(counting, demotest::kPassword, testsupport::kPasswordIterations);
        batches = counting.batches();
    }
    // Guards against a hollow pass: with no batches counted the loop would not run once and the
    // test would still succeed.
    ASSERT_GT(batches, 5);
    for (int failAt = 1; failAt <= batches; ++failAt) {
        SCOPED_TRACE(failAt);
        // A file of its own for each round, so nothing left by an earlier failure can affect the
        // result of the next.
        const QString path = demotest::folder().filePath(QStringLiteral("fail-%1.db").arg(failAt));
        {
            demo::SqliteSink sink(path);
            FailingSink failing(sink, failAt);
            EXPECT_THROW(demo::createDemoDatabase(failing, demotest::kPassword, testsupport::kPasswordIterations),
                         core::Error);
            // Closed before the check, so that SqliteFile reads what ended up on disk and not a
            // database still held by the writer.
            sink.close();
        }
        const SqliteFile file(path);
        // Counting schema entries is enough to cover the rows as well: without a table there is
        // nowhere for them to remain.
        EXPECT_EQ(file.count(QStringLiteral("sqlite_master")), 0);
    }
}
