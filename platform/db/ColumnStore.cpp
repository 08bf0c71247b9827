#include "platform/db/ColumnStore.h"
#include "platform/db/Texts.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <QStringDecoder>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <bit>
#include <limits>

namespace db {

namespace {

ColumnStore::Kind kindOfType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return ColumnStore::Kind::Int32;
    case FieldType::Float:
        return ColumnStore::Kind::Double;
    case FieldType::DateTime:
        return ColumnStore::Kind::DateTime;
    case FieldType::FixedChar:
    case FieldType::String:
        return ColumnStore::Kind::Text;
    case FieldType::Blob:
        return ColumnStore::Kind::Bytes;
    case FieldType::Unknown:
        return ColumnStore::Kind::Pending;
    }
    return ColumnStore::Kind::Pending;
}


constexpr qint64 kMsecsPerHour = 3600 * 1000;

using detail::Bytes8;
using detail::Units8;
using detail::widenBlock;

// How many bytes at the start of text are ASCII, each written to out as its unit; the rest, from
// the first block holding a byte that is not, is the caller's. The last block of a text overlaps
// the one before it rather than read past the end.
qsizetype widenAscii(const char *text, qsizetype length, char16_t *out)
{
#ifdef __SSE2__
    // Sixteen at a time where the processor has the registers for it.
    if (length >= 16) {
        const __m128i zero = _mm_setzero_si128();
        const auto widen16 = [zero](const char *from, char16_t *to) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            if (_mm_movemask_epi8(bytes) != 0)
                return false;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 8), _mm_unpackhi_epi8(bytes, zero));
            return true;
        };
        qsizetype i = 0;
        for (; i + 16 <= length; i += 16)
            if (!widen16(text + i, out + i))
                return i;
        if (i < length && !widen16(text + length - 16, out + length - 16))
            return i;
        return length;
    }
#endif
    if (length >= 8) {
        constexpr quint64 kHighBits = 0x8080808080808080ull;
        qsizetype i = 0;
        for (quint64 eight; i + 8 <= length; i += 8) {
            std::memcpy(&eight, text + i, sizeof eight);
            if (eight & kHighBits)
                return i;
            widenBlock<Bytes8, Units8>(text + i, out + i);
        }
        if (i < length) {
            quint64 last;
            std::memcpy(&last, text + length - 8, sizeof last);
            if (last & kHighBits)
                return i;
            widenBlock<Bytes8, Units8>(text + length - 8, out + length - 8);
        }
        return length;
    }
    // Fewer than eight bytes: ASCII all or none of them.
    return detail::widenShortAscii(text, length, out) ? length : 0;
}

// The local offset of each hour of the calendar met, kept by hour in an open-addressed table
// (a lookup in Qt's hash costs more than the rest of a moment's cell). A run of more distinct
// hours than it keeps starts it again.
class HourOffsets {
public:
    // The offset kept for the hour; false when there is none.
    bool find(qint64 hour, int *offset) const
    {
        if (m_slots.empty())
            return false;
        for (size_t i = slotOf(hour);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[i];
            if (!slot.known)
                return false;
            if (slot.hour == hour) {
                *offset = slot.offset;
                return true;
            }
        }
    }
    // The offset of an hour not kept, asked and kept.
    int ask(qint64 hour)
    {
        // Asking the C library for the local zone re-reads the zone file: far too slow for
        // every moment of a large result.
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(hour * kMsecsPerHour, Qt::UTC);
        const int offset = QDateTime(wall.date(), wall.time()).offsetFromUtc();
        keep(hour, offset);
        return offset;
    }

private:
    struct Slot {
        qint64 hour = 0;
        qint32 offset = 0;
        bool known = false;
    };
    static constexpr size_t kMostKept = size_t(1) << 16;

