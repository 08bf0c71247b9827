#pragma once
// What the checks of an import read from the application server, once for the whole file: the
// accounting tree's nodes (TreeNodes.h), the company's contracts with their cost centres, its
// third parties, its parameter DIS_CCOS, and its stored distribution rows.
// Threading: the user-interface thread while loading; then plain values.
#include "exchange/TreeNodes.h"
#include "platform/db/Packet.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <optional>

class TDtmNmDiZem;

namespace exchange {

class EXCHANGE_EXPORT ImportReferences {
public:
    // The rows are read through the distribution rows' server; the stored rows in the
    // columns of their dataset's stored fields, in that order: every one of them when wholeRows
    // (their changes carry them all), else only those of the share rule (the others null).
    ImportReferences(TDtmNmDiZem &module, int company, bool wholeRows);

    const TreeNodes &tree() const { return m_tree; }
    // The cost centre of the company's contract (null when it has none); nullopt: no such contract.
    std::optional<QVariant> contractCostCentre(double person, const QString &contract) const;
    bool hasThirdParty(double code) const;
    // DIS_CCOS "N": an employee's row takes its contract's cost centre.
    bool costCentreFromContract() const { return m_costCentreFromContract; }
    const std::vector<db::Row> &storedRows() const { return m_stored; }

private:
    TreeNodes m_tree;
    QHash<QPair<double, QString>, QVariant> m_contracts;
    QSet<double> m_thirdParties;
    bool m_costCentreFromContract = false;
    std::vector<db::Row> m_stored;
};

} // namespace exchange
