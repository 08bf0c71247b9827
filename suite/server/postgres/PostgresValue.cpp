#include "suite/server/postgres/PostgresValue.h"
#include "suite/server/postgres/ColumnSink.h"
#include "suite/server/sqlite/SqliteValue.h"
#include "suite/server/Texts.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

#include <QtEndian>
#include <libpq-fe.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace server {

namespace {

// Oids of the built-in types (pg_type.dat).
enum BuiltinOid : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700,
};

// Type modifiers of character types count the 4 bytes of the length word.
constexpr int kVarHeader = 4;

} // namespace

PostgresWireValue postgresWireValue(const QVariant &value, db::FieldType type)
{
    PostgresWireValue wire;
    if (!value.isValid() || value.isNull())
        return wire;
    wire.null = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        wire.bytes = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Bool:
        wire.bytes = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole numbers as integers, so that they also bind to integer columns.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            wire.bytes = QByteArray::number(static_cast<qint64>(number));
        else
            wire.bytes = QByteArray::number(number, 'g', 17);
        break;
    }
    case QMetaType::QDateTime:
        wire.bytes = sqliteDateTimeText(value.toDateTime());
        break;
    case QMetaType::QDate:
        wire.bytes = sqliteDateTimeText(value.toDate().startOfDay());
        break;
    case QMetaType::QByteArray:
        wire.bytes = value.toByteArray();
        wire.binary = true;
        break;
    default: {
        QString text = db::valueToText(value);
        if (type == db::FieldType::FixedChar)
            text = core::trimRight(text);
        wire.bytes = text.toUtf8();
        break;
    }
    }
    return wire;
}

db::FieldType postgresFieldType(Oid type, int modifier, int *size)
{
    *size = 0;
    switch (type) {
    case BpcharOid:
        *size = modifier > kVarHeader ? modifier - kVarHeader : 0;
        return db::FieldType::FixedChar;
    case VarcharOid:
        *size = modifier > kVarHeader ? modifier - kVarHeader : 0;
        return db::FieldType::String;
    case TextOid:
        return db::FieldType::String;
    case Int2Oid:
        return db::FieldType::SmallInt;
    case Int4Oid:
    case BoolOid:
    case OidOid:
        return db::FieldType::Integer;
    case Int8Oid:
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return db::FieldType::Float;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid:
        return db::FieldType::DateTime;
    case ByteaOid:
        return db::FieldType::Blob;
    default:
        return db::FieldType::String;
    }
}