    void keep(qint64 hour, int offset)
    {
        if (m_kept >= kMostKept) {
            std::vector<Slot>().swap(m_slots);
            m_kept = 0;
        }
        if ((m_kept + 1) * 2 > m_slots.size()) // at most half full
            rehash(std::max<size_t>(64, m_slots.size() * 2));
        place(hour, offset);
        ++m_kept;
    }
    void rehash(size_t size)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
        m_shift = 64 - std::countr_zero(size);
        for (const Slot &slot : old)
            if (slot.known)
                place(slot.hour, slot.offset);
    }
    void place(qint64 hour, int offset)
    {
        size_t i = slotOf(hour);
        while (m_slots[i].known)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{hour, offset, true};
    }
    size_t slotOf(qint64 hour) const { return static_cast<size_t>((quint64(hour) * 0x9E3779B97F4A7C15ull) >> m_shift); }

    std::vector<Slot> m_slots;
    size_t m_kept = 0;
    int m_shift = 64;
};

} // namespace

namespace {
// The thread's table of offsets, reached through a plain pointer: a thread-local object with a
// destructor is reached through its guard as well, two lookups of the thread's storage a moment.
thread_local HourOffsets *t_hourOffsets = nullptr;

// The offset of an hour the thread's table does not keep (the table made on the thread's first).
[[gnu::noinline]] int askLocalOffsetOfHour(qint64 hour)
{
    struct Owned {
        HourOffsets offsets;
        ~Owned() { t_hourOffsets = nullptr; }
    };
    static thread_local Owned owned;
    t_hourOffsets = &owned.offsets;
    return owned.offsets.ask(hour);
}
} // namespace

int localOffsetOfHour(qint64 hour)
{
    // The offset is taken once per hour of the calendar.
    int offset = 0;
    if (const HourOffsets *offsets = t_hourOffsets; offsets && offsets->find(hour, &offset))
        return offset;
    return askLocalOffsetOfHour(hour);
}

ColumnStore::ColumnStore(std::vector<Column> columns) : m_columns(std::move(columns)), m_cells(m_columns.size())
{
    static_assert(sizeof(Cells) <= 200, "five columns in one small block");
    for (size_t c = 0; c < m_columns.size(); ++c) {
        m_cells[c].kind = kindOfType(m_columns[c].type);
        m_cells[c].trim = m_columns[c].type == FieldType::FixedChar;
    }
}

ColumnStore::ColumnStore(const RowSet &rows) : ColumnStore(rows.columns)
{
    // A packet made by hand keeps the cells of an untyped column as they are.
    for (Cells &cells : m_cells)
        if (cells.kind == Kind::Pending)
            cells.kind = Kind::Variant;
    reserveRows(static_cast<qsizetype>(rows.rows.size()));
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const Row &row = rows.rows[r];
        if (row.size() != m_columns.size())
            throw core::Error(texts::malformedRow(static_cast<qsizetype>(r + 1), static_cast<qsizetype>(row.size()),
                                                  static_cast<qsizetype>(m_columns.size())));
        for (const QVariant &cell : row)
            appendValue(cell);
    }
}

ColumnStore::ColumnStore(RowSet &&rows) : ColumnStore(static_cast<const RowSet &>(rows))
{
    RowSet().rows.swap(rows.rows); // the variants go at once, not with the caller's packet
}


ColumnStore ColumnStore::takeRoom()
{
    ColumnStore room;
    giveRoomTo(room);
    return room;
}

void ColumnStore::giveRoomTo(ColumnStore &room)
{
    // What a closed dataset keeps is its columns' room, not their cells: each emptied now, its
    // buffers' blocks freed, so that the next result of the same shape is put straight in (see
    // refill).
    for (Cells &cells : m_cells)
        cells.clear();
    room.m_columns.swap(m_columns);
    room.m_cells.swap(m_cells);
    room.m_rows = 0;
    room.m_nextColumn = 0;
    room.m_roomEmptied = true;
    room.m_reservedRows = 0;
    m_rows = 0;
    m_nextColumn = 0;
    m_roomEmptied = false;
    m_reservedRows = 0;
    // The room was mostly handed on already (a re-run query took it): nothing to drop then.
    if (!m_cells.empty())
        std::vector<Cells>().swap(m_cells);
    if (!m_columns.empty())
        std::vector<Column>().swap(m_columns);
}

