#pragma once
// Rows of one table gathered before they go to a sink in one call (internal to the demo
// library). Threading: plain value. Ownership: holds its rows.
#include "suite/demo/Sink.h"

namespace demo {

struct TableRows {
    QString table;
    QStringList columns;
    std::vector<db::Row> rows;

    TableRows(QString tableName, QStringList columnNames)
        : table(std::move(tableName)), columns(std::move(columnNames)) {}
    void add(db::Row row) { rows.push_back(std::move(row)); }
    void writeTo(Sink &sink) const { sink.insertRows(table, columns, rows); }
};

// Cell helpers: the cell types of db::Packet.
inline QVariant text(const char *utf8) { return QString::fromUtf8(utf8); }
inline QVariant nullCell() { return QVariant(); }

} // namespace demo
