/*
 * Runs a command with the company bound as a parameter, and turns a column name into its index in
 * the resulting rows.
 */
#include "exchange/CompanyRows.h"
#include "exchange/Texts.h"
#include "platform/core/Error.h"

namespace exchange {

db::ColumnStore companyRows(db::RemoteServer &server, const QString &command, qint64 company, const QString &provider)
{
    db::Params params;
    params.add(QStringLiteral("CODEMPR"), db::FieldType::SmallInt).setValue(company);
    return server.open(provider, command, params);
}

int columnOf(const db::ColumnStore &rows, const char *name)
{
    // The first match wins when names differ only in letter case.
    for (int c = 0; c < rows.columnCount(); ++c)
        if (rows.columns()[static_cast<size_t>(c)].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    // No -1 is returned for a missing name, so a returned index is valid for these rows.
    throw core::Error(QString::fromUtf16(exchange::texts::kSinColumna).arg(QLatin1String(name)));
}

} // namespace exchange