void ColumnStore::refill(const std::vector<Column> &columns)
{
    if (m_cells.size() != columns.size()) {
        *this = ColumnStore(columns);
        return;
    }
    // The room giveRoomTo emptied, without a row begun since: only a cell something was put in
    // (through the room itself) is emptied again.
    const bool emptied = m_roomEmptied && m_rows == 0 && m_nextColumn == 0;
    m_roomEmptied = false;
    Column *mine = m_columns.data();
    Cells *cells = m_cells.data();
    for (const Column &column : columns) {
        // A statement re-run describes the same columns, their names the very same text (not
        // copied again); an untyped column's type, which its last values settled, is put back.
        if (mine->name.constData() != column.name.constData() || mine->name.size() != column.name.size())
            mine->name = column.name;
        mine->type = column.type;
        mine->size = column.size;
        if (!emptied || cells->count != 0)
            cells->clear();
        cells->kind = kindOfType(column.type);
        cells->trim = column.type == FieldType::FixedChar;
        ++mine;
        ++cells;
    }
    m_rows = 0;
    m_nextColumn = 0;
    m_reservedRows = 0;
}

void ColumnStore::reserveRows(qsizetype rows)
{
    const auto n = static_cast<size_t>(rows);
    m_reservedRows = n;
    // No room for null bits: most columns have no nulls, and so write none. A text column keeps
    // no ends while its texts are of one length (see keepEnds).
    for (Cells &cells : m_cells) {
        cells.data.reserve(n * (cells.kind == Kind::DateTime ? momentWidth(cells) : widthOf(cells.kind)));
        if (cells.kind == Kind::Bytes || (cells.kind == Kind::Text && cells.sameLength == kEndsKept))
            cells.ends.reserve(n);
        if (cells.kind == Kind::Variant)
            cells.variants.reserve(n);
    }
}

void ColumnStore::textRoom(std::vector<size_t> &room) const
{
    room.resize(m_cells.size());
    for (size_t c = 0; c < m_cells.size(); ++c) {
        const Cells &cells = m_cells[c];
        room[c] = cells.kind == Kind::Text ? cells.chars.size() : cells.kind == Kind::Bytes ? cells.data.size() : 0;
    }
}

void ColumnStore::reserveText(const std::vector<size_t> &room)
{
    if (room.size() != m_cells.size())
        return;
    for (size_t c = 0; c < m_cells.size(); ++c) {
        Cells &cells = m_cells[c];
        if (cells.kind == Kind::Text)
            cells.chars.reserve(room[c]);
        else if (cells.kind == Kind::Bytes)
            cells.data.reserve(room[c]);
    }
}

void ColumnStore::squeeze()
{
    // Only what a large result leaves unused is worth copying its buffers again.
    constexpr int kSmall = 4096;
    if (m_rows < kSmall)
        return;
    for (Cells &cells : m_cells) {
        cells.nulls.shrinkToFit();
        cells.data.shrinkToFit();
        cells.chars.shrinkToFit();
        cells.ends.shrinkToFit();
        cells.variants.shrink_to_fit();
    }
}

// ---- filling ----------------------------------------------------------------------------

void ColumnStore::throwNoColumns()
{
    throw core::Error(texts::malformedPacket());
}

void ColumnStore::throwColumnTooLarge() const
{
    throw core::Error(texts::columnTooLarge(m_columns[m_nextColumn].name));
}

// An untyped column meets its first value: the cells before it (all null) get their places.
void ColumnStore::startKind(Cells &cells, Kind kind)
{
    const size_t n = cells.count;
    cells.kind = kind;
    if (const size_t width = widthOf(kind); width > 0)
        std::memset(cells.data.extend(n * width), 0, n * width);
    // A text column's nulls so far are texts of one length, none.
    if (kind == Kind::Bytes)
        std::memset(cells.ends.extend(n), 0, n * sizeof(quint32));
    if (kind == Kind::Variant)
        cells.variants.assign(n, QVariant());
    m_columns[m_nextColumn].type = typeOfKind(kind);
}

// The cells of a column kept as they read, in a column of the same nulls and flags.
ColumnStore::Cells ColumnStore::emptiedLike(const Cells &cells, Kind kind)
{
    Cells other;
    other.kind = kind;
    other.trim = cells.trim;
    other.untyped = cells.untyped;
    other.nulls = cells.nulls;
    other.count = cells.count;
    return other;
}