namespace {

// ---- One cell, decoded into a sink ----------------------------------------------------------
// Binary forms are PostgreSQL's send functions' (network byte order); a cell handed to a
// decoder is never null and always of its type's full size.

using Decode = void (*)(const char *value, int length, ColumnSink &sink);

constexpr qint64 kPostgresEpochJulianDay = 2451545; // 2000-01-01, where binary dates count from
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kUsecsPerDay = kMsecsPerDay * 1000;

qint64 floorDivision(qint64 value, qint64 by)
{
    const qint64 quotient = value / by;
    return quotient - (value % by < 0 ? 1 : 0);
}

void appendText(const char *value, int length, ColumnSink &sink)
{
    sink.appendUtf8(value, length);
}

void appendFixedText(const char *value, int length, ColumnSink &sink)
{
    while (length > 0 && value[length - 1] == ' ')
        --length;
    sink.appendUtf8(value, length);
}

// A moment of the local wall clock, as localWallTime makes it, from a day and a time of day.
void appendWallClock(qint64 julianDay, qint64 msecOfDay, ColumnSink &sink)
{
    const QDate date = QDate::fromJulianDay(julianDay); // every day of PostgreSQL's range is one
    const int offset = localOffsetFromUtc(date, static_cast<int>(msecOfDay / 3600000));
    const qint64 wallClock = (julianDay - kUnixEpochJulianDay) * kMsecsPerDay + msecOfDay;
    sink.appendDateTime(wallClock - qint64(offset) * 1000, offset);
}

// What the text form says of a moment that is no moment.
void appendInfinity(bool positive, ColumnSink &sink)
{
    if (positive)
        sink.appendUtf8("infinity", 8);
    else
        sink.appendUtf8("-infinity", 9);
}

// -- text

void textWhole(const char *value, int, ColumnSink &sink)
{
    sink.appendInt32(static_cast<qint32>(std::strtol(value, nullptr, 10)));
}

void textBool(const char *value, int, ColumnSink &sink)
{
    sink.appendInt32(value[0] == 't' ? 1 : 0);
}

void textReal(const char *value, int, ColumnSink &sink)
{
    sink.appendDouble(std::strtod(value, nullptr));
}

// A bigint or numeric of a column whose values all fit in 32 bits.
void textWholeOrReal(const char *value, int, ColumnSink &sink)
{
    char *end = nullptr;
    const long long whole = std::strtoll(value, &end, 10);
    if (*end == '\0' && whole >= INT32_MIN && whole <= INT32_MAX)
        sink.appendInt32(static_cast<qint32>(whole));
    else
        sink.appendDouble(std::strtod(value, nullptr));
}

// A moment as PostgreSQL writes it: as SQLite's are, except for a year of more than four
// digits, and " BC" after a year before the common era. An invalid QDateTime when it is
// none (infinity).
QDateTime postgresTextMoment(const char *text, int length)
{
    constexpr std::string_view kBeforeCommonEra = " BC";
    const bool before = std::string_view(text, static_cast<size_t>(length)).ends_with(kBeforeCommonEra);
    int digits = 0;
    while (digits < length && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 4 && !before)
        return parseSqliteDateTime(text, length);
    constexpr int kMostYearDigits = 6; // PostgreSQL's moments end in 294276
    char standIn[64];
    const int rest = length - digits - (before ? static_cast<int>(kBeforeCommonEra.size()) : 0);
    if (digits < 4 || digits > kMostYearDigits || rest < 0 || 4 + rest > static_cast<int>(sizeof standIn))
        return {};
    const int year = std::atoi(std::string(text, static_cast<size_t>(digits)).c_str());
    // The rest read in a year of four digits with the same leap days (the Gregorian calendar
    // repeats every 400 years; 1 BC is year 0 of that count).
    const int counted = before ? 1 - year : year;
    std::snprintf(standIn, sizeof standIn, "%04d", 2000 + (counted % 400 + 400) % 400);
    std::memcpy(standIn + 4, text + digits, static_cast<size_t>(rest));
    const QDateTime wallClock = parseSqliteDateTime(standIn, 4 + rest);
    if (!wallClock.isValid())
        return {};
    // Qt counts the years before the common era as negative ones, without a year 0.
    const QDate date(before ? -year : year, wallClock.date().month(), wallClock.date().day());
    return localWallTime(date, wallClock.time());
}

void textMoment(const char *value, int length, ColumnSink &sink)
{
    const QDateTime moment = postgresTextMoment(value, length);
    if (moment.isValid())
        sink.appendDateTime(moment.toMSecsSinceEpoch(), moment.offsetFromUtc());
    else
        sink.appendUtf8(value, length); // infinity
}

void textBytes(const char *value, int, ColumnSink &sink)
{
    size_t size = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &size);
    if (!bytes)
        throw core::ServerError(texts::outOfMemory());
    sink.appendBytes(reinterpret_cast<const char *>(bytes), static_cast<int>(size));
    PQfreemem(bytes);
}

// -- binary

void binaryInt16(const char *value, int, ColumnSink &sink)
{
    sink.appendInt32(qFromBigEndian<qint16>(value));
}

void binaryInt32(const char *value, int, ColumnSink &sink)
{
    sink.appendInt32(qFromBigEndian<qint32>(value));
}

void binaryBool(const char *value, int, ColumnSink &sink)
{
    sink.appendInt32(value[0] != 0 ? 1 : 0);
}

