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
#include <optional>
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

// ---- Where a cell goes ----------------------------------------------------------------------
// The decoders put a cell into the sink of its column, or straight into a column store: both
// take the same calls, so each decoder is made for each, and the store's appends are made in
// line, without a call through a sink per cell.

constexpr qint64 kMsecsPerHour = 3600000;

qint64 floorDivision(qint64 value, qint64 by)
{
    const qint64 quotient = value / by;
    return quotient - (value % by < 0 ? 1 : 0);
}

// The local offsets of the hours of a result's wall clocks, as db::localOffsetOfWallClock gives
// them, kept by hour: the moments of a result mostly fall in a few hundred hours, but seldom
// in the hour of the row before (a stamp of each row, the start and end of a period).
class HourOffsets {
public:
    int offsetOf(qint64 wallMsecs)
    {
        if (m_entries.empty())
            m_entries.resize(kEntries); // made by the first moment: most results have none
        const qint64 hour = floorDivision(wallMsecs, kMsecsPerHour);
        Entry &entry = m_entries[static_cast<quint64>(hour) % kEntries]; // the hours of six weeks apart
        if (entry.hour != hour) {
            entry.offset = db::localOffsetOfWallClock(wallMsecs);
            entry.hour = hour;
        }
        return entry.offset;
    }

private:
    struct Entry {
        qint64 hour = std::numeric_limits<qint64>::min();
        int offset = 0;
    };
    static constexpr size_t kEntries = 1024;
    std::vector<Entry> m_entries;
};

// The sink of one column.
class SinkCells {
public:
    SinkCells(ColumnSink *sink, HourOffsets &offsets) : m_sink(sink), m_offsets(&offsets) {}
    void null() { m_sink->appendNull(); }
    void whole(qint32 value) { m_sink->appendInt32(value); }
    void real(double value) { m_sink->appendDouble(value); }
    void text(const char *text, int length) { m_sink->appendUtf8(text, length); }
    void fixedText(const char *text, int length)
    {
        m_sink->appendUtf8(text, static_cast<int>(db::lengthWithoutTrailingBlanks(text, length)));
    }
    void moment(qint64 msecsSinceEpoch, int offsetFromUtc) { m_sink->appendDateTime(msecsSinceEpoch, offsetFromUtc); }
    // A moment of the local wall clock, as localWallTime makes it: its date and time as if they
    // were UTC, in milliseconds since 1970-01-01T00:00.
    void wallClock(qint64 wallMsecs)
    {
        const int offset = m_offsets->offsetOf(wallMsecs);
        m_sink->appendDateTime(wallMsecs - qint64(offset) * 1000, offset);
    }
    void bytes(const char *bytes, int length) { m_sink->appendBytes(bytes, length); }

private:
    ColumnSink *m_sink;
    HourOffsets *m_offsets;
};

// A column store, which takes a row's cells in column order. Its fixed-length columns (of type
// FixedChar, as postgresFieldType makes every char column) drop the trailing blanks themselves.
class StoreCells {
public:
    explicit StoreCells(db::ColumnStore &store) : m_store(&store) {}
    void null() { m_store->appendNull(); }
    void whole(qint32 value) { m_store->appendInt(value); }
    void real(double value) { m_store->appendDouble(value); }
    void text(const char *text, int length) { m_store->appendUtf8(text, length); }
    void fixedText(const char *text, int length) { m_store->appendUtf8(text, length); }
    void moment(qint64 msecsSinceEpoch, int offsetFromUtc) { m_store->appendDateTime(msecsSinceEpoch, offsetFromUtc); }
    void wallClock(qint64 wallMsecs)
    {
        const int offset = m_offsets.offsetOf(wallMsecs);
        m_store->appendDateTime(wallMsecs - qint64(offset) * 1000, offset);
    }
    void bytes(const char *bytes, int length) { m_store->appendBytes(bytes, length); }

private:
    db::ColumnStore *m_store;
    HourOffsets m_offsets;
};

// ---- One cell, decoded ----------------------------------------------------------------------
// Binary forms are PostgreSQL's send functions' (network byte order); a cell handed to a
// decoder is never null and always of its type's full size.

// How the cells of a column are read.
enum class Form : quint8 {
    Text, FixedText,
    // text
    TextWhole, TextBool, TextReal, TextWholeOrReal, TextMoment, TextBytes,
    // binary
    Int16, Int32, Bool, Int64AsInt32, Int64AsReal, Float64, Date, Timestamp, Bytes,
};