void ColumnStore::toVariants(Cells &cells)
{
    Cells other = emptiedLike(cells, Kind::Variant);
    other.variants.reserve(cells.count);
    for (size_t i = 0; i < cells.count; ++i)
        other.variants.push_back(cellValue(cells, static_cast<qsizetype>(i)));
    cells = std::move(other);
}

void ColumnStore::toDoubles(Cells &cells)
{
    Cells other = emptiedLike(cells, Kind::Double);
    for (size_t i = 0; i < cells.count; ++i)
        pushRaw(other, static_cast<double>(rawAt<qint32>(cells, i * sizeof(qint32))));
    cells = std::move(other);
    m_columns[m_nextColumn].type = FieldType::Float;
}

void ColumnStore::toTexts(Cells &cells)
{
    Cells other = emptiedLike(cells, Kind::Text);
    other.sameLength = kEndsKept; // its cells counted already: each end written here
    for (size_t i = 0; i < cells.count; ++i) {
        if (!nullAt(cells, i)) {
            const QString text = valueToText(cellValue(cells, static_cast<qsizetype>(i)));
            const QStringView view(text);
            other.chars.append(view.utf16(), static_cast<size_t>(view.size()));
        }
        pushEnd(other.ends, other.chars.size());
    }
    cells = std::move(other);
    m_columns[m_nextColumn].type = FieldType::String;
}

void ColumnStore::admit(Cells &cells, Kind kind, const QVariant &value)
{
    if (cells.kind == Kind::Pending) {
        settle(cells, kind);
        appendValue(value); // of the column's kind now
        return;
    }
    if (cells.untyped && cells.kind != Kind::Variant) {
        // The rule of an untyped column: integers among reals are reals, any other mixture text.
        if (cells.kind == Kind::Int32 && kind == Kind::Double)
            toDoubles(cells);
        else if (cells.kind != Kind::Text && !(cells.kind == Kind::Double && kind == Kind::Int32))
            toTexts(cells);
        if (cells.kind == Kind::Double)
            appendDouble(value.toDouble());
        else
            appendText(QStringView(valueToText(value)));
        return;
    }
    if (cells.kind != Kind::Variant)
        toVariants(cells);
    pushNull(cells, false);
    cells.variants.push_back(value);
    advance();
}

void ColumnStore::appendNull()
{
    Cells &cells = next();
    // Each width written as a constant: a null costs no call of memset.
    switch (cells.kind) {
    case Kind::Int32:
        std::memset(cells.data.extend(widthOf(Kind::Int32)), 0, widthOf(Kind::Int32));
        break;
    case Kind::Int64:
    case Kind::Double:
        std::memset(cells.data.extend(widthOf(Kind::Double)), 0, widthOf(Kind::Double));
        break;
    case Kind::DateTime:
        if (cells.offsetsKept)
            std::memset(cells.data.extend(kKeptMomentWidth), 0, kKeptMomentWidth);
        else
            std::memset(cells.data.extend(sizeof(qint64)), 0, sizeof(qint64));
        break;
    case Kind::Text:
        nullText(cells);
        break;
    case Kind::Bytes:
        pushEnd(cells.ends, cells.data.size());
        break;
    case Kind::Variant:
        cells.variants.emplace_back();
        break;
    case Kind::Pending:
        break;
    }
    pushNull(cells, true);
    advance();
}

void ColumnStore::nullText(Cells &cells)
{
    if (cells.sameLength > kLongestSameNull)
        keepEnds(cells);
    if (cells.sameLength == kEndsKept) {
        pushEnd(cells.ends, cells.chars.size());
        return;
    }
    const auto length = size_t(cells.sameLength);
    checkRoom(cells.chars.size(), qsizetype(length));
    std::memset(cells.chars.extend(length), 0, length * sizeof(char16_t));
}

void ColumnStore::keepEnds(Cells &cells) const
{
    const size_t n = cells.count, length = size_t(cells.sameLength);
    cells.ends.reserve(std::max(n + 1, m_reservedRows));
    quint32 *ends = cells.ends.extend(n);
    for (size_t i = 0; i < n; ++i)
        ends[i] = static_cast<quint32>((i + 1) * length);
    cells.sameLength = kEndsKept;
}

