#pragma once
// The INSERT, UPDATE and DELETE that store one change of a delta, in the backend's
// dialect. Values are always bound; table and column names are checked to be plain
// identifiers before they enter the text. Plain functions of their arguments.
#include "suite/server/Backend.h"

namespace server {

struct BoundStatement {
    QString sql; // empty: nothing to do
    std::vector<QVariant> values;
    std::vector<db::FieldType> types;
};

// Raises core::ServerError unless the name is a letter or '_' followed by letters, digits, '_'.
void checkIdentifier(const QString &name);

// Every column of the delta.
BoundStatement insertStatement(const Backend &backend, const QString &table,
                                             const std::vector<db::Column> &columns, const db::Row &current);
// The text of that INSERT alone, the same for every new row of a delta: its values are the
// row's cells in column order, typed as the columns.
QString insertText(const Backend &backend, const QString &table, const std::vector<db::Column> &columns);
// Sets the columns whose value changed where every column still holds its original value;
// an empty statement when nothing changed.
BoundStatement updateStatement(const Backend &backend, const QString &table,
                                             const std::vector<db::Column> &columns, const db::Row &original,
                                             const db::Row &current);
// Where every column still holds its original value.
BoundStatement deleteStatement(const Backend &backend, const QString &table,
                                             const std::vector<db::Column> &columns, const db::Row &original);

} // namespace server