void binaryInt64AsInt32(const char *value, int, ColumnSink &sink)
{
    sink.appendInt32(static_cast<qint32>(qFromBigEndian<qint64>(value)));
}

void binaryInt64AsReal(const char *value, int, ColumnSink &sink)
{
    sink.appendDouble(static_cast<double>(qFromBigEndian<qint64>(value)));
}

void binaryFloat64(const char *value, int, ColumnSink &sink)
{
    const double number = std::bit_cast<double>(qFromBigEndian<quint64>(value));
    // Every NaN as the one the text "NaN" reads as, whatever sign and payload it was made with.
    sink.appendDouble(std::isnan(number) ? std::numeric_limits<double>::quiet_NaN() : number);
}

void binaryDate(const char *value, int, ColumnSink &sink)
{
    const qint32 days = qFromBigEndian<qint32>(value);
    if (days == INT32_MAX || days == INT32_MIN)
        appendInfinity(days == INT32_MAX, sink);
    else
        appendWallClock(kPostgresEpochJulianDay + days, 0, sink);
}

// Microseconds since 2000-01-01 00:00 of the wall clock; the text form shows milliseconds
// cut, not rounded, which the floor division keeps for moments before 2000 too.
void binaryTimestamp(const char *value, int, ColumnSink &sink)
{
    const qint64 usecs = qFromBigEndian<qint64>(value);
    if (usecs == INT64_MAX || usecs == INT64_MIN) {
        appendInfinity(usecs == INT64_MAX, sink);
        return;
    }
    const qint64 days = floorDivision(usecs, kUsecsPerDay);
    appendWallClock(kPostgresEpochJulianDay + days, (usecs - days * kUsecsPerDay) / 1000, sink);
}

void binaryBytes(const char *value, int length, ColumnSink &sink)
{
    sink.appendBytes(value, length);
}

// The binary reading of a type, null where its results are read in text only: numeric (base
// 10000 digits, which would have to be written out as text again to read as strtod reads
// them), real (its shortest text reads as another double than its bits), timestamptz (its
// text is the wall clock of the session's zone, its bits the instant), and every other.
Decode binaryDecoder(Oid type, db::FieldType fieldType)
{
    switch (type) {
    case Int2Oid: return binaryInt16;
    case Int4Oid: return binaryInt32;
    case BoolOid: return binaryBool;
    case Int8Oid: return fieldType == db::FieldType::Integer ? binaryInt64AsInt32 : binaryInt64AsReal;
    case Float8Oid: return binaryFloat64;
    case TextOid:
    case VarcharOid: return appendText;
    case BpcharOid: return appendFixedText;
    case ByteaOid: return binaryBytes;
    case DateOid: return binaryDate;
    case TimestampOid: return binaryTimestamp;
    default: return nullptr;
    }
}

Decode textDecoder(Oid type, db::FieldType fieldType)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid:
    case OidOid: return textWhole;
    case BoolOid: return textBool;
    case Int8Oid:
    case NumericOid: return fieldType == db::FieldType::Integer ? textWholeOrReal : textReal;
    case Float4Oid:
    case Float8Oid: return textReal;
    case BpcharOid: return appendFixedText;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: return textMoment;
    case ByteaOid: return textBytes;
    default: return appendText;
    }
}

// The binary size of the fixed-size types; a cell of another size is no cell of its type.
int binarySize(Oid type)
{
    switch (type) {
    case BoolOid: return 1;
    case Int2Oid: return 2;
    case Int4Oid:
    case DateOid: return 4;
    case Int8Oid:
    case Float8Oid:
    case TimestampOid: return 8;
    default: return -1;
    }
}

// Reads the cells of one result column, in the format the result came in, into a sink.
class PostgresColumnReader {
public:
    PostgresColumnReader(const pg_result *result, int column, db::FieldType fieldType);
    void read(const pg_result *result, int row, ColumnSink &sink) const;

private:
    int m_column;
    int m_size = -1; // of every cell of a fixed-size binary type
    Decode m_decode;
};

