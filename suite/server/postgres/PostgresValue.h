#pragma once
// How cells travel to and from PostgreSQL: values are sent in text form (blobs in binary) and
// typed by the server from their place in the statement; result columns are typed by their
// type oid. Results come in binary where every column's type has a binary form read here
// (numbers but numeric and real, text, bytea, date, timestamp), in text otherwise; both give
// the same cells. Moments travel as "yyyy-MM-dd HH:mm:ss[.zzz]" and are read back as the
// local wall clock, as SQLite's are, so the two engines hand out equal cells. Fixed-length
// text is sent and read without its trailing blanks (the data layer pads it to its size).
// Plain functions of their arguments.
#include "platform/db/ColumnStore.h"
#include "platform/db/Packet.h"

#include <QByteArray>
#include <QVariant>
#include <span>
#include <vector>

typedef unsigned int Oid;
struct pg_result;

namespace server {

struct PostgresWireValue {
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

PostgresWireValue postgresWireValue(const QVariant &value, db::FieldType type);

// The field type and size of a result column of this type oid and modifier.
db::FieldType postgresFieldType(Oid type, int modifier, int *size);

// The format results of a prepared statement are asked in, from its description: binary (1)
// where every column is of a type read here in binary, text (0) otherwise. libpq asks one
// format for all the columns of a result.
int postgresResultFormat(const pg_result *description);

class ColumnSink;

// The columns of a result. A bigint or numeric column whose values all fit in 32 bits is
// Integer (as SQLite's integer results are); otherwise Float.
std::vector<db::Column> postgresColumns(const pg_result *result);
// Reads every cell of the result into the sink of its column (one per column of
// postgresColumns, in its order).
void readPostgresCells(const pg_result *result, const std::vector<db::Column> &columns,
                                     std::span<ColumnSink *const> sinks);
// A result of PostgreSQL as the rows of a packet.
db::RowSet postgresRowSet(const pg_result *result);
// The same, column by column, as a client dataset keeps them.
db::ColumnStore postgresColumnStore(const pg_result *result);

} // namespace server