constexpr qint64 kPostgresEpochJulianDay = 2451545; // 2000-01-01, where binary dates count from
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kPostgresEpochWallMsecs = (kPostgresEpochJulianDay - kUnixEpochJulianDay) * kMsecsPerDay;

// What the text form says of a moment that is no moment.
template <typename Cells>
void appendInfinity(bool positive, Cells &cells)
{
    if (positive)
        cells.text("infinity", 8);
    else
        cells.text("-infinity", 9);
}

// A bigint or numeric of a column whose values all fit in 32 bits.
template <typename Cells>
void textWholeOrReal(const char *value, Cells &cells)
{
    char *end = nullptr;
    const long long whole = std::strtoll(value, &end, 10);
    if (*end == '\0' && whole >= INT32_MIN && whole <= INT32_MAX)
        cells.whole(static_cast<qint32>(whole));
    else
        cells.real(std::strtod(value, nullptr));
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

template <typename Cells>
void textMoment(const char *value, int length, Cells &cells)
{
    const QDateTime moment = postgresTextMoment(value, length);
    if (moment.isValid())
        cells.moment(moment.toMSecsSinceEpoch(), moment.offsetFromUtc());
    else
        cells.text(value, length); // infinity
}

template <typename Cells>
void textBytes(const char *value, Cells &cells)
{
    size_t size = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &size);
    if (!bytes)
        throw core::ServerError(texts::outOfMemory());
    cells.bytes(reinterpret_cast<const char *>(bytes), static_cast<int>(size));
    PQfreemem(bytes);
}

template <typename Cells>
void binaryDate(const char *value, Cells &cells)
{
    const qint32 days = qFromBigEndian<qint32>(value);
    if (days == INT32_MAX || days == INT32_MIN)
        appendInfinity(days == INT32_MAX, cells);
    else
        cells.wallClock(kPostgresEpochWallMsecs + qint64(days) * kMsecsPerDay);
}

// Microseconds since 2000-01-01 00:00 of the wall clock; the text form shows milliseconds
// cut, not rounded, which the floor division keeps for moments before 2000 too.
template <typename Cells>
void binaryTimestamp(const char *value, Cells &cells)
{
    const qint64 usecs = qFromBigEndian<qint64>(value);
    if (usecs == INT64_MAX || usecs == INT64_MIN)
        appendInfinity(usecs == INT64_MAX, cells);
    else
        cells.wallClock(kPostgresEpochWallMsecs + floorDivision(usecs, 1000));
}

// One cell of the form given. The common forms are read here in line.
template <typename Cells>
void decode(Form form, const char *value, int length, Cells &cells)
{
    switch (form) {
    case Form::Text: return cells.text(value, length);
    case Form::FixedText: return cells.fixedText(value, length);
    case Form::TextWhole: return cells.whole(static_cast<qint32>(std::strtol(value, nullptr, 10)));
    case Form::TextBool: return cells.whole(value[0] == 't' ? 1 : 0);
    case Form::TextReal: return cells.real(std::strtod(value, nullptr));
    case Form::TextWholeOrReal: return textWholeOrReal(value, cells);
    case Form::TextMoment: return textMoment(value, length, cells);
    case Form::TextBytes: return textBytes(value, cells);
    case Form::Int16: return cells.whole(qFromBigEndian<qint16>(value));
    case Form::Int32: return cells.whole(qFromBigEndian<qint32>(value));
    case Form::Bool: return cells.whole(value[0] != 0 ? 1 : 0);
    case Form::Int64AsInt32: return cells.whole(static_cast<qint32>(qFromBigEndian<qint64>(value)));
    case Form::Int64AsReal: return cells.real(static_cast<double>(qFromBigEndian<qint64>(value)));
    case Form::Float64: {
        const double number = std::bit_cast<double>(qFromBigEndian<quint64>(value));
        // Every NaN as the one the text "NaN" reads as, whatever sign and payload it was made with.
        return cells.real(std::isnan(number) ? std::numeric_limits<double>::quiet_NaN() : number);
    }
    case Form::Date: return binaryDate(value, cells);
    case Form::Timestamp: return binaryTimestamp(value, cells);
    case Form::Bytes: return cells.bytes(value, length);
    }
}