bool ColumnStore::allNull(const Cells &cells, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!nullAt(cells, i))
            return false;
    return true;
}

void ColumnStore::endOtherLength(Cells &cells, size_t start)
{
    const size_t n = cells.count, length = cells.chars.size() - start;
    if (length <= size_t(kLongestSame)
        && (n == 0 || (length <= size_t(kLongestSameNull) && cells.sameLength == 0 && allNull(cells, n)))) {
        // The column's first text, or its first after nulls: they take its length, as
        // characters of zero before it.
        if (n > 0) {
            checkRoom(cells.chars.size(), qsizetype(n * length));
            cells.chars.extend(n * length);
            char16_t *chars = cells.chars.data();
            std::memmove(chars + n * length, chars, length * sizeof(char16_t));
            std::memset(chars, 0, n * length * sizeof(char16_t));
        }
        cells.sameLength = static_cast<qint16>(length);
        return;
    }
    keepEnds(cells);
    pushEnd(cells.ends, cells.chars.size());
}

void ColumnStore::appendInt64(qint64 value)
{
    Cells &cells = next();
    if (cells.kind != Kind::Int64)
        return admit(cells, Kind::Int64, QVariant(value));
    pushNull(cells, false);
    pushRaw(cells, value);
    advance();
}

void ColumnStore::pushMomentOther(Cells &cells, qint64 msecs, qint32 offset)
{
    const size_t n = cells.data.size() / sizeof(qint64); // the cells held, this one not yet
    if (!cells.offsetsKept && allNull(cells, n)) { // the column's first moment gives its offset
        cells.sameOffset = offset;
        pushRaw(cells, msecs);
        return;
    }
    if (!cells.offsetsKept) {
        // Each cell held (nulls too) moved to its place of kKeptMomentWidth, the last first, and
        // given the offset they all had.
        cells.data.extend(n * (kKeptMomentWidth - sizeof(qint64)));
        char *data = cells.data.data();
        for (size_t i = n; i-- > 0;) {
            std::memmove(data + i * kKeptMomentWidth, data + i * sizeof(qint64), sizeof(qint64));
            std::memcpy(data + i * kKeptMomentWidth + sizeof(qint64), &cells.sameOffset, sizeof(qint32));
        }
        cells.offsetsKept = true;
    }
    char *at = cells.data.extend(kKeptMomentWidth);
    std::memcpy(at, &msecs, sizeof msecs);
    std::memcpy(at + sizeof msecs, &offset, sizeof offset);
}

void ColumnStore::admitDateTime(Cells &cells, qint64 utcMsecs, int offsetSeconds)
{
    admit(cells, Kind::DateTime, QVariant(QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::OffsetFromUTC, offsetSeconds)));
}

void ColumnStore::admitWallClock(Cells &cells, qint64 wallMsecs)
{
    const int offset = localOffsetOfWallClock(wallMsecs);
    admitDateTime(cells, wallMsecs - qint64(offset) * 1000, offset);
}

void ColumnStore::trimEnd(Cells &cells, size_t start)
{
    if (!cells.trim)
        return;
    size_t end = cells.chars.size();
    while (end > start && cells.chars.data()[end - 1] == u' ')
        --end;
    cells.chars.truncate(end);
}

void ColumnStore::appendUtf16To(Cells &cells, const char16_t *text, qsizetype length)
{
    const size_t start = cells.chars.size();
    checkRoom(cells.chars.size(), length);
    cells.chars.append(text, static_cast<size_t>(length));
    trimEnd(cells, start);
    endText(cells, start);
    pushNull(cells, false);
}

