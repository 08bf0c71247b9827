// Generated data sets: the counts asked for, valid shares however the rows fall on the
// contracts, the same rows for the same counts, and the counts refused.
#include "DemoFiles.h"
#include "SqliteFile.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

using demotest::SqliteFile;

namespace {

// One set to generate. The name is both the test's suffix and the file's name, so it must be
// unique within the program's shared folder.
struct Counts {
    const char *name;
    int employees;
    int rows;
};

void PrintTo(const Counts &c, std::ostream *out)
{
    *out << c.name;
}

// Writes one set into the folder that lives as long as the program and returns its path. The sink
// is closed first, so the caller opens a finished file. A name may be used only once, and demo and
// generated are taken by the databases of DemoFiles.h.
QString generate(const QString &name, int employees, int rows)
{
    const QString path = demotest::folder().filePath(name + QStringLiteral(".db"));
    demo::SqliteSink sink(path);
    demo::createGeneratedDatabase(sink, demotest::kPassword, employees, rows, testsupport::kPasswordIterations);
    sink.close();
    return path;
}

} // namespace

class GeneratedCounts : public ::testing::TestWithParam<Counts> {};

TEST_P(GeneratedCounts, HoldsExactlyWhatWasAskedWithValidShares)
{
    const Counts counts = GetParam();
    const SqliteFile file(generate(QString::fromLatin1(counts.name), counts.employees, counts.rows));
    EXPECT_EQ(file.count(QStringLiteral("BI_EMPLE")), counts.employees);
    // One contract for each employee, so both tables have the same count.
    EXPECT_EQ(file.count(QStringLiteral("NM_CONTR")), counts.employees);
    EXPECT_EQ(file.count(QStringLiteral("NM_DIZEM")), counts.rows);
    EXPECT_EQ(file.count(QStringLiteral("GN_TERCE")), 0);
    // The base data comes along whatever the counts.
    EXPECT_EQ(file.count(QStringLiteral("GN_EMPRE")), 3);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM GN_USUAR WHERE COD_USUA = 'DEMO'")).toInt(), 1);
    // Counts the companies other than the generated one, which also gives 0 when there are no
    // employees at all.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(DISTINCT cod_empr) FROM BI_EMPLE WHERE cod_empr <> %1")
                              .arg(demo::kGeneratedCompany))
                  .toInt(),
              0);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_CONTR WHERE ind_acti = 'A'")).toLongLong(),
              counts.employees);
    // Without rows MIN and MAX are NULL, and the next comparison would give NULL, read as 0, where
    // 1 is expected.
    if (counts.rows == 0)
        return;
    // The numbers must run from 1 to the row count without gaps or repeats: for 50 rows, 50
    // distinct values with 1 the lowest and 50 the highest.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(DISTINCT RMT_DISE) = COUNT(*) AND MIN(RMT_DISE) = 1"
                                         " AND MAX(RMT_DISE) = COUNT(*) FROM NM_DIZEM"))
                  .toInt(),
              1);
    // No contract may exceed 100 percent, apart from 0.001 for the rounding of the sum, and no
    // share may be zero or negative. With 12000 rows on one contract an equal share is about
    // 0.0083: rounded to 0.01 the sum would be 120, and cut to 0.00 the share would vanish.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM GROUP BY COD_EMPL, NRO_CONT"
                                         " HAVING SUM(DIS_PORC) > 100.001 OR MIN(DIS_PORC) <= 0)"))
                  .toInt(),
              1);
    // Looks for a row whose company, employee and contract number match no active contract; there
    // must be none.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM NM_DIZEM d WHERE NOT EXISTS (SELECT 1"
                                         " FROM NM_CONTR c WHERE c.cod_empr = d.COD_EMPR AND c.cod_empl = d.COD_EMPL"
                                         " AND c.nro_cont = d.NRO_CONT AND c.ind_acti = 'A'))"))
                  .toInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, GeneratedCounts,
    ::testing::Values(Counts{"BaseDataOnly", 0, 0},           // companies, trees, users and programs alone
                      Counts{"EmployeesWithoutRows", 25, 0},  // contracts but no distribution yet
                      Counts{"FewerRowsThanEmployees", 30, 7},  // one row each for the first seven
                      Counts{"SeveralRowsPerContract", 6, 50},  // 8 or 9 rows a contract, shares of 11.11 and so on
                      // 12000 rows of one contract: a hundredth of a percent is too coarse for each share.
                      Counts{"MoreRowsThanHundredthsOfAPercent", 1, 12000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GeneratedSet, SameCountsGiveTheSameRows)
{
    // In SQLite a NULL makes the whole concatenation NULL, and group_concat skips such a line. The
    // ifnull keeps rows without FEC_INIC in the comparison, and ordering by RMT_DISE lines both
    // files up.
    const QString all = QStringLiteral("SELECT group_concat(line, '|') FROM (SELECT ACT_USUA || ACT_HORA || ACT_ESTA"
                                       " || COD_EMPR || COD_EMPL || NRO_CONT || ARB_SUCU || ARB_CSUC || ARB_PROY"
                                       " || ARB_CPRO || ARB_AREA || ARB_CARE || DIS_PORC || TIP_TERC || COD_CCOS"
                                       " || RMT_DISE || DIS_FIJA || ifnull(FEC_INIC, '-') AS line FROM NM_DIZEM"
                                       " ORDER BY RMT_DISE)");
    const QString employees = QStringLiteral("SELECT group_concat(cod_empl || nom_empl || ape_empl || cod_inte, '|')"
                                             " FROM (SELECT * FROM BI_EMPLE ORDER BY cod_empl)");
    const SqliteFile first(generate(QStringLiteral("same-1"), 12, 40));
    const SqliteFile second(generate(QStringLiteral("same-2"), 12, 40));
    // ACT_HORA is part of each line, so a time taken from the clock could make the two sets
    // differ.
    EXPECT_EQ(first.scalar(all), second.scalar(all));
    EXPECT_EQ(first.scalar(employees), second.scalar(employees));
    // Some contracts are complete and some are not, so the set shows both cases on the screen.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT COUNT(DISTINCT total < 100) FROM (SELECT SUM(DIS_PORC) AS total"
                                          " FROM NM_DIZEM GROUP BY COD_EMPL)"))
                  .toInt(),
              2);
}

struct RefusedCounts {
    const char *name;
    int employees;
    int rows;
};

void PrintTo(const RefusedCounts &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedGeneration : public ::testing::TestWithParam<RefusedCounts> {};

TEST_P(RefusedGeneration, RaisesAndWritesNothing)
{
    const QString path = demotest::folder().filePath(QStringLiteral("refused-%1.db").arg(QLatin1String(GetParam().name)));
    {
        // No close() here, as no data set was completed; the block destroys the sink before the
        // file is read.
        demo::SqliteSink sink(path);
        EXPECT_THROW(demo::createGeneratedDatabase(sink, demotest::kPassword, GetParam().employees, GetParam().rows),
                     core::Error);
    }
    const SqliteFile file(path);
    // SQLite lists its tables and indexes in sqlite_master, so 0 means that not even an empty
    // table remains.
    EXPECT_EQ(file.count(QStringLiteral("sqlite_master")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RefusedGeneration,
    ::testing::Values(RefusedCounts{"RowsWithoutEmployees", 0, 1},  // a row needs a contract to belong to
                      RefusedCounts{"NegativeEmployees", -1, 0}, RefusedCounts{"NegativeRows", 5, -3},
                      // internal codes have six digits
                      RefusedCounts{"MoreEmployeesThanInternalCodes", demo::kMaxGeneratedEmployees + 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });
