#include "suite/server/sqlite/SqliteValue.h"
#include "platform/core/Convert.h"
#include "platform/db/Value.h"

#include <QHash>
#include <QtEndian>
#include <sqlite3.h>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <new>

namespace server {

namespace {
// The digits of a number of `width` digits at p, moved past them.
void putDigits(char *&p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        p[i] = char('0' + value % 10);
    p += width;
}

QByteArray dateTimeText(const QDateTime &value)
{
    const QTime t = value.time();
    int year = 0, month = 0, day = 0;
    value.date().getDate(&year, &month, &day); // the calendar's parts worked out once, not per part
    char buffer[32];
    if (year < 0 || year > 9999) {
        int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, t.hour(),
                              t.minute(), t.second());
        if (t.msec() != 0)
            n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), ".%03d", t.msec());
        return QByteArray(buffer, n);
    }
    // By hand, as snprintf would write it: a save of thousands of rows binds a moment in each.
    char *p = buffer;
    putDigits(p, year, 4);
    *p++ = '-';
    putDigits(p, month, 2);
    *p++ = '-';
    putDigits(p, day, 2);
    *p++ = ' ';
    putDigits(p, t.hour(), 2);
    *p++ = ':';
    putDigits(p, t.minute(), 2);
    *p++ = ':';
    putDigits(p, t.second(), 2);
    if (t.msec() != 0) {
        *p++ = '.';
        putDigits(p, t.msec(), 3);
    }
    return QByteArray(buffer, static_cast<qsizetype>(p - buffer));
}
} // namespace

QByteArray sqliteDateTimeText(const QDateTime &value)
{
    // The rows of one save mostly carry one moment, their stamp: the text of the last moment of a
    // fixed offset is kept (its wall clock is its instant and offset), one per thread.
    struct Last {
        qint64 msecs = 0;
        int offset = 0;
        QByteArray text;
    };
    static thread_local Last last;
    const Qt::TimeSpec kind = value.timeSpec();
    if (!value.isValid() || (kind != Qt::UTC && kind != Qt::OffsetFromUTC))
        return dateTimeText(value);
    const qint64 msecs = value.toMSecsSinceEpoch();
    const int offset = value.offsetFromUtc();
    if (last.text.isNull() || last.msecs != msecs || last.offset != offset)
        last = {msecs, offset, dateTimeText(value)};
    return last.text;
}

