// The cells a client's SELECT gets of one stored column, at the edges of each type: the
// extremes of the numbers, the doubles without a plain value, moments before 1970, before the
// common era and on the days the clock changes, empty text beside null, bytes with zero
// bytes, padded fixed text. PostgreSQL sends these in binary; the same column read once more
// in text (a numeric beside it keeps the whole result in text) gives cell for cell the same.
#include "tests/server/ServerFixture.h"

#include <QDateTime>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace servertest {
namespace {

using db::FieldType;

// A moment of the local wall clock, as the server hands them out.
QVariant wallClock(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

struct CellCase {
    const char *name;
    const char *declared;
    // The stored rows as "(row, value), ...".
    const char *postgresRows;
    const char *sqliteRows; // none in the table of PostgreSQL's own values
    FieldType type;
    std::vector<QVariant> cells;
    const char *declaredOnPostgres = nullptr;
    // The desktop's time zone, where it matters, and the cells then, made once it is set.
    const char *zone = nullptr;
    std::vector<QVariant> (*cellsInZone)() = nullptr;
};

void PrintTo(const CellCase &c, std::ostream *out) { *out << c.name; }

// The same value: of one type, doubles bit for bit (a zero's sign, the one NaN), moments
// with the same wall clock and offset. An expected moment in UTC stands for a wall clock
// that has no one offset (the hour the clock skips or passes twice): its date and time only.
::testing::AssertionResult sameCell(const QVariant &got, const QVariant &expected)
{
    const auto failure = [&] {
        std::ostringstream text;
        PrintTo(got, &text);
        text << " instead of ";
        PrintTo(expected, &text);
        return ::testing::AssertionFailure() << text.str();
    };
    if (got.typeId() != expected.typeId())
        return failure();
    if (got.typeId() == QMetaType::Double)
        return std::bit_cast<quint64>(got.toDouble()) == std::bit_cast<quint64>(expected.toDouble())
                   ? ::testing::AssertionSuccess()
                   : failure();
    if (got.typeId() == QMetaType::QDateTime) {
        const QDateTime a = got.toDateTime(), b = expected.toDateTime();
        const bool sameOffset = b.timeSpec() == Qt::UTC || a.offsetFromUtc() == b.offsetFromUtc();
        return a.date() == b.date() && a.time() == b.time() && sameOffset
                   ? ::testing::AssertionSuccess()
                   : failure() << " (" << a.toString(Qt::ISODateWithMs).toStdString() << " instead of "
                               << b.toString(Qt::ISODateWithMs).toStdString() << ")";
    }
    return got == expected ? ::testing::AssertionSuccess() : failure();
}

// The fixture of both tables: the column's rows stored in a table of their own.
class StoredCells : public ServerCaseTest<CellCase> {
protected:
    void SetUp() override
    {
        // Before anything reads the local clock: the process reads its zone when asked.
        if (testCase().zone) {
            qputenv("TZ", testCase().zone);
            tzset();
        }
        ServerFixture::SetUp();
        if (IsSkipped())
            return;
        const char *declared =
            onPostgres() && testCase().declaredOnPostgres ? testCase().declaredOnPostgres : testCase().declared;
        // The database's own connection sees the server's schema first; clients read the public one.
        database->execute(QStringLiteral("CREATE TABLE %1CELDAS (R INTEGER, V %2)")
                              .arg(onPostgres() ? QStringLiteral("public.") : QString(), QLatin1String(declared)));
        if (onPostgres())
            database->execute(QStringLiteral("GRANT SELECT ON CELDAS TO %1").arg(QLatin1String(server::kPostgresReadingRole)));
        database->execute(QStringLiteral("INSERT INTO CELDAS (R, V) VALUES %1")
                              .arg(QString::fromUtf8(onPostgres() ? testCase().postgresRows : testCase().sqliteRows)));
    }

    void TearDown() override
    {
        if (testCase().zone) {
            qunsetenv("TZ");
            tzset();
        }
    }

    std::vector<QVariant> expectedCells() const
    {
        return testCase().cellsInZone ? testCase().cellsInZone() : testCase().cells;
    }

    db::RowSet read(const char *sql) { return server->open(QStringLiteral("DtsPTemporal"), QString::fromLatin1(sql), {}).toRowSet(); }
};

TEST_P(StoredCells, ComeBackAsStored)
{
    const db::RowSet result = read("SELECT V FROM CELDAS ORDER BY R");

    ASSERT_EQ(result.columns.size(), 1u);
    EXPECT_EQ(result.columns[0].type, testCase().type) << db::fieldTypeName(result.columns[0].type).toStdString();
    const std::vector<QVariant> cells = expectedCells();
    ASSERT_EQ(result.rows.size(), cells.size());
    for (size_t r = 0; r < result.rows.size(); ++r)
        EXPECT_TRUE(sameCell(result.rows[r][0], cells[r])) << "row " << r + 1;
}

// PostgreSQL only: SQLite has one form of results.
class StoredCellsInBothForms : public StoredCells {};

TEST_P(StoredCellsInBothForms, AreTheSameReadInText)
{
    const db::RowSet binary = read("SELECT V FROM CELDAS ORDER BY R");
    const db::RowSet text = read("SELECT V, CAST(0 AS NUMERIC) AS EN_TEXTO FROM CELDAS ORDER BY R");

    ASSERT_EQ(text.columns.size(), 2u);
    EXPECT_EQ(binary.columns[0].type, text.columns[0].type);
    EXPECT_EQ(binary.columns[0].size, text.columns[0].size);
    ASSERT_EQ(binary.rows.size(), text.rows.size());
    for (size_t r = 0; r < binary.rows.size(); ++r)
        EXPECT_TRUE(sameCell(binary.rows[r][0], text.rows[r][0])) << "row " << r + 1;
}

// Around Madrid's clock changes of 2026: the hours either side have their own offsets; the
// skipped and the doubled hour keep their wall clock (which of the offsets the C library
// gives them depends on what it was asked before).
std::vector<QVariant> madridClockChanges()
{
    const auto at = [](QDate date, QTime time, int offset) { return QDateTime(date, time, Qt::OffsetFromUTC, offset); };
    const auto wallClockOnly = [](QDate date, QTime time) { return QDateTime(date, time, Qt::UTC); };
    const QDate spring(2026, 3, 29), autumn(2026, 10, 25);
    return {at(spring, QTime(1, 59, 59), 3600), wallClockOnly(spring, QTime(2, 30)), at(spring, QTime(3, 0), 7200),
            wallClockOnly(autumn, QTime(2, 30)), at(autumn, QTime(3, 0), 3600)};
}

// Either side of Madrid's spring change of 2026, 1024 hours (six weeks) apart, and back: each
// moment keeps the offset of its own hour, however far apart the hours of a result are.
std::vector<QVariant> madridHoursWeeksApart()
{
    const auto at = [](QDate date, QTime time, int offset) { return QDateTime(date, time, Qt::OffsetFromUTC, offset); };
    const QDateTime winter = at(QDate(2026, 3, 1), QTime(0, 0), 3600);
    const QDateTime summer = at(QDate(2026, 4, 12), QTime(16, 0), 7200);
    return {winter, summer, winter};
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Values both engines store.
const CellCase kCells[] = {
    // A bigint beyond 32 bits is a double, as SQLite's integers beyond 32 bits are.
    {"BigintExtremes", "BIGINT", "(1, 9223372036854775807), (2, -9223372036854775808), (3, 0), (4, NULL)",
     "(1, 9223372036854775807), (2, -9223372036854775808), (3, 0), (4, NULL)", FieldType::Float,
     {9223372036854775807.0, -9223372036854775808.0, 0.0, QVariant()}},
    {"IntegerExtremes", "INTEGER", "(1, 2147483647), (2, -2147483648)", "(1, 2147483647), (2, -2147483648)",
     FieldType::Integer, {2147483647, INT32_MIN}},
    {"SmallIntExtremes", "SMALLINT", "(1, 32767), (2, -32768)", "(1, 32767), (2, -32768)", FieldType::SmallInt,
     {32767, -32768}},
    {"DoubleInfinitiesAndExtremes", "DOUBLE PRECISION",
     "(1, 'Infinity'), (2, '-Infinity'), (3, 1.7976931348623157e308), (4, 4.9e-324), (5, 0.1)",
     "(1, 9e999), (2, -9e999), (3, 1.7976931348623157e308), (4, 4.9e-324), (5, 0.1)", FieldType::Float,
     {kInfinity, -kInfinity, 1.7976931348623157e308, 4.9e-324, 0.1}},
    // Microseconds cut to milliseconds, not rounded, before 1970 and before 2000 too.
    {"TimestampsBefore1970And2000", "TIMESTAMP",
     "(1, '1969-12-31 23:59:59.9999'), (2, '1900-01-01 00:00:00'), (3, '1969-07-20 20:17:40.001'), "
     "(4, '1999-12-31 23:59:59.5'), (5, '2000-01-01 00:00:00'), (6, '0001-01-01 00:00:00')",
     "(1, '1969-12-31 23:59:59.9999'), (2, '1900-01-01 00:00:00'), (3, '1969-07-20 20:17:40.001'), "
     "(4, '1999-12-31 23:59:59.5'), (5, '2000-01-01 00:00:00'), (6, '0001-01-01 00:00:00')",
     FieldType::DateTime,
     {wallClock(1969, 12, 31, 23, 59, 59, 999), wallClock(1900, 1, 1, 0, 0, 0), wallClock(1969, 7, 20, 20, 17, 40, 1),
      wallClock(1999, 12, 31, 23, 59, 59, 500), wallClock(2000, 1, 1, 0, 0, 0), wallClock(1, 1, 1, 0, 0, 0)}},
    // In Madrid the clock skips 02:00-03:00 on 29 March 2026 and passes 02:00-03:00 twice on
    // 25 October: a stored wall clock comes back as it was written, even one that never was.
    {"TimestampsAroundTheClockChanges", "TIMESTAMP",
     "(1, '2026-03-29 01:59:59'), (2, '2026-03-29 02:30:00'), (3, '2026-03-29 03:00:00'), "
     "(4, '2026-10-25 02:30:00'), (5, '2026-10-25 03:00:00')",
     "(1, '2026-03-29 01:59:59'), (2, '2026-03-29 02:30:00'), (3, '2026-03-29 03:00:00'), "
     "(4, '2026-10-25 02:30:00'), (5, '2026-10-25 03:00:00')",
     FieldType::DateTime, {}, nullptr, "Europe/Madrid", madridClockChanges},
    {"TimestampsWeeksApartAcrossAClockChange", "TIMESTAMP",
     "(1, '2026-03-01 00:00:00'), (2, '2026-04-12 16:00:00'), (3, '2026-03-01 00:00:00')",
     "(1, '2026-03-01 00:00:00'), (2, '2026-04-12 16:00:00'), (3, '2026-03-01 00:00:00')",
     FieldType::DateTime, {}, nullptr, "Europe/Madrid", madridHoursWeeksApart},
    {"EmptyTextIsNoNull", "VARCHAR(10)", "(1, ''), (2, NULL), (3, 'ñandú')", "(1, ''), (2, NULL), (3, 'ñandú')",
     FieldType::String, {QStringLiteral(""), QVariant(), QStringLiteral(u"ñandú")}},
    // Fixed-length text without its trailing blanks, its leading ones kept.
    {"FixedTextTrimmed", "CHAR(5)", "(1, 'ab'), (2, 'ab   '), (3, ''), (4, ' a'), (5, NULL)",
     "(1, 'ab'), (2, 'ab   '), (3, ''), (4, ' a'), (5, NULL)", FieldType::FixedChar,
     {QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral(""), QStringLiteral(" a"), QVariant()}},
    {"BytesWithZeroBytes", "BLOB", "(1, '\\x00ff00'), (2, '\\x'), (3, NULL)", "(1, X'00FF00'), (2, X''), (3, NULL)",
     FieldType::Blob, {QByteArray("\0\xff\0", 3), QByteArray(""), QVariant()}, "BYTEA"},
};

// Values only PostgreSQL stores, or stores otherwise than SQLite does.
const CellCase kPostgresCells[] = {
    // Within 32 bits the whole column is integers (SQLite goes by the declaration).
    {"BigintWithin32Bits", "BIGINT", "(1, 2147483647), (2, -2147483648), (3, NULL)", nullptr, FieldType::Integer,
     {2147483647, INT32_MIN, QVariant()}},
    {"BooleanAsInteger", "BOOLEAN", "(1, true), (2, false), (3, NULL)", nullptr, FieldType::Integer, {1, 0, QVariant()}},
    // SQLite keeps neither a NaN (it stores null) nor the sign of a zero. A NaN made by
    // arithmetic carries its sign and payload in binary; the text form reads as the one NaN.
    {"DoubleNegativeZeroAndNaN", "DOUBLE PRECISION",
     "(1, '-0'), (2, 'NaN'), (3, CAST('Infinity' AS DOUBLE PRECISION) - CAST('Infinity' AS DOUBLE PRECISION))", nullptr,
     FieldType::Float, {-0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}},
    // A date is its midnight; a moment without end is the text PostgreSQL writes for it.
    {"DatesAndEndlessMoments", "DATE", "(1, '1969-12-31'), (2, '2000-01-01'), (3, 'infinity'), (4, '-infinity')",
     nullptr, FieldType::DateTime,
     {wallClock(1969, 12, 31, 0, 0, 0), wallClock(2000, 1, 1, 0, 0, 0), QStringLiteral("infinity"),
      QStringLiteral("-infinity")}},
    // Years before the common era (Qt counts them negative, 1 BC a leap year) and of five or
    // six digits.
    {"MomentsBeyondFourDigitYears", "TIMESTAMP",
     "(1, '0044-03-15 12:30:00.25 BC'), (2, '0001-02-29 00:00:00 BC'), (3, '4713-11-24 00:00:00 BC'), "
     "(4, '10000-01-01 00:00:00'), (5, '294276-12-31 23:59:59.999')",
     nullptr, FieldType::DateTime,
     {QDateTime(QDate(-44, 3, 15), QTime(12, 30, 0, 250)), QDateTime(QDate(-1, 2, 29), QTime(0, 0)),
      QDateTime(QDate(-4713, 11, 24), QTime(0, 0)), QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
      QDateTime(QDate(294276, 12, 31), QTime(23, 59, 59, 999))}},
    {"DatesBeforeTheCommonEra", "DATE", "(1, '0044-03-15 BC'), (2, '0001-01-01 BC')", nullptr, FieldType::DateTime,
     {QDateTime(QDate(-44, 3, 15), QTime(0, 0)), QDateTime(QDate(-1, 1, 1), QTime(0, 0))}},
    {"EndlessTimestamps", "TIMESTAMP", "(1, 'infinity'), (2, '-infinity')", nullptr, FieldType::DateTime,
     {QStringLiteral("infinity"), QStringLiteral("-infinity")}},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(StoredCells, kCells);
INSTANTIATE_TEST_SUITE_P(PostgresCases, StoredCells,
                         ::testing::Combine(::testing::Values(Engine::PostgreSQL), ::testing::ValuesIn(kPostgresCells)),
                         [](const auto &info) { return ::enginetest::engineCaseName(info); });
INSTANTIATE_TEST_SUITE_P(Cases, StoredCellsInBothForms,
                         ::testing::Combine(::testing::Values(Engine::PostgreSQL), ::testing::ValuesIn(kCells)),
                         [](const auto &info) { return ::enginetest::engineCaseName(info); });
INSTANTIATE_TEST_SUITE_P(PostgresCases, StoredCellsInBothForms,
                         ::testing::Combine(::testing::Values(Engine::PostgreSQL), ::testing::ValuesIn(kPostgresCells)),
                         [](const auto &info) { return ::enginetest::engineCaseName(info); });

} // namespace
} // namespace servertest