void ColumnStore::appendUtf8To(Cells &cells, const char *text, qsizetype length)
{
    // A blank is one byte in UTF-8 as in UTF-16: trimmed before the text is converted.
    if (cells.trim)
        length = lengthWithoutTrailingBlanks(text, length);
    // UTF-16 never needs more units than UTF-8 has bytes.
    checkRoom(cells.chars.size(), length);
    const size_t start = cells.chars.size();
    char16_t *out = cells.chars.extend(static_cast<size_t>(length));
    // ASCII and the two-byte letters of Spanish (á, ñ) in place; anything else, invalid bytes
    // included, from there on as Qt's decoder reads it.
    qsizetype i = widenAscii(text, length, out);
    if (i == length) [[likely]] { // all ASCII: the room taken is the text's
        endText(cells, start);
        pushNull(cells, false);
        return;
    }
    char16_t *at = out + i;
    while (i < length) {
        if (quint64 eight; i + 8 <= length) { // eight ASCII bytes at a time, after an accent too
            std::memcpy(&eight, text + i, sizeof eight);
            if ((eight & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k)
                    at[k] = static_cast<unsigned char>(text[i + k]);
                i += 8;
                at += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            *at++ = lead;
            ++i;
            continue;
        }
        const auto next = i + 1 < length ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80)
            break;
        *at++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (next & 0x3F));
        i += 2;
    }
    if (i < length) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        at = reinterpret_cast<char16_t *>(
            decoder.appendToBuffer(reinterpret_cast<QChar *>(at), QByteArrayView(text + i, length - i)));
    }
    cells.chars.truncate(static_cast<size_t>(at - cells.chars.data()));
    endText(cells, start);
    pushNull(cells, false);
}

void ColumnStore::appendText(const char16_t *text, qsizetype length)
{
    Cells &cells = next();
    if (cells.kind != Kind::Text) {
        QString value(reinterpret_cast<const QChar *>(text), length);
        if (cells.trim)
            value = core::trimRight(value);
        return admit(cells, Kind::Text, QVariant(value));
    }
    appendUtf16To(cells, text, length);
    advance();
}

void ColumnStore::appendUtf8Other(Cells &cells, const char *text, qsizetype length)
{
    if (cells.kind == Kind::Pending)
        settle(cells, Kind::Text);
    if (cells.kind == Kind::Text) {
        appendUtf8To(cells, text, length);
        advance();
        return;
    }
    QString value = QString::fromUtf8(text, length);
    if (cells.trim)
        value = core::trimRight(value);
    admit(cells, Kind::Text, QVariant(value));
}

void ColumnStore::putUtf8Other(size_t column, const char *text, qsizetype length)
{
    putOther(column, [this, text, length] { appendUtf8(text, length); });
}

void ColumnStore::putNullOther(size_t column)
{
    putOther(column, [this] { appendNull(); });
}

template <typename V>
void ColumnStore::appendOther(Cells &cells, Kind kind, V value)
{
    if (cells.kind == Kind::Pending)
        settle(cells, kind);
    if (cells.kind != kind)
        return admit(cells, kind, QVariant(value));
    pushNull(cells, false);
    pushRaw(cells, value);
    advance();
}

template void ColumnStore::appendOther<qint32>(Cells &, Kind, qint32);
template void ColumnStore::appendOther<double>(Cells &, Kind, double);

void ColumnStore::appendBytes(const char *bytes, qsizetype length)
{
    Cells &cells = next();
    if (cells.kind != Kind::Bytes)
        return admit(cells, Kind::Bytes, QVariant(QByteArray(bytes, length)));
    checkRoom(cells.data.size(), length);
    cells.data.append(bytes, static_cast<size_t>(length));
    pushNull(cells, false);
    pushEnd(cells.ends, cells.data.size());
    advance();
}

void ColumnStore::appendValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        appendNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
        appendInt(value.toInt());
        return;
    case QMetaType::LongLong:
        appendInt64(value.toLongLong());
        return;
    case QMetaType::Double:
        appendDouble(value.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        appendText(QStringView(text));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        appendBytes(bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (moment.isValid() && moment.timeSpec() == Qt::OffsetFromUTC) {
            appendDateTime(moment.toMSecsSinceEpoch(), moment.offsetFromUtc());
            return;
        }
        break; // a moment of another time kind (UTC, a zone) reads back as it was given only as a variant
    }
    default:
        break;
    }
    Cells &cells = next();
    if (cells.kind == Kind::Variant) {
        pushNull(cells, false);
        cells.variants.push_back(value);
        advance();
        return;
    }
    admit(cells, Kind::Variant, value);
}

// ---- reading ----------------------------------------------------------------------------

