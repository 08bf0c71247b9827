// The cells a client's SELECT hands out column by column are those the server's own reading of
// the same statement gives, one by one, of the same type: over SQLite's every storage class in
// every declared type, awkward moments, text that is no moment, and null beside the empty text.
#include "tests/support/QtPrinters.h"
#include "suite/server/Backend.h"

#include <gtest/gtest.h>
#include <ctime>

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

// The same cells in a row of several columns, the column at each place (a cell its column
// does not hold as it is, a column's first value, among cells that are), every row read twice:
// the second run fills the room the first one took.
TEST_P(SqliteCells, AtEachPlaceOfARowAsTheServerReadsThem)
{
    const CellsCase &c = GetParam();
    const auto backend = server::openSqliteBackend(QStringLiteral(":memory:"));
    const bool untyped = QByteArray(c.declared).isEmpty();
    backend->execute(QStringLiteral("CREATE TABLE T (N INTEGER, A CHAR(6), V %1, B DOUBLE PRECISION)")
                         .arg(QString::fromLatin1(c.declared)),
                     {}, {});
    for (size_t i = 0; i < c.values.size(); ++i)
        backend->execute(QStringLiteral("INSERT INTO T VALUES (%1, %2, %3, %4)")
                             .arg(i)
                             .arg(i % 3 == 0 ? QStringLiteral("NULL") : QStringLiteral("'c%1  '").arg(i))
                             .arg(QString::fromUtf8(c.values[i]))
                             .arg(i % 2 == 0 ? QStringLiteral("NULL") : QString::number(i * 0.5)),
                         {}, {});
    const QString v = untyped ? QStringLiteral("CASE WHEN 1 THEN V END AS V") : QStringLiteral("V");
    for (const QString &columns : {QStringLiteral("%1, A, N, B"), QStringLiteral("A, N, %1, B"), QStringLiteral("N, A, B, %1")}) {
        const QString select = QStringLiteral("SELECT %1 FROM T ORDER BY N").arg(columns.arg(v));
        const db::RowSet expected = backend->query(select, {});
        for (int run = 0; run < 2; ++run) {
            const db::ColumnStore store = backend->selectForClient(select, {});
            ASSERT_EQ(store.rowCount(), static_cast<int>(expected.rows.size())) << select.toStdString();
            ASSERT_FALSE(store.hasPartialRow());
            for (int col = 0; col < store.columnCount(); ++col) {
                EXPECT_EQ(store.columns()[size_t(col)].type, expected.columns[size_t(col)].type) << select.toStdString();
                for (int r = 0; r < store.rowCount(); ++r) {
                    const QVariant &want = expected.rows[static_cast<size_t>(r)][static_cast<size_t>(col)];
                    const QVariant got = store.value(r, col);
                    EXPECT_EQ(got.typeId(), want.typeId()) << select.toStdString() << " row " << r << " column " << col;
                    EXPECT_EQ(got, want) << select.toStdString() << " row " << r << " column " << col;
                    EXPECT_EQ(store.isNull(r, col), !want.isValid()) << select.toStdString() << " row " << r;
                }
            }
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

// The stored forms of a moment, and texts near them that are no moment and stay the texts they
// are: each digit, dash, colon and the blank checked, a field out of its range, what may follow
// the seconds.
TEST(SqliteMoments, AreReadFromTheirStoredFormsOnly)
{
    const auto moment = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    };
    const std::pair<const char *, QVariant> cases[] = {
        {"2026-01-05 10:20:30", moment(2026, 1, 5, 10, 20, 30)},
        {"2026-01-05T10:20:30", moment(2026, 1, 5, 10, 20, 30)},
        {"2026-01-05", moment(2026, 1, 5)},
        {"2026-01-05 10:20:30.5", moment(2026, 1, 5, 10, 20, 30, 500)},
        {"2026-01-05 10:20:30.12345", moment(2026, 1, 5, 10, 20, 30, 123)},
        {"2026-01-05 10:20:30Z", moment(2026, 1, 5, 10, 20, 30)},
        {"2024-02-29 23:59:59", moment(2024, 2, 29, 23, 59, 59)},
        {"9999-12-31 00:00:00", moment(9999, 12, 31)},
        {"2026-1-05 10:20:30", {}},  {"2026-01-05 10:2:30", {}},   {"2026/01/05", {}},
        {"2026-01-05 10-20-30", {}}, {"2026-01-05x10:20:30", {}},  {"2026-01-05 10:20:3", {}},
        {"2026-01-0a", {}},          {"20:6-01-05", {}},           {"/026-01-05", {}},
        {"2026-01-05 1?:20:30", {}}, {"2026-01-05 10:20:3\xc3\xa9", {}}, {"2026-13-01", {}},
        {"2026-00-10", {}},          {"2026-02-30", {}},           {"2026-01-32", {}},
        {"2026-01-00", {}},          {"2026-01-05 24:00:00", {}},  {"2026-01-05 10:60:00", {}},
        {"2026-01-05 10:20:60", {}}, {"2026-01-05 ", {}},          {"0000-01-01 00:00:00", {}},
        {"\xef\xbc\x92" "026-01-05", {}}, {"2026-01-05\xc3\xa1", {}},
    };
    const auto backend = server::openSqliteBackend(QStringLiteral(":memory:"));
    backend->execute(QStringLiteral("CREATE TABLE T (N INTEGER, V TIMESTAMP)"), {}, {});
    for (size_t i = 0; i < std::size(cases); ++i)
        backend->execute(QStringLiteral("INSERT INTO T VALUES (?1, ?2)"),
                         {QVariant(int(i)), QVariant(QString::fromUtf8(cases[i].first))}, {});
    // Twice: the second run of the statement reads into the room the first one took.
    for (int run = 0; run < 2; ++run) {
        const db::ColumnStore store = backend->selectForClient(QStringLiteral("SELECT V FROM T ORDER BY N"), {});
        ASSERT_EQ(store.rowCount(), static_cast<int>(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const QVariant got = store.value(static_cast<int>(i), 0);
            const QVariant &want = cases[i].second;
            if (want.isValid()) {
                EXPECT_EQ(got.typeId(), QMetaType::QDateTime) << cases[i].first;
                EXPECT_EQ(got.toDateTime().date(), want.toDateTime().date()) << cases[i].first;
                EXPECT_EQ(got.toDateTime().time(), want.toDateTime().time()) << cases[i].first;
            } else {
                EXPECT_EQ(got, QVariant(QString::fromUtf8(cases[i].first))) << cases[i].first;
            }
        }
    }
}

// The form every moment is written in, "yyyy-MM-dd HH:mm:ss", is read apart from the others: each
// of its bytes replaced by every byte there is, and every field run through and past its range
// (the days of each month of leap and common years, year 0 among them), reads as the server's
// own reading of the same texts gives it, moment or text, at the same offset (in Madrid, whose
// clock changes are among the hours).
TEST(SqliteMoments, TextsOfTheWrittenFormAndItsNearMissesReadAsTheServerReadsThem)
{
    // Before anything reads the local clock: the process reads its zone when asked.
    struct MadridClock {
        MadridClock()
        {
            qputenv("TZ", "Europe/Madrid");
            tzset();
        }
        ~MadridClock()
        {
            qunsetenv("TZ");
            tzset();
        }
    } madrid;
    std::vector<QByteArray> texts;
    const QByteArray written("2024-02-29 23:59:59");
    for (int place = 0; place < written.size(); ++place)
        for (int byte = 0; byte < 256; ++byte) {
            QByteArray text = written;
            text[place] = char(byte);
            texts.push_back(text);
        }
    for (const char *year : {"0000", "0001", "1900", "1969", "2000", "2023", "2024", "9999"})
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day)
                texts.push_back(QByteArray(year) + QString::asprintf("-%02d-%02d 12:00:00", month, day).toLatin1());
    for (int field = 0; field < 100; ++field) {
        texts.push_back(QString::asprintf("2026-03-29 %02d:30:00", field).toLatin1());
        texts.push_back(QString::asprintf("2026-10-25 02:%02d:00", field).toLatin1());
        texts.push_back(QString::asprintf("1969-12-31 23:59:%02d", field).toLatin1());
    }
    const auto backend = server::openSqliteBackend(QStringLiteral(":memory:"));
    backend->execute(QStringLiteral("CREATE TABLE T (N INTEGER, V TIMESTAMP)"), {}, {});
    // Bound as bytes and made text by SQLite: a text of any bytes, a zero byte or broken UTF-8 too.
    for (size_t i = 0; i < texts.size(); ++i)
        backend->execute(QStringLiteral("INSERT INTO T VALUES (?1, CAST(?2 AS TEXT))"), {QVariant(int(i)), texts[i]},
                         {db::FieldType::Integer, db::FieldType::Blob});
    const QString select = QStringLiteral("SELECT V FROM T ORDER BY N");

    const db::RowSet expected = backend->query(select, {});
    const db::ColumnStore store = backend->selectForClient(select, {});

    ASSERT_EQ(store.rowCount(), static_cast<int>(texts.size()));
    int moments = 0;
    for (int r = 0; r < store.rowCount(); ++r) {
        const QVariant &want = expected.rows[static_cast<size_t>(r)][0];
        const QVariant got = store.value(r, 0);
        const std::string text = texts[static_cast<size_t>(r)].toHex(' ').toStdString();
        ASSERT_EQ(got.typeId(), want.typeId()) << text;
        EXPECT_EQ(got, want) << text;
        if (want.typeId() == QMetaType::QDateTime) {
            ++moments;
            EXPECT_EQ(got.toDateTime().offsetFromUtc(), want.toDateTime().offsetFromUtc()) << text;
            EXPECT_EQ(got.toDateTime().toString(Qt::ISODate), want.toDateTime().toString(Qt::ISODate)) << text;
        }
    }
    // Both kinds met: the near misses that are moments (another digit, 'T') and those that are not.
    EXPECT_GT(moments, 1000);
    EXPECT_LT(moments, store.rowCount() - 1000);
}

} // namespace