// The binary reading of a type, none where its results are read in text only: numeric (base
// 10000 digits, which would have to be written out as text again to read as strtod reads
// them), real (its shortest text reads as another double than its bits), timestamptz (its
// text is the wall clock of the session's zone, its bits the instant), and every other.
std::optional<Form> binaryForm(Oid type, db::FieldType fieldType)
{
    switch (type) {
    case Int2Oid: return Form::Int16;
    case Int4Oid: return Form::Int32;
    case BoolOid: return Form::Bool;
    case Int8Oid: return fieldType == db::FieldType::Integer ? Form::Int64AsInt32 : Form::Int64AsReal;
    case Float8Oid: return Form::Float64;
    case TextOid:
    case VarcharOid: return Form::Text;
    case BpcharOid: return Form::FixedText;
    case ByteaOid: return Form::Bytes;
    case DateOid: return Form::Date;
    case TimestampOid: return Form::Timestamp;
    default: return std::nullopt;
    }
}

Form textForm(Oid type, db::FieldType fieldType)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid:
    case OidOid: return Form::TextWhole;
    case BoolOid: return Form::TextBool;
    case Int8Oid:
    case NumericOid: return fieldType == db::FieldType::Integer ? Form::TextWholeOrReal : Form::TextReal;
    case Float4Oid:
    case Float8Oid: return Form::TextReal;
    case BpcharOid: return Form::FixedText;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: return Form::TextMoment;
    case ByteaOid: return Form::TextBytes;
    default: return Form::Text;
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

// How the cells of one result column are read, in the format the result came in.
class PostgresColumnReader {
public:
    PostgresColumnReader(const pg_result *result, int column, db::FieldType fieldType);
    template <typename Cells>
    void read(const pg_result *result, int row, Cells &cells) const
    {
        const int length = PQgetlength(result, row, m_column);
        // A null cell has no length: only an empty one may be null.
        if (length == 0 && PQgetisnull(result, row, m_column)) {
            cells.null();
            return;
        }
        // A cell of another size is no value of its type: it is never read past its end.
        if (m_size >= 0 && length != m_size)
            throwUnreadable(result);
        decode(m_form, PQgetvalue(result, row, m_column), length, cells);
    }

private:
    [[noreturn]] void throwUnreadable(const pg_result *result) const;

    int m_column;
    int m_size = -1; // of every cell of a fixed-size binary type
    Form m_form = Form::Text;
};

PostgresColumnReader::PostgresColumnReader(const pg_result *result, int column, db::FieldType fieldType)
    : m_column(column)
{
    const Oid type = PQftype(result, column);
    if (PQfformat(result, column) == 0) {
        m_form = textForm(type, fieldType);
        return;
    }
    const std::optional<Form> form = binaryForm(type, fieldType);
    if (!form)
        throwUnreadable(result);
    m_form = *form;
    m_size = binarySize(type);
}

void PostgresColumnReader::throwUnreadable(const pg_result *result) const
{
    throw core::ServerError(texts::unreadableColumn(QString::fromUtf8(PQfname(result, m_column))));
}

// Reads every cell of the result, row after row (the result is stored so, and so are the rows
// of a packet and a column store), into cellsOf(column).
template <typename CellsOf>
void readRows(const pg_result *result, const std::vector<db::Column> &columns, CellsOf &&cellsOf)
{
    std::vector<PostgresColumnReader> readers;
    readers.reserve(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
        readers.emplace_back(result, static_cast<int>(c), columns[c].type);
    const int rows = PQntuples(result);
    const PostgresColumnReader *const first = readers.data(), *const end = first + readers.size();
    for (int r = 0; r < rows; ++r) {
        size_t c = 0;
        for (const PostgresColumnReader *reader = first; reader != end; ++reader, ++c)
            reader->read(result, r, cellsOf(c));
    }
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
        if (!binaryForm(PQftype(description, c), db::FieldType::Unknown))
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
    HourOffsets offsets;
    std::vector<SinkCells> cells;
    cells.reserve(sinks.size());
    for (ColumnSink *sink : sinks)
        cells.emplace_back(sink, offsets);
    readRows(result, columns, [&cells](size_t column) -> SinkCells & { return cells[column]; });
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
    StoreCells cells(store);
    readRows(result, store.columns(), [&cells](size_t) -> StoreCells & { return cells; });
    return store;
}

} // namespace server
