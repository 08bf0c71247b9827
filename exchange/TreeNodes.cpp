/*
 * Loads the three node lists where they are closed and indexes them once, so that later checks are
 * hash lookups that no longer touch the datasets. The constructor fills one Kind per list; hasPair
 * and nameOf only read them, after trimming the code they are given.
 */
#include "exchange/TreeNodes.h"
#include "store/DNmDiZem.h"
#include "store/NodeLists.h"
#include "platform/core/Convert.h"

namespace exchange {

TreeNodes::TreeNodes(TDtmNmDiZem &module)
{
    // The order must follow TreeKind, whose values index m_kinds: Branch 0, Project 1, Area 2.
    SClientDataSet *lists[] = {&module.QryIcArbolSucu, &module.QryArbolProy, &module.QryArbolArea};
    for (int k = 0; k < 3; ++k) {
        SClientDataSet &list = *lists[k];
        store::loadNodeListIfClosed(list, module.gEmpresaZemar);
        const db::Field &consecutive = list.fieldByName(QStringLiteral("ARB_CONT"));
        const db::Field &code = list.fieldByName(QStringLiteral("ARB_CODI"));
        const db::Field &name = list.fieldByName(QStringLiteral("ARB_NOMB"));
        Kind &kind = m_kinds[k];
        for (int row = 0; row < list.recordCount(); ++row) {
            const QString codeText = list.displayTextAt(row, code);
            kind.codes.insert(list.valueAt(row, consecutive).toLongLong(), codeText);
            if (!kind.names.contains(codeText))
                kind.names.insert(codeText, list.displayTextAt(row, name));
        }
    }
}

bool TreeNodes::hasPair(TreeKind kind, qint64 consecutive, const QString &code) const
{
    const QMultiHash<qint64, QString> &codes = m_kinds[int(kind)].codes;
    const QString trimmed = core::trimRight(code);
    // A QMultiHash keeps the entries of one key together, so the walk can stop at the first other
    // key.
    for (auto node = codes.constFind(consecutive); node != codes.cend() && node.key() == consecutive; ++node)
        if (*node == trimmed)
            return true;
    return false;
}

QString TreeNodes::nameOf(TreeKind kind, const QString &code) const
{
    return m_kinds[int(kind)].names.value(core::trimRight(code));
}

} // namespace exchange