namespace {
struct MomentFields {
    int year, month, day, hour = 0, minute = 0, second = 0, msec = 0;
    // Packed into one number, the key of a moment in SqliteColumnReader.
    quint64 key() const
    {
        return (((((quint64(year) * 13 + quint64(month)) * 32 + quint64(day)) * 24 + quint64(hour)) * 60
                 + quint64(minute)) * 60 + quint64(second)) * 1000 + quint64(msec);
    }
    QDateTime moment() const { return localWallTime(QDate(year, month, day), QTime(hour, minute, second, msec)); }
};

// Eight bytes of a text as one number, and the mask of some of them in it: a moment's fields
// are checked eight bytes at a time.
quint64 eightBytes(const char *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr quint64 bytesAt(std::initializer_list<int> places, unsigned char value = 0xFF)
{
    quint64 mask = 0;
    for (const int i : places)
        mask |= quint64(value) << (std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i));
    return mask;
}

// Whether the bytes of word under mask are all ASCII digits. A byte of 0x30-0x3F plus 6 stays
// within its byte; a byte outside that range fails the first test whatever its carry does.
constexpr bool digitsUnder(quint64 word, quint64 mask)
{
    constexpr quint64 kHigh = 0xF0F0F0F0F0F0F0F0ull;
    constexpr quint64 kZeros = 0x3030303030303030ull;
    constexpr quint64 kSixes = 0x0606060606060606ull;
    const quint64 w = word & mask;
    return (w & kHigh & mask) == (kZeros & mask) && ((w + (kSixes & mask)) & kHigh & mask) == (kZeros & mask);
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" ('T' for the blank too), what follows the seconds
// read as a fraction when it starts with '.' and passed over otherwise. Inline: the fields of
// every moment of a large result stay in registers.
[[gnu::always_inline]] inline bool parseMomentFields(const char *p, int length, MomentFields *f)
{
    constexpr quint64 kDateDigits = bytesAt({0, 1, 2, 3, 5, 6}), kDayDigits = bytesAt({6, 7});
    constexpr quint64 kDashes = bytesAt({4, 7}), kDashText = bytesAt({4, 7}, '-');
    constexpr quint64 kTimeDigits = bytesAt({0, 1, 3, 4, 6, 7});
    constexpr quint64 kColons = bytesAt({2, 5}), kColonText = bytesAt({2, 5}, ':');
    if (length < 10)
        return false;
    // "yyyy-MM-" and "yy-MM-dd": the date's digits and dashes in two overlapping blocks.
    const quint64 head = eightBytes(p);
    const quint64 tail = eightBytes(p + 2);
    if (!digitsUnder(head, kDateDigits) || !digitsUnder(tail, kDayDigits) || (head & kDashes) != kDashText)
        return false;
    const auto digit = [p](int i) { return p[i] - '0'; };
    f->year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    f->month = digit(5) * 10 + digit(6);
    f->day = digit(8) * 10 + digit(9);
    if (length >= 19) {
        const quint64 time = eightBytes(p + 11); // "HH:mm:ss"
        if ((p[10] != ' ' && p[10] != 'T') || !digitsUnder(time, kTimeDigits) || (time & kColons) != kColonText)
            return false;
        f->hour = digit(11) * 10 + digit(12);
        f->minute = digit(14) * 10 + digit(15);
        f->second = digit(17) * 10 + digit(18);
        if (length > 20 && p[19] == '.') {
            int frac = 0, places = 0;
            for (int i = 20; i < length && places < 3 && p[i] >= '0' && p[i] <= '9'; ++i, ++places)
                frac = frac * 10 + (p[i] - '0');
            for (; places < 3; ++places)
                frac *= 10;
            f->msec = frac;
        }
    } else if (length != 10) {
        return false;
    }
    return f->month >= 1 && f->month <= 12 && f->day >= 1 && f->day <= 31 && f->hour < 24 && f->minute < 60
           && f->second < 60;
}
} // namespace

int localOffsetFromUtc(QDate date, int hour)
{
    // Building a local-time QDateTime asks the C library for the zone each time, which
    // re-reads the zone file: far too slow for every distinct moment of a large result.
    // The local offset is taken once per hour of the calendar.
    static thread_local QHash<qint64, int> offsets;
    const qint64 hourKey = date.toJulianDay() * 24 + hour;
    auto found = offsets.constFind(hourKey);
    if (found == offsets.constEnd()) {
        if (offsets.size() > 100000)
            offsets.clear();
        found = offsets.insert(hourKey, QDateTime(date, QTime(hour, 0)).offsetFromUtc());
    }
    return found.value();
}

QDateTime localWallTime(QDate date, QTime time)
{
    // Held with the fixed local offset of its hour: the same instant, the same wall-clock
    // date and time.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, localOffsetFromUtc(date, time.hour()));
}

QDateTime parseSqliteDateTime(const char *p, int length)
{
    MomentFields fields;
    if (!parseMomentFields(p, length, &fields))
        return {};
    return fields.moment();
}

namespace {

// The bytes bound: in texts' room when it has some (SQLite keeps the pointer), else copied by SQLite.
void bindBytes(sqlite3_stmt *stmt, int position, const char *bytes, qsizetype size, SqliteBoundTexts *texts)
{
    if (char *room = texts ? texts->take(size) : nullptr) {
        std::memcpy(room, bytes, size_t(size));
        sqlite3_bind_text(stmt, position, room, static_cast<int>(size), SQLITE_STATIC);
        return;
    }
    sqlite3_bind_text(stmt, position, bytes, static_cast<int>(size), SQLITE_TRANSIENT);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil): plain arithmetic, for every moment of a large result. The year counts from
// March, so that a leap day ends it; it is one of QDate's from 1 on (see validDay), so the
// arithmetic is unsigned and needs no eras of 400 years.
qint64 daysFromCivil(int year, int month, int day)
{
    // The days of the year before the 1st of each month, the year starting on 1 March.
    static constexpr quint16 kDaysBefore[] = {306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
    const auto y = static_cast<quint32>(year) - (month <= 2 ? 1u : 0u);
    const quint32 centuries = y / 100;
    const quint32 days = y * 365 + y / 4 - centuries + centuries / 4 + kDaysBefore[month - 1] + quint32(day) - 1;
    return qint64(days) - 719468;
}

bool validDay(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1)
        return false;
    if (day <= kDays[month - 1])
        return true;
    // Only the 29th of February asks for the leap year.
    return month == 2 && day == 29 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0);
}

// Eight bytes of a text as one number, the first of them lowest on any machine.
quint64 eightBytesLowFirst(const char *p) { return qFromLittleEndian<quint64>(p); }

// Eight bytes of a pattern as eightBytesLowFirst reads them ('0' stands for any digit), and what
// to add to them once they are compared with it (see compareWithPattern).
constexpr quint64 patternBytes(const char (&pattern)[9])
{
    quint64 word = 0;
    for (int i = 0; i < 8; ++i)
        word |= quint64(static_cast<unsigned char>(pattern[i])) << (8 * i);
    return word;
}
constexpr quint64 patternCarries(const char (&pattern)[9])
{
    quint64 word = 0;
    for (int i = 0; i < 8; ++i)
        word |= quint64(pattern[i] == '0' ? 0x06 : 0x0F) << (8 * i);
    return word;
}

// Eight bytes compared with a pattern: each byte becomes its digit's value where the pattern
// has a digit, zero where it is the pattern's byte. The high half of a byte of misfits is set
// where it is neither (a byte of 16 or more, a digit's byte of 10 to 15, any other byte of 1 to
// 15, which adding the carries pushes past 15).
struct Compared {
    quint64 values;
    quint64 misfits;
};
constexpr Compared compareWithPattern(quint64 word, quint64 pattern, quint64 carries)
{
    const quint64 values = word ^ pattern;
    return {values, (values | (values + carries)) & 0xF0F0F0F0F0F0F0F0ull};
}

// Each byte of compared values (digits of 0-9 and zeros) followed by the next one, as a number
// of two digits; a byte holds 99 at most, so none carries into another.
constexpr quint64 digitPairs(quint64 values) { return values * 10 + (values >> 8); }
constexpr int byteAt(quint64 word, int i) { return static_cast<int>((word >> (8 * i)) & 0xFF); }
// Bytes of a value at places of eight bytes read by eightBytesLowFirst.
constexpr quint64 bytesAtPlaces(std::initializer_list<int> places, std::initializer_list<int> values)
{
    quint64 word = 0;
    auto value = values.begin();
    for (const int i : places)
        word |= quint64(*value++ & 0xFF) << (8 * i);
    return word;
}

// Whether the fields of a moment, each of two digits (the year of four), are one of QDate's
// calendar: a year from 1, a month and day of it, the 29th of February of a leap year only, and
// the hours, minutes and seconds at bytes 0, 3 and 6 of timePairs each within its range.
[[gnu::always_inline]] inline bool validFields(int year, int month, int day, quint64 timePairs)
{
    // The days of a month by the number read: none for a number of no month.
    static constexpr quint8 kDaysOf[100] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A field of 99 at most plus what takes its first value out of range past 127: the byte's
    // high bit tells, and no byte carries into the next.
    constexpr quint64 kTimeFields = bytesAtPlaces({0, 3, 6}, {0xFF, 0xFF, 0xFF});
    constexpr quint64 kPastRange = bytesAtPlaces({0, 3, 6}, {128 - 24, 128 - 60, 128 - 60});
    const bool timeInRange = (((timePairs & kTimeFields) + kPastRange) & 0x8080808080808080ull) == 0;
    // One test of them all: each is mostly true.
    if (!(timeInRange & (year != 0) & (unsigned(day - 1) < kDaysOf[month]))) [[unlikely]]
        return false;
    // Only the 29th of February asks for the leap year.
    return month != 2 || day != 29 || ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0);
}

// "yyyy-MM-dd HH:mm:ss", the form every moment is written in (see dateTimeText), of exactly 19
// bytes: its wall clock. Read as three blocks
// of eight bytes, checked together; false for any other text, which parseSqliteWallClock
// reads as before (another form, a near miss, a field out of its range, year 0).
[[gnu::always_inline]] inline bool parsePlainWallClock(const char *p, qint64 *wallMsecs)
{
    // The patterns worked out by the compiler, in every build.
    constexpr quint64 kDate = patternBytes("0000-00-"), kDateCarries = patternCarries("0000-00-");
    constexpr quint64 kDayHour = patternBytes("00 00:00"), kDayHourCarries = patternCarries("00 00:00");
    constexpr quint64 kTime = patternBytes("00:00:00"), kTimeCarries = patternCarries("00:00:00");
    // Bytes 0-7, 8-15 and 11-18: the last block overlaps the second so as not to read past the text.
    const Compared date = compareWithPattern(eightBytesLowFirst(p), kDate, kDateCarries);
    const Compared dayHour = compareWithPattern(eightBytesLowFirst(p + 8), kDayHour, kDayHourCarries);
    const Compared time = compareWithPattern(eightBytesLowFirst(p + 11), kTime, kTimeCarries);
    if ((date.misfits | dayHour.misfits | time.misfits) != 0)
        return false;
    const quint64 datePairs = digitPairs(date.values), timePairs = digitPairs(time.values);
    const int year = byteAt(datePairs, 0) * 100 + byteAt(datePairs, 2);
    const int month = byteAt(datePairs, 5);
    const int day = byteAt(digitPairs(dayHour.values), 0);
    if (!validFields(year, month, day, timePairs))
        return false;
    const int hours = byteAt(timePairs, 0), minutes = byteAt(timePairs, 3), seconds = byteAt(timePairs, 6);
    const qint64 days = daysFromCivil(year, month, day);
    *wallMsecs = days * 86400000 + (hours * 3600000 + minutes * 60000 + seconds * 1000);
    return true;
}
} // namespace

bool parseSqliteWallClock(const char *text, int length, qint64 *wallMsecs)
{
    MomentFields f;
    // Year 0 is no year of QDate's calendar: such a text stays a text, as parseSqliteDateTime leaves it.
    if (!parseMomentFields(text, length, &f) || !validDay(f.year, f.month, f.day))
        return false;
    const qint64 days = daysFromCivil(f.year, f.month, f.day);
    // Each part multiplied on its own, not through a chain of products (the time of day fits 32 bits).
    *wallMsecs = days * 86400000 + (f.hour * 3600000 + f.minute * 60000 + f.second * 1000 + f.msec);
    return true;
}

namespace {

// The cells of a blob, an untyped column, and any value stored against its column's type: out
// of the row's loop, which keeps the common kinds to itself.
[[gnu::noinline]] void appendOtherCell(db::ColumnStore &store, sqlite3_value *value, int storage, sqlite3_stmt *stmt,
                                       int column, db::FieldType type)
{
    const auto text = [value] { return reinterpret_cast<const char *>(sqlite3_value_text(value)); };
    switch (type) {
    case db::FieldType::Blob: {
        const void *bytes = sqlite3_value_blob(value);
        store.appendBytes(static_cast<const char *>(bytes), sqlite3_value_bytes(value));
        return;
    }
    case db::FieldType::Unknown:
        switch (storage) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(value);
            if (v >= INT32_MIN && v <= INT32_MAX)
                store.appendInt(static_cast<int>(v));
            else
                store.appendDouble(static_cast<double>(v));
            return;
        }
        case SQLITE_FLOAT:
            store.appendDouble(sqlite3_value_double(value));
            return;
        case SQLITE_TEXT: {
            const char *chars = text();
            store.appendUtf8(chars, sqlite3_value_bytes(value));
            return;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    store.appendValue(readSqliteValue(stmt, column, type)); // a value stored against its column's type
}

// The text of a moment's cell in a form other than the one moments are written in: a fraction,
// 'T' for the blank, a date alone, a text that is no moment (which stays that text).
[[gnu::noinline]] void appendOtherMomentText(db::ColumnStore &store, const char *chars, int length)
{
    qint64 wall = 0;
    if (parseSqliteWallClock(chars, length, &wall))
        store.appendWallClock(wall);
    else
        store.appendUtf8(chars, length);
}

// A moment's cell. Stored as the text moments are written in, it is put in the row's loop; a null,
// any other text and any other storage as readSqliteValue reads them.
[[gnu::always_inline]] inline void putMoment(db::ColumnStore &store, sqlite3_value *value, sqlite3_stmt *stmt,
                                             int column)
{
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_TEXT) [[likely]] {
        const auto *chars = reinterpret_cast<const char *>(sqlite3_value_text(value));
        if (!chars) [[unlikely]]
            throw std::bad_alloc(); // SQLite had no memory for the text: no cell stands in for it
        const int length = sqlite3_value_bytes(value);
        qint64 wall = 0;
        if (length == 19 && parsePlainWallClock(chars, &wall)) [[likely]]
            store.putWallClock(static_cast<size_t>(column), wall);
        else
            store.putOther(static_cast<size_t>(column), [&] { appendOtherMomentText(store, chars, length); });
        return;
    }
    if (storage == SQLITE_NULL)
        store.putNull(static_cast<size_t>(column));
    else
        store.putOther(static_cast<size_t>(column),
                       [&] { appendOtherCell(store, value, storage, stmt, column, db::FieldType::DateTime); });
}

// The text of a cell of a text column: any storage reads as its text; only a null, or a
// failure to make the text, has none. The store drops the trailing blanks.
[[gnu::always_inline]] inline void putText(db::ColumnStore &store, sqlite3_value *value, int column)
{
    if (const auto *chars = reinterpret_cast<const char *>(sqlite3_value_text(value))) [[likely]]
        store.putUtf8(static_cast<size_t>(column), chars, sqlite3_value_bytes(value));
    else if (sqlite3_value_type(value) == SQLITE_NULL)
        store.putNull(static_cast<size_t>(column));
    else
        throw std::bad_alloc(); // SQLite had no memory for the text: no cell stands in for it
}

// Any cell that is not a number of its numeric column, out of the row's loop.
[[gnu::noinline]] void putOtherCell(db::ColumnStore &store, sqlite3_value *value, sqlite3_stmt *stmt, int column,
                                    db::FieldType type)
{
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL) {
        store.putNull(static_cast<size_t>(column));
        return;
    }
    store.putOther(static_cast<size_t>(column), [&] { appendOtherCell(store, value, storage, stmt, column, type); });
}

} // namespace

