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
#include <cstdint>
#include <vector>

namespace db {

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
    void appendInt(qint32 value);
    void appendInt64(qint64 value);
    void appendDouble(double value);
    void appendText(const char16_t *text, qsizetype length);
    void appendText(QStringView text) { appendText(text.utf16(), text.size()); }
    void appendUtf8(const char *text, qsizetype length);
    // A moment: milliseconds since 1970-01-01T00:00Z and the offset of its wall clock from UTC.
    void appendDateTime(qint64 utcMsecs, int offsetSeconds);
    // A moment of the local wall clock: its date and time as if they were UTC, in milliseconds
    // since 1970-01-01T00:00; the local offset of that moment is found (once per hour of the
    // calendar, not once per cell).
    void appendWallClock(qint64 wallMsecs);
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
    struct Cells {
        Kind kind = Kind::Pending;
        bool trim = false;                 // fixed-length text: trailing blanks dropped
        bool untyped = false;              // typed by its values (see the rule above)
        std::vector<bool> nulls;           // one per cell
        std::vector<qint32> int32s;        // Int32; DateTime: the offset in seconds
        std::vector<qint64> int64s;        // Int64; DateTime: milliseconds since the epoch
        std::vector<double> doubles;       // Double
        std::vector<char16_t> chars;       // Text
        std::vector<char> bytes;           // Bytes
        std::vector<quint32> ends;         // Text, Bytes: where each cell ends in its buffer
        std::vector<QVariant> variants;    // Variant
        qsizetype size() const { return static_cast<qsizetype>(nulls.size()); }
    };

    Cells &next();
    void advance();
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
    void appendUtf16To(Cells &cells, const char16_t *text, qsizetype length);
    void trimEnd(Cells &cells, size_t start);

    std::vector<Column> m_columns;
    std::vector<Cells> m_cells;
    int m_rows = 0;
    size_t m_nextColumn = 0;
};

// The local offset from UTC, in seconds, of a moment of the local wall clock given as its date
// and time as if they were UTC (milliseconds since 1970-01-01T00:00); asked of the system once per hour of the calendar.
DB_EXPORT int localOffsetOfWallClock(qint64 wallMsecs);

} // namespace db
