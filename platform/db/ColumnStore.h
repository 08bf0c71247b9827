#pragma once
// The rows of a result held column by column, as a dataset keeps them: whole numbers and
// floating point as numbers, a moment as its milliseconds and offset, the text of a column in
// one UTF-16 buffer with the end of each cell, blobs likewise, a null bit per cell. A cell
// becomes a QVariant (see Packet.h for what each type gives) only when one is asked for, and
// closing frees a few blocks per column whatever the number of rows.
//
// Filling: the cells of a row are appended in column order, one call per cell, row after row.
// A column holds cells of its own type only: a cell of another type (a text stored in an
// integer column of SQLite, say) turns that column into one of plain QVariants, so that every
// cell reads back exactly as it was given. A column of type Unknown takes the type of its first
// value that is not null; integers mixed with reals make it Float, any other mixture String
// (a packet made by hand keeps an untyped column's cells as they are).
// Fixed-length text is kept without its trailing blanks.
// Threading: one thread at a time. Ownership: owns its cells; moved, never shared.
#include "platform/db/Packet.h"

#include <QDateTime>
#include <QStringView>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace db {

// A growing array of a plain type whose new elements are left for the caller to write: a text
// buffer extended for the next cell is written at once, so neither zeroing it first nor a
// call per element is wanted.
template <typename T>
class PodBuffer {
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
    PodBuffer(PodBuffer &&o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_size(std::exchange(o.m_size, 0)),
          m_capacity(std::exchange(o.m_capacity, 0))
    {
    }
    PodBuffer &operator=(PodBuffer &&o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        return *this;
    }
    ~PodBuffer() { std::free(m_data); }

    size_t size() const { return m_size; }
    const T *data() const { return m_data; }
    T *data() { return m_data; }
    const T &operator[](size_t i) const { return m_data[i]; }
    // Room for n more elements, uninitialised, at the end; the size grows by n.
    T *extend(size_t n)
    {
        if (m_capacity - m_size < n)
            grow(m_size + n);
        T *at = m_data + m_size;
        m_size += n;
        return at;
    }
    void append(const T *values, size_t n)
    {
        if (n > 0)
            std::memcpy(extend(n), values, n * sizeof(T));
    }
    void truncate(size_t n) { m_size = std::min(m_size, n); }
    void shrinkToFit()
    {
        if (m_capacity > m_size)
            reallocate(m_size);
    }

private:
    void grow(size_t needed) { reallocate(std::max(needed, m_capacity * 2 + 64 / sizeof(T))); }
    void reallocate(size_t capacity)
    {
        if (capacity == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            return;
        }
        T *data = static_cast<T *>(std::realloc(m_data, capacity * sizeof(T)));
        if (!data)
            throw std::bad_alloc();
        m_data = data;
        m_capacity = capacity;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The local offset from UTC, in seconds, of a moment of the local wall clock given as its date
// and time as if they were UTC (milliseconds since 1970-01-01T00:00); asked of the system once
// per hour of the calendar.
DB_EXPORT int localOffsetOfWallClock(qint64 wallMsecs);

class DB_EXPORT ColumnStore {
public:
    // How a column keeps its cells.
    enum class Kind { Pending, Int32, Int64, Double, DateTime, Text, Bytes, Variant };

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
    void appendNull();
    void appendInt(qint32 value)
    {
        Cells &cells = next();
        if (cells.kind != Kind::Int32)
            return admit(cells, Kind::Int32, QVariant(value));
        cells.nulls.push_back(false);
        cells.int32s.push_back(value);
        advance();
    }
    void appendInt64(qint64 value);
    void appendDouble(double value)
    {
        Cells &cells = next();
        if (cells.kind != Kind::Double)
            return admit(cells, Kind::Double, QVariant(value));
        cells.nulls.push_back(false);
        cells.doubles.push_back(value);
        advance();
    }
    void appendText(const char16_t *text, qsizetype length);
    void appendText(QStringView text) { appendText(text.utf16(), text.size()); }
    void appendUtf8(const char *text, qsizetype length)
    {
        Cells &cells = next();
        if (cells.kind != Kind::Text)
            return appendUtf8Stranger(cells, text, length);
        appendUtf8To(cells, text, length);
        advance();
    }
    // A moment: milliseconds since 1970-01-01T00:00Z and the offset of its wall clock from UTC.
    void appendDateTime(qint64 utcMsecs, int offsetSeconds);
    // A moment of the local wall clock: its date and time as if they were UTC, in milliseconds
    // since 1970-01-01T00:00; the local offset of that moment is found (once per hour of the
    // calendar, not once per cell).
    void appendWallClock(qint64 wallMsecs)
    {
        Cells &cells = next();
        // The rows of a result often share the hour of their moments: its offset is kept.
        const qint64 hour = wallMsecs >= 0 ? wallMsecs / kMsecsPerHour : -((kMsecsPerHour - 1 - wallMsecs) / kMsecsPerHour);
        if (hour != cells.lastHour) {
            cells.lastOffset = localOffsetOfWallClock(wallMsecs);
            cells.lastHour = hour;
        }
        appendDateTime(wallMsecs - qint64(cells.lastOffset) * 1000, cells.lastOffset);
    }
    void appendBytes(const char *bytes, qsizetype length);
    // Any cell, by its variant type; null for an invalid or null variant.
    void appendValue(const QVariant &value);
    // Drops what was reserved beyond the cells held.
    void squeeze();

    // ---- reading ------------------------------------------------------------------------
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    // The text of a cell of a Text column (empty for null).
    QStringView textAt(int row, int column) const;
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
    static constexpr qint64 kMsecsPerHour = 3600 * 1000;
    struct Cells {
        Kind kind = Kind::Pending;
        bool trim = false;                 // fixed-length text: trailing blanks dropped
        bool untyped = false;              // typed by its values (see the rule above)
        int lastOffset = 0;                // the local offset of the hour of the last wall clock
        qint64 lastHour = std::numeric_limits<qint64>::min();
        std::vector<bool> nulls;           // one per cell
        std::vector<qint32> int32s;        // Int32; DateTime: the offset in seconds
        std::vector<qint64> int64s;        // Int64; DateTime: milliseconds since the epoch
        std::vector<double> doubles;       // Double
        PodBuffer<char16_t> chars;         // Text
        PodBuffer<char> bytes;             // Bytes
        std::vector<quint32> ends;         // Text, Bytes: where each cell ends in its buffer
        std::vector<QVariant> variants;    // Variant
        qsizetype size() const { return static_cast<qsizetype>(nulls.size()); }
    };

    Cells &next()
    {
        if (m_cells.empty())
            throwNoColumns();
        return m_cells[m_nextColumn];
    }
    void advance()
    {
        if (++m_nextColumn == m_cells.size()) {
            m_nextColumn = 0;
            ++m_rows;
        }
    }
    [[noreturn]] static void throwNoColumns();
    void startKind(Cells &cells, Kind kind);
    // A cell of another kind than its column's: the column settles or becomes one of variants.
    void admit(Cells &cells, Kind kind, const QVariant &value);
    void toVariants(Cells &cells);
    void toDoubles(Cells &cells);
    void toTexts(Cells &cells);
    QVariant cellValue(const Cells &cells, qsizetype index) const;
    void pushEnd(std::vector<quint32> &ends, size_t end);
    void replaceColumn(int column, ColumnStore &&one);
    // The text of a cell, UTF-8 or UTF-16 appended to the column's buffer; trailing blanks
    // dropped in a fixed-length column.
    void appendUtf8To(Cells &cells, const char *text, qsizetype length);
    void appendUtf8Stranger(Cells &cells, const char *text, qsizetype length);
    void appendUtf16To(Cells &cells, const char16_t *text, qsizetype length);
    void trimEnd(Cells &cells, size_t start);

    std::vector<Column> m_columns;
    std::vector<Cells> m_cells;
    int m_rows = 0;
    size_t m_nextColumn = 0;
};

} // namespace db
