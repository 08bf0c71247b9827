#pragma once
// The rows a command reads for one company, through a provider of the application server:
// the command names the company as :CODEMPR. The exchange reads what it needs for a whole file
// this way, once, in place of a query per row.
// Threading: the user-interface thread (that of the server).
#include "exchange/Export.h"
#include "platform/db/RemoteServer.h"

namespace exchange {

// Through "DtsPTemporal", the provider of commands written at run time, unless named. The rows
// come column by column, as the server hands them out.
EXCHANGE_EXPORT db::ColumnStore companyRows(db::RemoteServer &server, const QString &command, qint64 company,
                                       const QString &provider = QStringLiteral("DtsPTemporal"));

// The column of that name (any letter case) in the rows; raises core::Error when missing.
EXCHANGE_EXPORT int columnOf(const db::ColumnStore &rows, const char *name);

// A null identification is looked up as 0, as the data module reads an empty field; -0 as 0.
inline double identificationKey(double value) { return value + 0.0; }

} // namespace exchange
