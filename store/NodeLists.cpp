/*
 * Runs a node list's command only while the list is closed, then searches its rows by column
 * values. A list left open keeps its rows even when another accounting company is passed, so it
 * must be closed first to load that company's nodes.
 */
#include "store/NodeLists.h"
#include "suite/framework/Ugnlibre.h"

namespace store {

void loadNodeListIfClosed(SClientDataSet &list, qint32 accountingCompany)
{
    if (!list.isActive())
        DtmGnLibre->ReConsultar(list, {accountingCompany});
}

bool findConsecutive(SClientDataSet &list, const QVariant &consecutive)
{
    return list.locate(QStringLiteral("ARB_CONT"), {consecutive});
}

bool findNode(SClientDataSet &list, const QVariant &consecutive, const QString &code)
{
    return list.locate(QStringLiteral("ARB_CONT;ARB_CODI"), {consecutive, code});
}

} // namespace store