QVariant ColumnStore::cellValue(const Cells &cells, qsizetype index) const
{
    const auto i = static_cast<size_t>(index);
    if (nullAt(cells, i))
        return {};
    switch (cells.kind) {
    case Kind::Int32:
        return rawAt<qint32>(cells, i * sizeof(qint32));
    case Kind::Int64:
        return rawAt<qint64>(cells, i * sizeof(qint64));
    case Kind::Double:
        return rawAt<double>(cells, i * sizeof(double));
    case Kind::DateTime: {
        if (!cells.offsetsKept)
            return momentValue(cells, rawAt<qint64>(cells, i * sizeof(qint64)), cells.sameOffset);
        const size_t at = i * kKeptMomentWidth;
        return momentValue(cells, rawAt<qint64>(cells, at), rawAt<qint32>(cells, at + sizeof(qint64)));
    }
    case Kind::Text:
        return textValue(cells, i);
    case Kind::Bytes: {
        const quint32 start = i == 0 ? 0 : cells.ends.data()[i - 1];
        return QByteArray(cells.data.data() + start, qsizetype(cells.ends.data()[i] - start));
    }
    case Kind::Variant:
        return cells.variants[i];
    case Kind::Pending:
        return {};
    }
    return {};
}

QVariant ColumnStore::momentValue(const Cells &cells, qint64 msecs, qint32 offset)
{
    constexpr size_t kMade = 64;
    std::vector<MadeMoment> &made = cells.made.kept().moments;
    if (made.empty())
        made.resize(kMade);
    MadeMoment &slot = made[(quint64(msecs) * 0x9E3779B97F4A7C15ull) >> 58];
    if (!slot.value.isValid() || slot.msecs != msecs || slot.offset != offset) {
        if (offset == kOffsetNotAsked) {
            const int local = localOffsetOfWallClock(msecs);
            slot = {msecs, offset, QDateTime::fromMSecsSinceEpoch(msecs - qint64(local) * 1000, Qt::OffsetFromUTC, local)};
        } else {
            slot = {msecs, offset, QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset)};
        }
    }
    return slot.value;
}

QString ColumnStore::textValue(const Cells &cells, size_t i)
{
    const QStringView text = textOf(cells, i);
    constexpr qsizetype kLongestShared = 24;
    constexpr size_t kMade = 64;
    constexpr quint16 kTrial = 4096; // texts looked up before a column that finds few stops
    const bool stopped = cells.textsLooked >= kTrial && cells.textsFound < kTrial / 8;
    if (text.size() > kLongestShared || stopped)
        return text.toString();
    std::vector<QString> &texts = cells.made.kept().texts;
    if (texts.empty())
        texts.resize(kMade);
    quint32 hash = 2166136261u; // FNV-1a
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * 16777619u;
    QString &made = texts[hash % kMade];
    if (cells.textsLooked < kTrial)
        ++cells.textsLooked;
    if (!made.isNull() && QStringView(made) == text) {
        if (cells.textsFound < kTrial)
            ++cells.textsFound;
        return made;
    }
    made = text.toString();
    return made;
}

QString ColumnStore::text(int row, int column) const
{
    const Cells &cells = m_cells[static_cast<size_t>(column)];
    const auto i = static_cast<size_t>(row);
    if (cells.kind != Kind::Text || nullAt(cells, i))
        return {};
    return textValue(cells, i);
}

QVariant ColumnStore::value(int row, int column) const
{
    return cellValue(m_cells[static_cast<size_t>(column)], row);
}

RowSet ColumnStore::toRowSet() const
{
    RowSet rows;
    rows.columns = m_columns;
    rows.rows.reserve(static_cast<size_t>(m_rows));
    for (int r = 0; r < m_rows; ++r) {
        Row &row = rows.rows.emplace_back();
        row.reserve(m_cells.size());
        for (int c = 0; c < columnCount(); ++c)
            row.push_back(value(r, c));
    }
    return rows;
}

void ColumnStore::replaceColumn(int column, ColumnStore &&one)
{
    m_columns[static_cast<size_t>(column)] = std::move(one.m_columns.front());
    m_cells[static_cast<size_t>(column)] = std::move(one.m_cells.front());
}

} // namespace db
