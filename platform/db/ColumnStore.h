#pragma once
// The rows of a result held column by column, as a dataset keeps them: whole numbers and
// floating point as numbers, a moment as its milliseconds and offset, the text of a column in
// one UTF-16 buffer with the end of each cell, blobs likewise, a null bit per cell (none
// written after a column's last null). A cell becomes a QVariant (see Packet.h for what each
// type gives) only when one is asked for, and closing frees a few blocks per column whatever
// the number of rows.
//
// Filling: the cells of a row are appended in column order, one call per cell, row after row.
// A column holds cells of its own type only: a cell of another type (a text stored in an
// integer column of SQLite, say) turns that column into one of plain QVariants, so that every
// cell reads back exactly as it was given. A column of type Unknown takes the type of its first
// value that is not null; integers mixed with reals make it Float, any other mixture String
// (a packet made by hand keeps an untyped column's cells as they are).
// Fixed-length text is kept without its trailing blanks.
// Threading: one thread at a time, readers included (reading keeps the moments it made).
// Ownership: owns its cells; moved, never shared.
#include "platform/db/Packet.h"

#include <QDateTime>
#include <QStringView>
#include <QVariant>
#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace db {

// A growing array of a plain type whose new elements are left for the caller to write (a text
// buffer extended for the next cell is written at once: zeroing it first would be wasted), with
// room for a few elements inside itself, so that a column of a small result allocates nothing.
template <typename T, size_t Inline>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T> && Inline > 0);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer &o) { append(o.data(), o.size()); }
    PodBuffer &operator=(const PodBuffer &o)
    {
        if (this != &o) {
            m_size = 0;
            append(o.data(), o.size());
        }
        return *this;
    }
    PodBuffer(PodBuffer &&o) noexcept { take(o); }
    PodBuffer &operator=(PodBuffer &&o) noexcept
    {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~PodBuffer() { release(); }

    size_t size() const { return m_size; }
    bool onHeap() const { return m_data != m_inline; }
    const T *data() const { return m_data; }
    T *data() { return m_data; }
    // Room for n more elements, uninitialised, at the end; the size grows by n.
    T *extend(size_t n)
    {
        if (m_capacity - m_size < n)
            grow(m_size + n);
        T *at = data() + m_size;
        m_size += static_cast<quint32>(n);
        return at;
    }
    void append(const T *values, size_t n)
    {
        if (n > 0)
            std::memcpy(extend(n), values, n * sizeof(T));
    }
    void reserve(size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    // Elements left in the room already taken.
    size_t spare() const { return m_capacity - m_size; }
    // As extend, the room known to be there (n <= spare()).
    T *extendWithin(size_t n)
    {
        T *at = data() + m_size;
        m_size += static_cast<quint32>(n);
        return at;
    }
    void truncate(size_t n) { m_size = static_cast<quint32>(std::min<size_t>(m_size, n)); }
    void clear()
    {
        release();
        m_size = 0;
    }
    void shrinkToFit()
    {
        if (onHeap() && m_capacity > m_size && m_size > Inline) {
            T *smaller = static_cast<T *>(std::realloc(m_data, m_size * sizeof(T)));
            if (smaller) {
                m_data = smaller;
                m_capacity = m_size;
            }
        }
    }

private:
    [[gnu::noinline]] void grow(size_t needed)
    {
        // The sizes are kept in 32 bits: a column's buffer of 4 G elements is refused.
        if (needed > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        const size_t capacity = std::min<size_t>(std::max<size_t>(needed, size_t(m_capacity) * 2),
                                                 std::numeric_limits<quint32>::max());
        const bool onHeap = this->onHeap();
        T *heap = static_cast<T *>(onHeap ? std::realloc(m_data, capacity * sizeof(T)) : std::malloc(capacity * sizeof(T)));
        if (!heap)
            throw std::bad_alloc();
        if (!onHeap)
            std::memcpy(heap, m_inline, m_size * sizeof(T));
        m_data = heap;
        m_capacity = static_cast<quint32>(capacity);
    }
    void release()
    {
        if (onHeap()) { // most buffers of a small result never leave their room inside
            std::free(m_data);
            m_data = m_inline;
            m_capacity = Inline;
        }
    }
    void take(PodBuffer &o)
    {
        m_size = o.m_size;
        if (o.onHeap()) {
            m_data = std::exchange(o.m_data, o.m_inline);
            m_capacity = std::exchange(o.m_capacity, Inline);
        } else {
            std::memcpy(m_inline, o.m_inline, m_size * sizeof(T));
        }
        o.m_size = 0;
    }

    // The elements: the room inside or a block of the heap. Kept, not chosen on each access,
    // since every cell's write asks for it.
    T *m_data = m_inline;
    quint32 m_size = 0;
    quint32 m_capacity = Inline;
    T m_inline[Inline];
};

// The hour of a moment of the wall clock given as milliseconds since 1970-01-01T00:00: the hours
// since then, rounded down (before 1970 too).
constexpr qint64 hourOfWallClock(qint64 wallMsecs)
{
    constexpr qint64 kMsecsPerHour = 3600 * 1000;
    return wallMsecs >= 0 ? wallMsecs / kMsecsPerHour : -((kMsecsPerHour - 1 - wallMsecs) / kMsecsPerHour);
}

// The local offset from UTC, in seconds, of the moments of an hour of the local wall clock (see
// hourOfWallClock); asked of the system once per hour of the calendar.
DB_EXPORT int localOffsetOfHour(qint64 hour);
// The same of a moment of the local wall clock given as its date and time as if they were UTC
// (milliseconds since 1970-01-01T00:00).
inline int localOffsetOfWallClock(qint64 wallMsecs) { return localOffsetOfHour(hourOfWallClock(wallMsecs)); }

// The length of a text in UTF-8 without its trailing blanks. A fixed-length text is mostly
// blanks: they are passed over 32, then eight at a time, and the blanks that end the last eight
// bytes with a character are counted at once.
inline qsizetype lengthWithoutTrailingBlanks(const char *text, qsizetype length)
{
    constexpr quint64 kEightBlanks = 0x2020202020202020ull;
    // The blanks that end eight bytes, the last of them at the highest address.
    const auto blanksEnding = [](quint64 eight) {
        const quint64 other = eight ^ kEightBlanks; // zero where a byte is a blank
        if constexpr (std::endian::native == std::endian::little)
            return std::countl_zero(other) / 8;
        else
            return std::countr_zero(other) / 8;
    };
    const qsizetype whole = length;
    while (length >= 32) {
        quint64 last[4];
        std::memcpy(last, text + length - 32, sizeof last);
        if (((last[0] ^ kEightBlanks) | (last[1] ^ kEightBlanks) | (last[2] ^ kEightBlanks) | (last[3] ^ kEightBlanks)) != 0)
            break;
        length -= 32;
    }
    while (length >= 8) {
        quint64 last;
        std::memcpy(&last, text + length - 8, sizeof last);
        if (last != kEightBlanks)
            return length - blanksEnding(last);
        length -= 8;
    }
    if (whole >= 8) {
        // Fewer than eight bytes left, and blanks after them past the eighth: the first eight read.
        quint64 first;
        std::memcpy(&first, text, sizeof first);
        return 8 - blanksEnding(first);
    }
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

namespace detail {
// ASCII widened to UTF-16 a block at a time: the compiler makes one unpacking instruction of
// each block of four or eight bytes.
template <typename Bytes, typename Units>
void widenBlock(const char *from, char16_t *to)
{
    Bytes bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    const Units units = __builtin_convertvector(bytes, Units);
    std::memcpy(to, &units, sizeof units);
}
using Bytes8 = unsigned char __attribute__((vector_size(8)));
using Units8 = quint16 __attribute__((vector_size(16)));
using Bytes4 = unsigned char __attribute__((vector_size(4)));
using Units4 = quint16 __attribute__((vector_size(8)));

// A text of up to sixteen bytes, all ASCII, widened to out, each byte to its unit; false, out
// left as scratch of length units, for a text with any other byte. The blocks overlap rather
// than read past the end: two of eight, two of four, or the first, middle and last byte.
inline bool widenShortAscii(const char *text, qsizetype length, char16_t *out)
{
    if (length >= 8) {
        quint64 first, last;
        std::memcpy(&first, text, sizeof first);
        std::memcpy(&last, text + length - 8, sizeof last);
        if ((first | last) & 0x8080808080808080ull)
            return false;
        widenBlock<Bytes8, Units8>(text, out);
        widenBlock<Bytes8, Units8>(text + length - 8, out + length - 8);
        return true;
    }
    if (length >= 4) {
        quint32 first, last;
        std::memcpy(&first, text, sizeof first);
        std::memcpy(&last, text + length - 4, sizeof last);
        if ((first | last) & 0x80808080u)
            return false;
        widenBlock<Bytes4, Units4>(text, out);
        widenBlock<Bytes4, Units4>(text + length - 4, out + length - 4);
        return true;
    }
    if (length > 0) { // a code, a flag
        const auto first = static_cast<unsigned char>(text[0]);
        const auto middle = static_cast<unsigned char>(text[length / 2]);
        const auto last = static_cast<unsigned char>(text[length - 1]);
        if (((first | middle | last) & 0x80) != 0)
            return false;
        out[0] = first;
        out[length / 2] = middle;
        out[length - 1] = last;
    }
    return true;
}
} // namespace detail

class DB_EXPORT ColumnStore {
public:
    // How a column keeps its cells.
    enum class Kind : quint8 { Pending, Int32, Int64, Double, DateTime, Text, Bytes, Variant };

    ColumnStore() = default;
    explicit ColumnStore(std::vector<Column> columns);
    // The rows of a packet made by hand (a test, a dataset given its rows), each cell as it is.
    // Raises core::Error for a row of another width than the columns'.
    ColumnStore(RowSet &&rows); // NOLINT(google-explicit-constructor): a packet is a store
    ColumnStore(const RowSet &rows); // NOLINT(google-explicit-constructor)

    ColumnStore(ColumnStore &&) noexcept = default;
    ColumnStore &operator=(ColumnStore &&) noexcept = default;
    ColumnStore(const ColumnStore &) = default;
    ColumnStore &operator=(const ColumnStore &) = default;

    const std::vector<Column> &columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    // Complete rows; a row being appended counts once its last cell is in.
    int rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    // Cells of a row appended but not yet all of them.
    bool hasPartialRow() const { return m_nextColumn != 0; }
    Kind kind(int column) const { return m_cells.at(static_cast<size_t>(column)).kind; }

    // ---- filling ------------------------------------------------------------------------
    void reserveRows(qsizetype rows);
    // The room the text of each column took (the bytes of a blob column, nothing for the
    // others), written into room: a reader filling a store of the same result again reserves
    // as much with reserveText, since the rows alone say little of how long their texts are.
    void textRoom(std::vector<size_t> &room) const;
    // Room made for as much, column by column; a room of another width than the columns' is
    // passed over.
    void reserveText(const std::vector<size_t> &room);
    void appendNull();
    // A cell of the column's own kind is written in place; the rest (a column's first value,
    // a stranger) out of line.
    void appendInt(qint32 value)
    {
        Cells &cells = next();
        if (cells.kind != Kind::Int32) [[unlikely]]
            return appendOther(cells, Kind::Int32, value);
        pushNull(cells, false);
        pushRaw(cells, value);
        advance();
    }
    void appendInt64(qint64 value);
    void appendDouble(double value)
    {
        Cells &cells = next();
        if (cells.kind != Kind::Double) [[unlikely]]
            return appendOther(cells, Kind::Double, value);
        pushNull(cells, false);
        pushRaw(cells, value);
        advance();
    }
    void appendText(const char16_t *text, qsizetype length);
    void appendText(QStringView text) { appendText(text.utf16(), text.size()); }
    void appendUtf8(const char *text, qsizetype length)
    {
        Cells &cells = next();
        if (cells.kind != Kind::Text) [[unlikely]]
            return appendUtf8Other(cells, text, length);
        appendUtf8To(cells, text, length);
        advance();
    }
    // A moment: milliseconds since 1970-01-01T00:00Z and the offset of its wall clock from UTC
    // (within a day of it, as every zone's is).
    void appendDateTime(qint64 utcMsecs, int offsetSeconds)
    {
        Cells &cells = next();
        if (cells.kind != Kind::DateTime)
            return admitDateTime(cells, utcMsecs, offsetSeconds);
        pushNull(cells, false);
        pushMoment(cells, utcMsecs, static_cast<qint32>(offsetSeconds));
        advance();
    }
    // A moment of the local wall clock: its date and time as if they were UTC, in milliseconds
    // since 1970-01-01T00:00. Its local offset is asked when the cell is read (once per hour of
    // the calendar): most cells of a large result are never read one by one.
    void appendWallClock(qint64 wallMsecs)
    {
        Cells &cells = next();
        if (cells.kind != Kind::DateTime) [[unlikely]]
            return admitWallClock(cells, wallMsecs);
        pushNull(cells, false);
        pushMoment(cells, wallMsecs, kOffsetNotAsked);
        advance();
    }
    void appendBytes(const char *bytes, qsizetype length);
    // Any cell, by its variant type; null for an invalid or null variant.
    void appendValue(const QVariant &value);
    // Drops what was reserved beyond the cells held.
    void squeeze();

    // ---- filling a row by its columns' places ----------------------------------------------
    // A reader that knows its columns puts each cell of a row straight into its column (in any
    // order, each column once) and then ends the row; nothing counts the columns cell by cell.
    // A cell its column does not hold as it is (a column's first value, a stranger) takes the
    // way of the appends above, with the same result. A row is a row once ended: a throw
    // before that leaves the store unfit for use.
    // The null of a column with room for it written in line; the call out of line keeps the
    // registers the rest needs from being saved on every null.
    void putNull(size_t column)
    {
        if (!putNullWithin(m_cells[column])) [[unlikely]]
            putNullOther(column);
    }
    void putInt(size_t column, qint32 value)
    {
        Cells &cells = m_cells[column];
        if (cells.kind != Kind::Int32) [[unlikely]]
            return putOther(column, [this, value] { appendInt(value); });
        pushNull(cells, false);
        pushRaw(cells, value);
    }
    void putDouble(size_t column, double value)
    {
        Cells &cells = m_cells[column];
        if (cells.kind != Kind::Double) [[unlikely]]
            return putOther(column, [this, value] { appendDouble(value); });
        pushNull(cells, false);
        pushRaw(cells, value);
    }
    // A whole number of an untyped column (an expression, a cast): its first cell settles the
    // column as whole numbers here in line, as the append would; a re-run query's row of one such
    // cell so costs no call.
    void putUntypedInt(size_t column, qint32 value)
    {
        Cells &cells = m_cells[column];
        if (cells.kind == Kind::Pending && cells.count == 0) {
            cells.kind = Kind::Int32;
            cells.untyped = true;
            m_columns[column].type = typeOfKind(Kind::Int32);
        } else if (cells.kind != Kind::Int32) [[unlikely]] {
            return putOther(column, [this, value] { appendInt(value); });
        }
        pushNull(cells, false);
        pushRaw(cells, value);
    }
    // A moment of the local wall clock, as appendWallClock takes it.
    void putWallClock(size_t column, qint64 wallMsecs)
    {
        Cells &cells = m_cells[column];
        if (cells.kind != Kind::DateTime) [[unlikely]]
            return putOther(column, [this, wallMsecs] { appendWallClock(wallMsecs); });
        pushNull(cells, false);
        pushMoment(cells, wallMsecs, kOffsetNotAsked);
    }
    // Inline whatever the compiler thinks of its size: it is the cell of most columns.
    [[gnu::always_inline]] void putUtf8(size_t column, const char *text, qsizetype length)
    {
        Cells &cells = m_cells[column];
        if (cells.kind != Kind::Text) [[unlikely]]
            return putUtf8Other(column, text, length);
        // What the database keeps of a fixed-length text has mostly lost its blanks already (a
        // save drops them): one byte tells, before the blanks are looked for.
        if (cells.trim && length > 0 && text[length - 1] == ' ')
            length = lengthWithoutTrailingBlanks(text, length);
        // A short text of ASCII with room for it (and its end, when the column keeps ends):
        // written without a check more (the room keeps every count within 32 bits).
        if (length <= kShortText && cells.chars.spare() >= size_t(length)
            && detail::widenShortAscii(text, length, cells.chars.data() + cells.chars.size())) [[likely]] {
            if (cells.sameLength == length) {
                cells.chars.extendWithin(size_t(length));
                ++cells.count; // not null
                return;
            }
            if (cells.sameLength == kEndsKept && cells.ends.spare() > 0) {
                cells.chars.extendWithin(size_t(length));
                *cells.ends.extendWithin(1) = static_cast<quint32>(cells.chars.size());
                ++cells.count;
                return;
            }
            if (cells.count == 0) { // the column's first cell gives its length (a point query's row)
                cells.sameLength = static_cast<qint16>(length);
                cells.chars.extendWithin(size_t(length));
                ++cells.count;
                return;
            }
        }
        putUtf8Other(column, text, length);
    }
    // Any other cell at a column's place: append makes it with one of the appends above.
    template <typename Append>
    void putOther(size_t column, Append &&append)
    {
        m_nextColumn = column;
        const int rows = m_rows;
        append();
        m_rows = rows; // the last column's append counted the row: endRow does
    }
    void endRow()
    {
        m_nextColumn = 0;
        ++m_rows;
    }

    // ---- re-running -----------------------------------------------------------------------
    // The store's rows dropped, every buffer of theirs freed, and its columns' room handed on to
    // hold the next result of the same shape (see refill); this store is left empty, without
    // columns. A query re-run with new values so makes no store of its own.
    ColumnStore takeRoom();
    // The same, the room handed into room in place (what room held before goes): a closed
    // dataset keeps it without a store made and dropped on the way.
    void giveRoomTo(ColumnStore &room);
    // The rows and columns of the two stores exchanged.
    void swap(ColumnStore &other) noexcept
    {
        m_columns.swap(other.m_columns);
        m_cells.swap(other.m_cells);
        std::swap(m_rows, other.m_rows);
        std::swap(m_roomEmptied, other.m_roomEmptied);
        std::swap(m_nextColumn, other.m_nextColumn);
        std::swap(m_reservedRows, other.m_reservedRows);
    }
    // Emptied to hold the rows of these columns, as ColumnStore(columns) would be: the room of a
    // store of as many columns is kept, any other is made anew.
    void refill(const std::vector<Column> &columns);

    // ---- reading ------------------------------------------------------------------------
    bool isNull(int row, int column) const { return nullAt(m_cells[static_cast<size_t>(column)], static_cast<size_t>(row)); }
    QVariant value(int row, int column) const;
    // The text of a cell of a Text column (empty for null), where it lies, and as a QString.
    QStringView textAt(int row, int column) const
    {
        const Cells &cells = m_cells[static_cast<size_t>(column)];
        const auto i = static_cast<size_t>(row);
        if (cells.kind != Kind::Text || nullAt(cells, i))
            return {};
        return textOf(cells, i);
    }
    QString text(int row, int column) const;
    // Every row as variants: for a reader of a few rows that wants them all.
    RowSet toRowSet() const;

    // The column put in another form once: each cell replaced by convert(cell) and the column
    // typed as given. A throw leaves the store as it was.
    template <typename Convert>
    void convertColumn(int column, const Column &as, Convert &&convert)
    {
        ColumnStore one(std::vector<Column>{as});
        one.reserveRows(m_rows);
        for (int r = 0; r < m_rows; ++r)
            one.appendValue(convert(value(r, column)));
        replaceColumn(column, std::move(one));
    }

private:
    // DateTime: the moments last made, by the cell's milliseconds and offset (kOffsetNotAsked for
    // a wall clock), so that the many rows of one moment share one QDateTime (each costs an
    // allocation to make) and one wall clock asks for its offset once.
    struct MadeMoment {
        qint64 msecs = 0;
        qint32 offset = 0;
        QVariant value;
    };
    // What the reads of a column made: made on the first read that keeps something (a result
    // only written or read in place has none to free), and not copied with the column.
    class MadeValues {
    public:
        struct Kept {
            std::vector<MadeMoment> moments;
            // Text: short texts last made, by their characters, so that the many rows of one code
            // share one QString; a column that finds few again (names, identifications) stops.
            std::vector<QString> texts;
        };
        MadeValues() noexcept = default;
        MadeValues(const MadeValues &) noexcept {}
        MadeValues &operator=(const MadeValues &) noexcept
        {
            m_kept.reset();
            return *this;
        }
        MadeValues(MadeValues &&) noexcept = default;
        MadeValues &operator=(MadeValues &&) noexcept = default;
        void clear() noexcept { m_kept.reset(); }
        bool holdsAny() const { return m_kept != nullptr; }
        Kept &kept() const
        {
            if (!m_kept)
                m_kept = std::make_unique<Kept>();
            return *m_kept;
        }

    private:
        mutable std::unique_ptr<Kept> m_kept;
    };
    struct Cells {
        // Provided, so that a vector of them is not zeroed whole first: the room inside the
        // buffers is written before it is read.
        Cells() noexcept {}
        // As made, its buffers' blocks freed (keep every member here): field by field, since a
        // whole new Cells moved in costs ten times as much and a re-run query empties its cells.
        void clear() noexcept
        {
            kind = Kind::Pending;
            trim = untyped = false;
            sameLength = 0;
            offsetsKept = false;
            sameOffset = kOffsetNotAsked;
            count = 0;
            textsLooked = textsFound = 0;
            nulls.clear();
            data.clear();
            chars.clear();
            ends.clear();
            if (variants.capacity() > 0)
                std::vector<QVariant>().swap(variants);
            made.clear();
        }
        bool holdsBlocks() const
        {
            return nulls.onHeap() || data.onHeap() || chars.onHeap() || ends.onHeap() || variants.capacity() > 0
                   || made.holdsAny();
        }
        Kind kind = Kind::Pending;
        bool trim = false;                 // fixed-length text: trailing blanks dropped
        bool untyped = false;              // typed by its values (see the rule above)
        // Text: while every cell has this many characters, cell i is the characters from i times
        // it, and no ends are kept (a column of codes or flags); kEndsKept once they differ.
        qint16 sameLength = 0;
        // DateTime: while every moment has the offset sameOffset (a wall clock's kOffsetNotAsked,
        // mostly), a cell is its milliseconds alone; once one differs, its offset follows each.
        bool offsetsKept = false;
        qint32 sameOffset = kOffsetNotAsked;
        quint32 count = 0;                 // cells held
        mutable quint16 textsLooked = 0;   // see MadeValues::Kept::texts
        mutable quint16 textsFound = 0;
        PodBuffer<quint8, 8> nulls;        // a bit per cell, up to the last null (see pushNull)
        // Int32: 4 bytes a cell; Int64, Double: 8; DateTime: 8, the milliseconds, and 12 with the
        // offset after them once offsetsKept;
        // Bytes: the bytes of every cell, one after the other.
        // The room inside each buffer is small: a column holds one of them, and the columns of a
        // point query's row fit in a block the allocator hands out fastest.
        PodBuffer<char, 8> data;
        PodBuffer<char16_t, 24> chars;     // Text: the characters of every cell (a name fits inside)
        PodBuffer<quint32, 2> ends;        // Bytes, Text of kEndsKept: where each cell ends
        std::vector<QVariant> variants;    // Variant
        MadeValues made;                   // made by the reads, kept for the next ones
    };
    // A null written within the room of its column's cells; false, nothing written, when there is
    // no room or the column holds no cells of its own kind yet.
    static bool putNullWithin(Cells &cells)
    {
        if (hasNullRoom(cells)) [[likely]] {
            // Each width written as a constant, as appendNull does (see widthOf).
            const auto zeros = [&cells](auto width) {
                if (cells.data.spare() < width)
                    return false;
                std::memset(cells.data.extendWithin(width), 0, width);
                return true;
            };
            bool put = false;
            switch (cells.kind) {
            case Kind::Text:
                if (cells.sameLength == kEndsKept) {
                    put = cells.ends.spare() > 0;
                    if (put)
                        *cells.ends.extendWithin(1) = static_cast<quint32>(cells.chars.size());
                } else if (cells.sameLength <= kLongestSameNull) {
                    const auto length = size_t(cells.sameLength);
                    put = cells.chars.spare() >= length;
                    if (put && length > 0)
                        std::memset(cells.chars.extendWithin(length), 0, length * sizeof(char16_t));
                }
                break;
            case Kind::Int32:
                put = zeros(std::integral_constant<size_t, sizeof(qint32)>());
                break;
            case Kind::Double:
                put = zeros(std::integral_constant<size_t, sizeof(double)>());
                break;
            case Kind::DateTime:
                put = cells.offsetsKept ? zeros(std::integral_constant<size_t, kKeptMomentWidth>())
                                        : zeros(std::integral_constant<size_t, sizeof(qint64)>());
                break;
            default:
                break;
            }
            if (put) {
                pushNullWithin(cells);
                return true;
            }
        }
        return false;
    }
    // The null bits of a column reach only as far as its last null: a column without nulls writes
    // none, and a cell past them is not null.
    static void pushNull(Cells &cells, bool null)
    {
        if (null)
            markNull<false>(cells);
        ++cells.count;
    }
    // Room for the null bit of the next cell.
    static bool hasNullRoom(const Cells &cells) { return size_t(cells.count >> 3) < cells.nulls.size() + cells.nulls.spare(); }
    // A null within the room of its bit (hasNullRoom).
    static void pushNullWithin(Cells &cells)
    {
        markNull<true>(cells);
        ++cells.count;
    }
    // The bit of the next cell set. Past the bits held, the bytes up to its own are taken and
    // written whole, zeros and then the bit, not read back: a byte a library's memset has just
    // written is slow to read again.
    template <bool Within>
    static void markNull(Cells &cells)
    {
        const size_t byte = cells.count >> 3;
        const auto bit = quint8(1u << (cells.count & 7));
        const size_t held = cells.nulls.size();
        if (byte < held) {
            cells.nulls.data()[byte] |= bit;
            return;
        }
        const size_t more = byte + 1 - held;
        quint8 *at = Within ? cells.nulls.extendWithin(more) : cells.nulls.extend(more);
        if (more > 1)
            std::memset(at, 0, more - 1);
        at[more - 1] = bit;
    }
    // The longest text put in place without the general conversion (see widenShortAscii).
    static constexpr qsizetype kShortText = 16;
    // Text: the cells of a column keep their ends (Cells::sameLength).
    static constexpr qint16 kEndsKept = -1;
    // The longest length a column of texts of one length keeps without ends: beyond it an end
    // costs little beside the characters.
    static constexpr qint16 kLongestSame = 255;
    // The longest length whose null (as many characters of zero) costs no more than an end
    // would: a null of a column of longer texts gives the column its ends.
    static constexpr qint16 kLongestSameNull = 2;
    // The characters of a cell of a Text column.
    static QStringView textOf(const Cells &cells, size_t i)
    {
        if (cells.sameLength != kEndsKept) {
            const auto length = size_t(cells.sameLength);
            return QStringView(cells.chars.data() + i * length, qsizetype(length));
        }
        const quint32 start = i == 0 ? 0 : cells.ends.data()[i - 1];
        return QStringView(cells.chars.data() + start, qsizetype(cells.ends.data()[i] - start));
    }
    // The end of the text cell being written (the next one; its characters from start to the end
    // of chars), before it is counted.
    void endText(Cells &cells, size_t start)
    {
        const size_t length = cells.chars.size() - start;
        if (cells.sameLength == kEndsKept)
            pushEnd(cells.ends, cells.chars.size());
        else if (size_t(cells.sameLength) != length)
            endOtherLength(cells, start);
    }
    [[gnu::noinline]] void endOtherLength(Cells &cells, size_t start);
    // The ends of the cells held, each of the column's one length, written: the column keeps ends from now on.
    void keepEnds(Cells &cells) const;
    // The null of a Text column's next cell, before it is counted.
    void nullText(Cells &cells);
    // DateTime: the offset of a cell of the local wall clock, whose milliseconds are that clock's
    // until the cell is read (no zone is this far from UTC).
    static constexpr qint32 kOffsetNotAsked = std::numeric_limits<qint32>::min();
    // A moment's cell with its offset kept after its milliseconds (Cells::offsetsKept).
    static constexpr size_t kKeptMomentWidth = sizeof(qint64) + sizeof(qint32);
    static size_t momentWidth(const Cells &cells) { return cells.offsetsKept ? kKeptMomentWidth : sizeof(qint64); }
    static void pushMoment(Cells &cells, qint64 msecs, qint32 offset)
    {
        if (!cells.offsetsKept && offset == cells.sameOffset) [[likely]] {
            pushRaw(cells, msecs);
            return;
        }
        pushMomentOther(cells, msecs, offset);
    }
    [[gnu::noinline]] static void pushMomentOther(Cells &cells, qint64 msecs, qint32 offset);
    // Whether the first n cells are all null (none held is too).
    static bool allNull(const Cells &cells, size_t n);
    static bool nullAt(const Cells &cells, size_t i)
    {
        const size_t byte = i >> 3;
        return byte < cells.nulls.size() && (cells.nulls.data()[byte] & (1u << (i & 7))) != 0;
    }
    template <typename V>
    static void pushRaw(Cells &cells, V value)
    {
        std::memcpy(cells.data.extend(sizeof(V)), &value, sizeof(V));
    }
    template <typename V>
    static V rawAt(const Cells &cells, size_t at)
    {
        V value;
        std::memcpy(&value, cells.data.data() + at, sizeof(V));
        return value;
    }
    static constexpr size_t widthOf(Kind kind)
    {
        switch (kind) {
        case Kind::Int32:
            return sizeof(qint32);
        case Kind::Int64:
        case Kind::Double:
            return sizeof(qint64);
        case Kind::DateTime:
            return sizeof(qint64); // without its offset (see Cells::offsetsKept)
        default:
            return 0;
        }
    }

    Cells &next()
    {
        if (m_cells.empty())
            throwNoColumns();
        return m_cells[m_nextColumn];
    }
    void advance()
    {
        // The last column told by its place: the size of a vector of Cells costs a division.
        if (&m_cells[m_nextColumn] == &m_cells.back()) {
            m_nextColumn = 0;
            ++m_rows;
        } else {
            ++m_nextColumn;
        }
    }
    [[noreturn]] static void throwNoColumns();
    void startKind(Cells &cells, Kind kind);
    // An untyped column takes the kind of its first value that is not null; before its first
    // cell (a result's first row) there are no places to make for the nulls before it.
    void settle(Cells &cells, Kind kind)
    {
        if (cells.count == 0) {
            cells.kind = kind;
            m_columns[m_nextColumn].type = typeOfKind(kind);
        } else {
            startKind(cells, kind);
        }
        cells.untyped = true;
    }
    // The type an untyped column takes from the kind of its first value.
    static constexpr FieldType typeOfKind(Kind kind)
    {
        switch (kind) {
        case Kind::Int32:
            return FieldType::Integer;
        case Kind::Int64:
        case Kind::Double:
            return FieldType::Float;
        case Kind::DateTime:
            return FieldType::DateTime;
        case Kind::Bytes:
            return FieldType::Blob;
        case Kind::Pending:
            return FieldType::Unknown;
        default:
            return FieldType::String;
        }
    }
    // A cell of another kind than its column's: the column settles or becomes one of variants.
    void admit(Cells &cells, Kind kind, const QVariant &value);
    void admitDateTime(Cells &cells, qint64 utcMsecs, int offsetSeconds);
    void admitWallClock(Cells &cells, qint64 wallMsecs);
    // A number for a column not (yet) of its kind.
    template <typename V>
    void appendOther(Cells &cells, Kind kind, V value);
    static Cells emptiedLike(const Cells &cells, Kind kind);
    void toVariants(Cells &cells);
    void toDoubles(Cells &cells);
    void toTexts(Cells &cells);
    QVariant cellValue(const Cells &cells, qsizetype index) const;
    static QVariant momentValue(const Cells &cells, qint64 msecs, qint32 offset);
    static QString textValue(const Cells &cells, size_t index);
    // A column's buffers count in 32 bits: a result that would pass that is refused whole, with
    // the column named, before anything is written past it.
    void pushEnd(PodBuffer<quint32, 2> &ends, size_t end) const
    {
        if (end > std::numeric_limits<quint32>::max()) [[unlikely]]
            throwColumnTooLarge();
        *ends.extend(1) = static_cast<quint32>(end);
    }
    void checkRoom(size_t held, qsizetype more) const
    {
        if (more < 0 || held + static_cast<size_t>(more) > std::numeric_limits<quint32>::max()) [[unlikely]]
            throwColumnTooLarge();
    }
    [[noreturn]] void throwColumnTooLarge() const;
    void replaceColumn(int column, ColumnStore &&one);
    // The text of a cell, UTF-8 or UTF-16 appended to the column's buffer; trailing blanks
    // dropped in a fixed-length column.
    void appendUtf8To(Cells &cells, const char *text, qsizetype length);
    void appendUtf8Other(Cells &cells, const char *text, qsizetype length);
    [[gnu::noinline]] void putUtf8Other(size_t column, const char *text, qsizetype length);
    [[gnu::noinline]] void putNullOther(size_t column);
    void appendUtf16To(Cells &cells, const char16_t *text, qsizetype length);
    void trimEnd(Cells &cells, size_t start);

    std::vector<Column> m_columns;
    std::vector<Cells> m_cells;
    int m_rows = 0;
    // Every cell emptied by giveRoomTo, as made but for its kind: refill need not empty a cell
    // nothing was put in since.
    bool m_roomEmptied = false;
    size_t m_nextColumn = 0;
    // The rows reserveRows made room for: a column that comes to keep ends takes as many.
    size_t m_reservedRows = 0;
};

} // namespace db