SqliteRowReader::SqliteRowReader(const std::vector<db::Column> &columns)
{
    m_types.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i);
        m_types.push_back(columns[i].type);
        switch (columns[i].type) {
        case db::FieldType::FixedChar:
        case db::FieldType::String:
            m_texts.push_back(c);
            break;
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
            m_integers.push_back(c);
            break;
        case db::FieldType::Float:
            m_floats.push_back(c);
            break;
        case db::FieldType::DateTime:
            m_moments.push_back(c);
            break;
        case db::FieldType::Unknown:
            m_untyped.push_back(c);
            break;
        default:
            m_others.push_back(c);
            break;
        }
    }
}

void SqliteRowReader::append(db::ColumnStore &store, sqlite3_stmt *stmt) const
{
    // One value handle per cell instead of a checked column call per question; the
    // connection is used by one thread at a time (see SqliteBackend).
    for (const int c : m_texts)
        putText(store, sqlite3_column_value(stmt, c), c);
    for (const int c : m_integers) {
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        const int storage = sqlite3_value_type(value);
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) [[likely]]
            store.putInt(static_cast<size_t>(c), sqlite3_value_int(value));
        else
            putOtherCell(store, value, stmt, c, m_types[static_cast<size_t>(c)]);
    }
    for (const int c : m_floats) {
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        const int storage = sqlite3_value_type(value);
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) [[likely]]
            store.putDouble(static_cast<size_t>(c), sqlite3_value_double(value));
        else
            putOtherCell(store, value, stmt, c, m_types[static_cast<size_t>(c)]);
    }
    for (const int c : m_moments)
        putMoment(store, sqlite3_column_value(stmt, c), stmt, c);
    // An expression's whole number of 32 bits (a cast to integer, a count) in line; the rest as
    // putOtherCell reads it.
    for (const int c : m_untyped) {
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        if (sqlite3_value_type(value) == SQLITE_INTEGER) [[likely]] {
            const sqlite3_int64 v = sqlite3_value_int64(value);
            if (v >= INT32_MIN && v <= INT32_MAX) [[likely]] {
                store.putUntypedInt(static_cast<size_t>(c), static_cast<qint32>(v));
                continue;
            }
        }
        putOtherCell(store, value, stmt, c, db::FieldType::Unknown);
    }
    for (const int c : m_others)
        putOtherCell(store, sqlite3_column_value(stmt, c), stmt, c, m_types[static_cast<size_t>(c)]);
    if (!m_types.empty())
        store.endRow(); // a result without columns has no rows to count
}

