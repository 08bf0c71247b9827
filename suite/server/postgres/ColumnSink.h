#pragma once
// Where the cells of a result go as they are read: one sink per result column, each taking
// its column's cells in row order, already decoded into plain typed values, so that a reader
// never makes a QVariant of its own. What a sink holds its cells in is its business:
// RowSetColumns makes the rows of a packet (see db::Packet) of them. (A client dataset's column
// store is filled by the reader itself, without a sink: see postgresColumnStore.)
// Threading: one thread at a time. Ownership: a sink copies what it is given.
#include "platform/db/Packet.h"

#include <QDateTime>
#include <QHash>
#include <QtGlobal>
#include <span>
#include <vector>

namespace server {

class ColumnSink {
public:
    virtual void appendNull() = 0;
    virtual void appendInt32(qint32 value) = 0;
    virtual void appendDouble(double value) = 0;
    // Text in UTF-8, fixed-length text already without its trailing blanks.
    virtual void appendUtf8(const char *text, int length) = 0;
    // A moment of the local wall clock: the instant, and the local offset (seconds east of
    // UTC) its wall-clock date and time were read with.
    virtual void appendDateTime(qint64 msecsSinceEpoch, int offsetFromUtc) = 0;
    virtual void appendBytes(const char *bytes, int length) = 0;

protected:
    ~ColumnSink() = default;
};

// The sinks of a result's columns filling the rows of a packet, one QVariant per cell; each
// distinct moment of a column is made once.
class RowSetColumns {
public:
    // `target` gets `rows` rows of as many nulls as it has columns, for the sinks to fill.
    RowSetColumns(db::RowSet &target, int rows);
    // One per column, in the columns' order.
    std::span<ColumnSink *const> sinks() const { return m_sinks; }

private:
    class Column final : public ColumnSink {
    public:
        Column(std::vector<db::Row> &rows, size_t column) : m_rows(&rows), m_column(column) {}
        void appendNull() override { ++m_next; }
        void appendInt32(qint32 value) override { put(value); }
        void appendDouble(double value) override { put(value); }
        void appendUtf8(const char *text, int length) override;
        void appendDateTime(qint64 msecsSinceEpoch, int offsetFromUtc) override;
        void appendBytes(const char *bytes, int length) override;

    private:
        void put(QVariant value) { (*m_rows)[m_next++][m_column] = std::move(value); }

        std::vector<db::Row> *m_rows;
        size_t m_column;
        size_t m_next = 0;
        QHash<qint64, QDateTime> m_moments;
    };
    std::vector<Column> m_columns;
    std::vector<ColumnSink *> m_sinks;
};

} // namespace server
