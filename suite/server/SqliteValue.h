#pragma once
// How cells are written to and read from SQLite, in one place for the server and the demo
// writer. Date-times are stored as text "yyyy-MM-dd HH:mm:ss" (".zzz" added only when the
// milliseconds are not zero), so equal moments are equal texts.
#include "suite/server/Export.h"
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QVariant>

struct sqlite3_stmt;

namespace server {

SERVER_EXPORT QByteArray sqliteDateTimeText(const QDateTime &value);
// Reads the stored text forms back; an invalid QDateTime when the text is no moment.
SERVER_EXPORT QDateTime parseSqliteDateTime(const char *text, int length);

// Binds a cell (see db::Packet) to a parameter position (1-based). Null binds NULL;
// fixed-length text is bound without its trailing blanks.
SERVER_EXPORT void bindSqliteValue(sqlite3_stmt *stmt, int position, const QVariant &value,
                                   db::FieldType type = db::FieldType::Unknown);

// Reads column `column` of the current row as a cell of the given type; Unknown reads the
// value by its storage class.
SERVER_EXPORT QVariant readSqliteValue(sqlite3_stmt *stmt, int column, db::FieldType type);

// The field type and size that a declared column type ("CHAR(8)", "DOUBLE PRECISION", ...)
// stands for; Unknown for an expression without a declared type.
SERVER_EXPORT db::FieldType fieldTypeOfDeclared(const char *declaredType, int *size);

} // namespace server
