// The cells a client's SELECT hands out column by column are those the server's own reading of
// the same statement gives, one by one, of the same type: over SQLite's every storage class in
// every declared type, awkward moments, text that is no moment, and null beside the empty text.
#include "tests/support/QtPrinters.h"
#include "suite/server/Backend.h"

#include <gtest/gtest.h>

namespace {

struct CellsCase {
    const char *name;
    const char *declared; // the column's declared type; "" for an expression
    std::vector<const char *> values; // SQL literals, one row each
};

void PrintTo(const CellsCase &c, std::ostream *out) { *out << c.name; }

class SqliteCells : public ::testing::TestWithParam<CellsCase> {};

TEST_P(SqliteCells, ColumnByColumnAsTheServerReadsThem)
{
    const CellsCase &c = GetParam();
    const auto backend = server::openSqliteBackend(QStringLiteral(":memory:"));
    const bool untyped = QByteArray(c.declared).isEmpty();
    // Without a declared type the column converts nothing it is given.
    backend->execute(QStringLiteral("CREATE TABLE T (N INTEGER, V %1)").arg(QString::fromLatin1(c.declared)), {}, {});
    for (size_t i = 0; i < c.values.size(); ++i)
        backend->execute(QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(i).arg(QString::fromUtf8(c.values[i])), {}, {});
    // An expression has no declared type; "+ 0" or "|| ''" would change the values, a CASE does not.
    const QString select = untyped ? QStringLiteral("SELECT CASE WHEN 1 THEN V END AS V FROM T ORDER BY N")
                                   : QStringLiteral("SELECT V FROM T ORDER BY N");

    const db::RowSet expected = backend->query(select, {});
    const db::ColumnStore store = backend->selectForClient(select, {});

    ASSERT_EQ(store.rowCount(), static_cast<int>(expected.rows.size()));
    EXPECT_EQ(store.columns()[0].type, expected.columns[0].type)
        << db::fieldTypeName(store.columns()[0].type).toStdString();
    EXPECT_EQ(store.columns()[0].size, expected.columns[0].size);
    for (int r = 0; r < store.rowCount(); ++r) {
        const QVariant &want = expected.rows[static_cast<size_t>(r)][0];
        const QVariant got = store.value(r, 0);
        EXPECT_EQ(got.typeId(), want.typeId()) << c.values[static_cast<size_t>(r)] << ": " << got.typeName();
        EXPECT_EQ(got, want) << c.values[static_cast<size_t>(r)];
        if (want.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(got.toDateTime().offsetFromUtc(), want.toDateTime().offsetFromUtc()) << c.values[static_cast<size_t>(r)];
            EXPECT_EQ(got.toDateTime().toString(Qt::ISODateWithMs), want.toDateTime().toString(Qt::ISODateWithMs));
        }
    }
}

const CellsCase kCells[] = {
    {"Integer", "INTEGER", {"1", "NULL", "-2147483648", "2147483647", "2.75", "'siete'", "x'00ff'", "''"}},
    {"SmallInt", "SMALLINT", {"5", "NULL", "'5'", "1e3"}},
    {"Double", "DOUBLE PRECISION", {"0.5", "NULL", "7", "'medio'", "-1e300"}},
    {"FixedText", "CHAR(8)", {"'AB    '", "'        '", "''", "NULL", "12", "'  x '", "'Ñandú  '"}},
    {"Varchar", "VARCHAR(20)", {"'AB  '", "''", "NULL", "3.5", "x'41'", "'García 𝄞'"}},
    {"Moment", "TIMESTAMP",
     {"'2026-01-05 10:00:00.250'", "'2024-02-29 23:59:59.999'", "'2023-02-29 10:00:00'", "'1969-12-31 23:59:59'",
      "'0001-01-01 00:00:00'", "'0000-01-01 00:00:00'", "'2026-03-29 02:30:00'", "'2026-10-25 02:30:00'",
      "'2026-01-05'", "'2026-01-05T08:09:10'", "'mañana'", "''", "NULL", "42"}},
    {"Blob", "BLOB", {"x'00ff00'", "x''", "NULL", "'texto'", "7"}},
    {"ExpressionIntegersThenReal", "", {"NULL", "1", "2.5", "3"}},
    {"ExpressionMixedWithText", "", {"1", "'dos'", "2.5", "x'41'"}},
    {"ExpressionLargeInteger", "", {"1099511627776", "2"}},
    {"ExpressionAllNull", "", {"NULL", "NULL"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqliteCells, ::testing::ValuesIn(kCells),
                         [](const auto &info) { return std::string(info.param.name); });

// A save binds one moment after another, most of them the same: each is written as its own wall
// clock, the same instant at another offset included.
TEST(SqliteMoments, EachBoundMomentIsWrittenAsItsOwnWallClock)
{
    const auto backend = server::openSqliteBackend(QStringLiteral(":memory:"));
    backend->execute(QStringLiteral("CREATE TABLE T (N INTEGER, V TIMESTAMP)"), {}, {});
    const QDateTime utc(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    const QVariant moments[] = {utc,
                                utc,
                                utc.toOffsetFromUtc(3600),
                                utc.toOffsetFromUtc(3600),
                                utc.toOffsetFromUtc(-16200),
                                utc.addMSecs(250),
                                utc,
                                QDateTime(QDate(2026, 1, 5), QTime(12, 30), Qt::LocalTime)};
    for (size_t i = 0; i < std::size(moments); ++i)
        backend->execute(QStringLiteral("INSERT INTO T VALUES (?1, ?2)"), {int(i), moments[i]},
                         {db::FieldType::Integer, db::FieldType::DateTime});

    const db::RowSet texts = backend->query(QStringLiteral("SELECT CAST(V AS TEXT) FROM T ORDER BY N"), {});
    QStringList written;
    for (const db::Row &row : texts.rows)
        written << row[0].toString();
    EXPECT_EQ(written, (QStringList{"2026-01-05 10:00:00", "2026-01-05 10:00:00", "2026-01-05 11:00:00",
                                    "2026-01-05 11:00:00", "2026-01-05 05:30:00", "2026-01-05 10:00:00.250",
                                    "2026-01-05 10:00:00", "2026-01-05 12:30:00"}));
}

} // namespace
