/*
 * Converts cells both ways between QVariant and the text that libpq carries. Outgoing values pass
 * one at a time through postgresWireValue. An incoming result first goes to resultColumns, which
 * settles a field type for each column and builds a reader with it; postgresRowSet and
 * postgresColumnStore then differ only in the container they fill. Readers depend on that field
 * type, so columns must be described before a cell is read, and each reader keeps its own cache of
 * parsed moments.
 */
#include "suite/server/PostgresValue.h"
#include "suite/server/SqliteValue.h"
#include "platform/core/Convert.h"
#include "platform/db/Value.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>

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
constexpr qsizetype kMaxMoments = 1 << 16;

QVariant wholeOrReal(const char *text)
{
    // The parse must reach the end of the text to count as whole: "42" gives the int 42, while
    // "42.50" stops at the point and "3000000000" exceeds 32 bits, so both become doubles.
    char *end = nullptr;
    const long long whole = std::strtoll(text, &end, 10);
    if (*end == '\0' && whole >= INT32_MIN && whole <= INT32_MAX)
        return static_cast<int>(whole);
    return std::strtod(text, nullptr);
}

} // namespace

PostgresWireValue postgresWireValue(const QVariant &value, db::FieldType type)
{
    PostgresWireValue wire;
    // A null leaves here with the defaults of the struct, null set and no bytes; past this point
    // an empty text is still a value, not a null.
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
        // Raw bytes may contain zeros and are not escaped, so the flag has to travel with them.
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
    // A modifier of 12 means 8 characters. Without a declared length libpq reports -1, which gives
    // size 0.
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
    // Float is provisional for bigint and numeric: resultColumns may narrow it to Integer after
    // looking at the values.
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

PostgresColumnReader::PostgresColumnReader(Oid type, db::FieldType fieldType) : m_type(type), m_fieldType(fieldType) {}

QVariant PostgresColumnReader::read(const pg_result *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char *text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (m_type) {
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return static_cast<int>(std::strtol(text, nullptr, 10));
    case BoolOid:
        // PostgreSQL writes booleans as "t" and "f"; the cell is an int to agree with the Integer
        // field type given to this oid.
        return text[0] == 't' ? 1 : 0;
    case Int8Oid:
    case NumericOid:
        // The cell follows the type chosen for the whole column, so a Float column yields doubles
        // even for its whole numbers.
        return m_fieldType == db::FieldType::Integer ? wholeOrReal(text) : QVariant(std::strtod(text, nullptr));
    case Float4Oid:
    case Float8Oid:
        return std::strtod(text, nullptr);
    case BpcharOid: {
        int n = length;
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return QString::fromUtf8(text, n);
    }
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: {
        // The server's text is the cache key, so a moment repeated down the column is parsed once.
        const QByteArray key(text, length);
        if (const auto found = m_moments.constFind(key); found != m_moments.constEnd())
            return found.value();
        const QDateTime moment = parseSqliteDateTime(text, length);
        if (!moment.isValid())
            return QString::fromUtf8(text, length); // infinity, dates before the common era
        // At 65536 distinct texts the cache is emptied and starts again, which bounds its memory;
        // cells already returned are copies and stay valid.
        if (m_moments.size() >= kMaxMoments)
            m_moments.clear();
        m_moments.insert(key, moment);
        return moment;
    }
    case ByteaOid: {
        size_t size = 0;
        // libpq allocates the decoded buffer, so it is copied and then released with PQfreemem.
        // The length comes from size because the data may contain zero bytes.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray out(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

namespace {

// A bigint or numeric column holds whole numbers within 32 bits in every row.
bool holdsSmallWholeNumbers(const pg_result *result, int column)
{
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r) {
        if (PQgetisnull(result, r, column))
            continue;
        const char *text = PQgetvalue(result, r, column);
        char *end = nullptr;
        const long long whole = std::strtoll(text, &end, 10);
        if (*end != '\0' || whole < INT32_MIN || whole > INT32_MAX)
            return false;
    }
    return true;
}

// The columns of a result as packet columns, with a reader for each.
std::vector<db::Column> resultColumns(const pg_result *result, std::vector<PostgresColumnReader> &readers)
{
    const int columns = PQnfields(result);
    std::vector<db::Column> described;
    readers.reserve(static_cast<size_t>(columns));
    described.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        db::Column column;
        column.name = QString::fromUtf8(PQfname(result, c));
        const Oid type = PQftype(result, c);
        column.type = postgresFieldType(type, PQfmod(result, c), &column.size);
        // Must precede the creation of the reader, which copies the type and picks int or double
        // by it.
        if ((type == Int8Oid || type == NumericOid) && holdsSmallWholeNumbers(result, c))
            column.type = db::FieldType::Integer;
        readers.emplace_back(type, column.type);
        described.push_back(std::move(column));
    }
    return described;
}

} // namespace

db::RowSet postgresRowSet(const pg_result *result)
{
    db::RowSet rows;
    const int columns = PQnfields(result);
    const int count = PQntuples(result);
    std::vector<PostgresColumnReader> readers;
    // Also fills readers, one per column in result order, so the loops below can index them by
    // column.
    rows.columns = resultColumns(result, readers);
    rows.rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        db::Row &row = rows.rows.emplace_back();
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(readers[static_cast<size_t>(c)].read(result, r, c));
    }
    return rows;
}

db::ColumnStore postgresColumnStore(const pg_result *result)
{
    const int columns = PQnfields(result);
    const int count = PQntuples(result);
    std::vector<PostgresColumnReader> readers;
    db::ColumnStore store(resultColumns(result, readers));
    store.reserveRows(count);
    // Cells are appended row by row, left to right, although the store keeps them by column.
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columns; ++c)
            store.appendValue(readers[static_cast<size_t>(c)].read(result, r, c));
    return store;
}

} // namespace server