PostgresColumnReader::PostgresColumnReader(const pg_result *result, int column, db::FieldType fieldType)
    : m_column(column)
{
    const Oid type = PQftype(result, column);
    if (PQfformat(result, column) == 0) {
        m_decode = textDecoder(type, fieldType);
        return;
    }
    m_size = binarySize(type);
    m_decode = binaryDecoder(type, fieldType);
    if (!m_decode)
        throw core::ServerError(texts::unreadableColumn(QString::fromUtf8(PQfname(result, column))));
}

void PostgresColumnReader::read(const pg_result *result, int row, ColumnSink &sink) const
{
    if (PQgetisnull(result, row, m_column)) {
        sink.appendNull();
        return;
    }
    const int length = PQgetlength(result, row, m_column);
    // A cell of another size is no value of its type: it is never read past its end.
    if (m_size >= 0 && length != m_size)
        throw core::ServerError(texts::unreadableColumn(QString::fromUtf8(PQfname(result, m_column))));
    m_decode(PQgetvalue(result, row, m_column), length, sink);
}

// A bigint or numeric column holds whole numbers within 32 bits in every row.
bool holdsSmallWholeNumbers(const pg_result *result, int column)
{
    const int rows = PQntuples(result);
    const bool binary = PQfformat(result, column) != 0;
    for (int r = 0; r < rows; ++r) {
        if (PQgetisnull(result, r, column))
            continue;
        const char *value = PQgetvalue(result, r, column);
        if (binary) {
            // Only a bigint comes in binary; its size is checked as it is read.
            if (PQgetlength(result, r, column) != 8)
                return false;
            const qint64 whole = qFromBigEndian<qint64>(value);
            if (whole < INT32_MIN || whole > INT32_MAX)
                return false;
            continue;
        }
        char *end = nullptr;
        const long long whole = std::strtoll(value, &end, 10);
        if (*end != '\0' || whole < INT32_MIN || whole > INT32_MAX)
            return false;
    }
    return true;
}

} // namespace

int postgresResultFormat(const pg_result *description)
{
    const int columns = PQnfields(description);
    for (int c = 0; c < columns; ++c)
        if (!binaryDecoder(PQftype(description, c), db::FieldType::Unknown))
            return 0;
    return 1;
}

std::vector<db::Column> postgresColumns(const pg_result *result)
{
    const int count = PQnfields(result);
    std::vector<db::Column> columns;
    columns.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        db::Column &column = columns.emplace_back();
        column.name = QString::fromUtf8(PQfname(result, c));
        const Oid type = PQftype(result, c);
        column.type = postgresFieldType(type, PQfmod(result, c), &column.size);
        if ((type == Int8Oid || type == NumericOid) && holdsSmallWholeNumbers(result, c))
            column.type = db::FieldType::Integer;
    }
    return columns;
}

void readPostgresCells(const pg_result *result, const std::vector<db::Column> &columns, std::span<ColumnSink *const> sinks)
{
    Q_ASSERT(columns.size() == sinks.size() && static_cast<int>(columns.size()) == PQnfields(result));
    std::vector<PostgresColumnReader> readers;
    readers.reserve(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
        readers.emplace_back(result, static_cast<int>(c), columns[c].type);
    // Row after row: the result is stored so, and so are the rows of a packet.
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < readers.size(); ++c)
            readers[c].read(result, r, *sinks[c]);
}

db::RowSet postgresRowSet(const pg_result *result)
{
    db::RowSet rows;
    rows.columns = postgresColumns(result);
    RowSetColumns sinks(rows, PQntuples(result));
    readPostgresCells(result, rows.columns, sinks.sinks());
    return rows;
}

db::ColumnStore postgresColumnStore(const pg_result *result)
{
    db::ColumnStore store(postgresColumns(result));
    store.reserveRows(PQntuples(result));
    StoreColumns sinks(store, store.columns().size());
    readPostgresCells(result, store.columns(), sinks.sinks());
    return store;
}

} // namespace server
