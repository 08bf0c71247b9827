#include "exchange/CompanyRows.h"
#include "exchange/Texts.h"
#include "platform/core/Error.h"

namespace exchange {

db::RowSet companyRows(db::RemoteServer &server, const QString &command, qint64 company, const QString &provider)
{
    db::Params params;
    params.add(QStringLiteral("CODEMPR"), db::FieldType::SmallInt).setValue(company);
    return server.open(provider, command, params).toRowSet();
}

size_t columnOf(const db::RowSet &rows, const char *name)
{
    for (size_t c = 0; c < rows.columns.size(); ++c)
        if (rows.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    throw core::Error(QString::fromUtf16(exchange::texts::kSinColumna).arg(QLatin1String(name)));
}

} // namespace exchange
