#pragma once
// How cells travel to and from PostgreSQL: values are sent in text form (blobs in binary) and
// typed by the server from their place in the statement; result columns are typed by their
// type oid. Moments travel as "yyyy-MM-dd HH:mm:ss[.zzz]", read back as SQLite's are, so
// the two engines hand out equal cells. Fixed-length text is sent and read without its
// trailing blanks (the data layer pads it to its size).
// Plain functions of their arguments, except PostgresColumnReader (one per result column).
#include "suite/server/Export.h"
#include "platform/db/ColumnStore.h"
#include "platform/db/Packet.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QVariant>

typedef unsigned int Oid;
struct pg_result;

namespace server {

struct PostgresWireValue {
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

SERVER_EXPORT PostgresWireValue postgresWireValue(const QVariant &value, db::FieldType type);

// The field type and size of a result column of this type oid and modifier.
db::FieldType postgresFieldType(Oid type, int modifier, int *size);

// Reads the cells of one result column row after row; a column's moments are made once.
class PostgresColumnReader {
public:
    PostgresColumnReader(Oid type, db::FieldType fieldType);
    QVariant read(const pg_result *result, int row, int column);

private:
    Oid m_type;
    db::FieldType m_fieldType;
    QHash<QByteArray, QDateTime> m_moments;
};

// A result of PostgreSQL as the rows of a packet. A bigint or numeric column whose values
// all fit in 32 bits is Integer (as SQLite's integer results are); otherwise Float.
db::RowSet postgresRowSet(const pg_result *result);
// The same, column by column, as a client dataset keeps them.
db::ColumnStore postgresColumnStore(const pg_result *result);

} // namespace server
