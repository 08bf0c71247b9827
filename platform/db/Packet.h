#pragma once
// What travels between a client dataset and the application server: the rows of a result,
// and the changes of a change log. Plain values; the receiver takes them by move.
//
// Cell values: null is an invalid QVariant; text (fixed or not) a QString, fixed-length
// text without its trailing blanks; 16/32-bit integers an int; floating point a double;
// date-time a QDateTime of the local wall clock (read from
// a database it carries the local offset of that moment as a fixed offset: compare
// moments with ==, format them with explicit patterns); blob a QByteArray.
#include "platform/db/FieldType.h"

#include <QVariant>
#include <vector>

namespace db {

struct Column {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters for text, 0 when not bounded
};

using Row = std::vector<QVariant>;

struct RowSet {
    std::vector<Column> columns;
    std::vector<Row> rows; // each row holds one value per column, in column order
};

enum class ChangeKind { Insert, Modify, Delete };

struct Change {
    ChangeKind kind = ChangeKind::Insert;
    Row original; // stored values as read from the server; empty for an insert
    Row current;  // values to store; empty for a delete
};

// The changes of one dataset, in the order they were made. Columns are the dataset's
// stored fields; key marks the fields the provider declares as the row's key.
struct Delta {
    std::vector<Column> columns;
    std::vector<bool> key;
    std::vector<Change> changes;
};

// What the server stored of a delta: for each change, in its order, the row as stored, with
// any value the server gave in place of the one sent (a new row's running number); empty for
// a delete.
using StoredRows = std::vector<Row>;

} // namespace db