void bindSqliteValue(sqlite3_stmt *stmt, int position, const QVariant &value, db::FieldType type,
                     SqliteBoundTexts *texts)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, position);
        return;
    }
    // The common kinds read in place (the value holds one of them); the others converted.
    switch (value.typeId()) {
    case QMetaType::Int:
        sqlite3_bind_int(stmt, position, *static_cast<const int *>(value.constData()));
        return;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, position, value.toInt());
        return;
    case QMetaType::LongLong:
    case QMetaType::UInt:
        sqlite3_bind_int64(stmt, position, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, position, *static_cast<const double *>(value.constData()));
        return;
    case QMetaType::Float:
        sqlite3_bind_double(stmt, position, value.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QByteArray text = sqliteDateTimeText(*static_cast<const QDateTime *>(value.constData()));
        bindBytes(stmt, position, text.constData(), text.size(), texts);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray text = sqliteDateTimeText(value.toDate().startOfDay());
        bindBytes(stmt, position, text.constData(), text.size(), texts);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, position, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        // The value's own text is read where it lies: a copy would count a reference up and down.
        QString converted;
        const QString &text = value.typeId() == QMetaType::QString ? *static_cast<const QString *>(value.constData())
                                                                   : (converted = db::valueToText(value));
        qsizetype size = text.size();
        if (type == db::FieldType::FixedChar)
            while (size > 0 && text.at(size - 1) == u' ')
                --size;
        // Short plain text goes in as the UTF-8 the database keeps, without the copy and the
        // conversion of UTF-16 on the way; written straight into the room when there is some.
        char ascii[128];
        const QChar *chars = text.constData(); // read only: the text stays shared with the value
        bool plain = size <= qsizetype(sizeof ascii);
        char *room = plain && texts ? texts->take(size) : nullptr;
        char *to = room ? room : ascii;
        for (qsizetype i = 0; plain && i < size; ++i) {
            const char16_t c = chars[i].unicode();
            plain = c != 0 && c < 0x80;
            to[i] = static_cast<char>(c);
        }
        if (plain) {
            sqlite3_bind_text(stmt, position, to, static_cast<int>(size), room ? SQLITE_STATIC : SQLITE_TRANSIENT);
        } else {
            if (room)
                texts->giveBack(size);
            sqlite3_bind_text16(stmt, position, chars, static_cast<int>(size * 2), SQLITE_TRANSIENT);
        }
        return;
    }
    }
}

