#include "store/ShareRemainder.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cmath>

namespace store {

namespace {

db::Field &fieldOf(db::DataSet &dataSet, const char *name) { return dataSet.fieldByName(QString::fromLatin1(name)); }

bool isEmployee(db::DataSet &row) { return fieldOf(row, "TIP_TERC").asString() == QLatin1String("E"); }

// The share as the editor shows it; none for an empty text or one that is no share.
std::optional<double> typedShareOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        const double share = core::textToFloat(text);
        if (std::isfinite(share) && share >= 0)
            return share;
    } catch (const core::ConversionError &) {
        // Half-typed text: the save refuses it, the remainder just shows no share for it.
    }
    return std::nullopt;
}

} // namespace

ShareLevel levelOfShares(double total)
{
    if (total > kShareCeiling)
        return ShareLevel::Over;
    return total < kShareTarget ? ShareLevel::Short : ShareLevel::Complete;
}

namespace {

// The other stored rows of the row's contract or third party, as the share sum counts them.
void prepareOtherRows(SClientDataSet &query, db::DataSet &row, const QString &select, const QString &order)
{
    const bool employee = isEmployee(row);
    query.close();
    query.clearSql();
    query.addSqlLine(select);
    query.addSqlLine(QStringLiteral("WHERE COD_EMPR = :CODEMPR"));
    query.addSqlLine(QStringLiteral("  AND COD_EMPL = :CODEMPL"));
    if (employee)
        query.addSqlLine(QStringLiteral("  AND NRO_CONT = :NROCONT"));
    // Only the rows of the row's own kind: a person may be an employee and a third party of
    // the company at once, and the shares of each are their own. Any type but "E" is a third
    // party's, a row without a type included.
    query.addSqlLine(employee ? QStringLiteral("  AND TIP_TERC = 'E'")
                              : QStringLiteral("  AND (TIP_TERC <> 'E' OR TIP_TERC IS NULL)"));
    query.addSqlLine(QStringLiteral("  AND RMT_DISE <> :RMTDISE"));
    if (!order.isEmpty())
        query.addSqlLine(order);
    query.paramByName(QStringLiteral("CODEMPR")).setAsInteger(fieldOf(row, "COD_EMPR").asInteger());
    query.paramByName(QStringLiteral("CODEMPL")).setAsFloat(fieldOf(row, "COD_EMPL").asFloat());
    query.paramByName(QStringLiteral("RMTDISE")).setAsInteger(fieldOf(row, "RMT_DISE").asInteger());
    if (employee)
        query.paramByName(QStringLiteral("NROCONT")).setAsString(fieldOf(row, "NRO_CONT").asString());
}

} // namespace

void prepareOtherShares(SClientDataSet &query, db::DataSet &row)
{
    prepareOtherRows(query, row, QStringLiteral("SELECT SUM(DIS_PORC) AS DIS_PORC FROM NM_DIZEM"), QString());
}

std::vector<CostShare> sharesOfContract(SClientDataSet &query, db::DataSet &row, const QString &typedShare)
{
    prepareOtherRows(query, row, QStringLiteral("SELECT RMT_DISE, DIS_PORC FROM NM_DIZEM"),
                     QStringLiteral("ORDER BY RMT_DISE"));
    query.open();
    std::vector<CostShare> shares;
    for (query.first(); !query.eof(); query.next())
        shares.push_back({static_cast<qint32>(fieldOf(query, "RMT_DISE").asInteger()), fieldOf(query, "DIS_PORC").asFloat()});
    query.close();
    shares.push_back({static_cast<qint32>(fieldOf(row, "RMT_DISE").asInteger()), typedShareOf(typedShare).value_or(0.0)});
    std::stable_sort(shares.begin(), shares.end(),
                     [](const CostShare &a, const CostShare &b) { return a.consecutive < b.consecutive; });
    return shares;
}

double readOtherShares(SClientDataSet &query)
{
    query.open();
    if (query.isEmpty())
        return 0;
    const db::Field &sum = fieldOf(query, "DIS_PORC");
    return sum.isNull() ? 0 : sum.asFloat();
}

ShareRemainder::ShareRemainder() : m_query(QStringLiteral("QryRestante"))
{
    m_query.setName(QStringLiteral("QryRestante"));
    m_query.setProviderName(QStringLiteral("DtsPTemporal"));
    m_query.setSAuditFields(false);
    m_query.setCompany(0);
}

ShareRemainder::Key ShareRemainder::keyOf(db::DataSet &row)
{
    const bool employee = isEmployee(row);
    return {fieldOf(row, "COD_EMPR").asInteger(), fieldOf(row, "COD_EMPL").asFloat(),
            employee ? fieldOf(row, "NRO_CONT").asString() : QString(), employee, fieldOf(row, "RMT_DISE").asInteger()};
}

ShareBalance ShareRemainder::balance(db::DataSet &row, const QString &typedShare)
{
    const Key key = keyOf(row);
    if (!m_known || !(key == m_key)) {
        prepareOtherShares(m_query, row);
        m_others = readOtherShares(m_query);
        m_query.close();
        m_key = key;
        m_known = true;
        ++m_reads;
    }
    ShareBalance balance;
    balance.others = m_others;
    balance.typed = typedShareOf(typedShare);
    // The same addition as the save's check: the typed share first, then the others.
    balance.total = balance.typed.value_or(0.0) + m_others;
    balance.level = levelOfShares(balance.total);
    return balance;
}

} // namespace store