QVariant readSqliteValue(sqlite3_stmt *stmt, int column, db::FieldType type)
{
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return {};
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_int(stmt, column);
        break;
    case db::FieldType::Float:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, column);
        break;
    case db::FieldType::FixedChar: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        int n = sqlite3_column_bytes(stmt, column);
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return QString::fromUtf8(text, n);
    }
    case db::FieldType::String:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case db::FieldType::DateTime:
        if (storage == SQLITE_TEXT) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            const QDateTime moment = parseSqliteDateTime(text, sqlite3_column_bytes(stmt, column));
            if (moment.isValid())
                return moment;
        }
        break;
    case db::FieldType::Blob: {
        const void *bytes = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(stmt, column));
    }
    case db::FieldType::Unknown:
        break;
    }
    // By storage class: expressions, and values stored against their column's type.
    switch (storage) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
        if (v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<int>(v);
        return static_cast<double>(v);
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

db::FieldType fieldTypeOfDeclared(const char *declared, int *size)
{
    *size = 0;
    if (!declared || !*declared)
        return db::FieldType::Unknown;
    const QByteArray type = QByteArray(declared).trimmed().toUpper();
    const auto sizeIn = [&type]() {
        const qsizetype open = type.indexOf('('), close = type.indexOf(')');
        return open > 0 && close > open ? type.mid(open + 1, close - open - 1).trimmed().toInt() : 0;
    };
    if (type.startsWith("CHAR") || type.startsWith("CHARACTER(") || type.startsWith("NCHAR")) {
        *size = sizeIn();
        return db::FieldType::FixedChar;
    }
    if (type.startsWith("VARCHAR") || type.startsWith("CHARACTER VARYING") || type.startsWith("NVARCHAR")
        || type == "TEXT") {
        *size = sizeIn();
        return db::FieldType::String;
    }
    if (type == "SMALLINT")
        return db::FieldType::SmallInt;
    if (type == "INTEGER" || type == "INT")
        return db::FieldType::Integer;
    if (type.startsWith("DOUBLE") || type == "FLOAT" || type == "REAL" || type.startsWith("NUMERIC")
        || type.startsWith("DECIMAL") || type == "BIGINT")
        return db::FieldType::Float;
    if (type.startsWith("TIMESTAMP") || type == "DATETIME" || type == "DATE")
        return db::FieldType::DateTime;
    if (type == "BLOB" || type == "BYTEA")
        return db::FieldType::Blob;
    return db::FieldType::Unknown;
}

namespace {
constexpr qsizetype kMaxMoments = 1 << 16;
constexpr size_t kTextSlots = 64;
constexpr int kTextsBeforeSharing = 16;
constexpr size_t kLongestSharedText = 64;
// After this many texts a column that found fewer than one in eight among the recent ones
// (identifications, free text) stops looking.
constexpr int kTrialTexts = 4096;

size_t slotOf(const char *text, size_t length)
{
    quint32 hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return hash % kTextSlots;
}
} // namespace

SqliteColumnReader::SqliteColumnReader(db::FieldType type) : m_type(type) {}

void SqliteColumnReader::append(sqlite3_stmt *stmt, int column, db::Row &row)
{
    // One value handle per cell instead of a checked column call per question; the
    // connection is used by one thread at a time (see SqliteBackend).
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    const int storage = sqlite3_value_type(value);
    switch (m_type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            row.emplace_back(sqlite3_value_int(value));
            return;
        }
        break;
    case db::FieldType::Float:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            row.emplace_back(sqlite3_value_double(value));
            return;
        }
        break;
    case db::FieldType::FixedChar:
    case db::FieldType::String:
    case db::FieldType::DateTime:
    case db::FieldType::Unknown:
        if (storage == SQLITE_TEXT) {
            appendText(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                       static_cast<size_t>(sqlite3_value_bytes(value)), row);
            return;
        }
        break;
    case db::FieldType::Blob:
        break;
    }
    if (storage == SQLITE_NULL)
        row.emplace_back();
    else
        row.emplace_back(readSqliteValue(stmt, column, m_type));
}

void SqliteColumnReader::appendText(const char *text, size_t length, db::Row &row)
{
    if (!m_sharing || length > kLongestSharedText) {
        row.emplace_back(fromText(text, length));
        return;
    }
    if (m_slots.empty()) {
        // A result of a few rows is not worth the slots.
        if (++m_unshared < kTextsBeforeSharing) {
            row.emplace_back(fromText(text, length));
            return;
        }
        m_slots.resize(kTextSlots);
    }
    TextSlot &slot = m_slots[slotOf(text, length)];
    ++m_looked;
    if (slot.value.isValid() && slot.text.size() == length && std::memcmp(slot.text.data(), text, length) == 0) {
        ++m_found;
        row.emplace_back(slot.value);
        return;
    }
    if (m_looked == kTrialTexts && m_found < kTrialTexts / 8) {
        m_sharing = false;
        m_slots.clear();
        row.emplace_back(fromText(text, length));
        return;
    }
    slot.text.assign(text, length);
    slot.value = fromText(text, length);
    row.emplace_back(slot.value);
}

// What readSqliteValue gives for a text cell of the column's type.
QVariant SqliteColumnReader::fromText(const char *text, size_t length)
{
    int n = static_cast<int>(length);
    switch (m_type) {
    case db::FieldType::FixedChar:
        while (n > 0 && text[n - 1] == ' ')
            --n;
        return QString::fromUtf8(text, n);
    case db::FieldType::DateTime:
        if (QDateTime made = moment(text, n); made.isValid())
            return made;
        return QString::fromUtf8(text, n);
    default:
        return QString::fromUtf8(text, n);
    }
}

QDateTime SqliteColumnReader::moment(const char *text, int length)
{
    MomentFields fields;
    if (!parseMomentFields(text, length, &fields))
        return {};
    const quint64 key = fields.key();
    if (const auto found = m_moments.constFind(key); found != m_moments.constEnd())
        return found.value();
    const QDateTime made = fields.moment();
    if (!made.isValid())
        return {};
    if (m_moments.size() >= kMaxMoments)
        m_moments.clear();
    m_moments.insert(key, made);
    return made;
}

} // namespace server
