#pragma once
// What the checks of an import read from the application server, once for the whole file: the
// accounting tree's nodes (TreeNodes.h), the company's contracts with their cost centres, its
// third parties, its parameter DIS_CCOS, and its stored distribution rows.
// The rows read are kept as the server handed them; the contracts are looked up by texts that
// share their characters, so that the thousands of them make no string each.
// Threading: the user-interface thread while loading; then plain values.
// Ownership: neither copied nor moved (its lookups point into its own rows).
#include "exchange/TreeNodes.h"
#include "platform/db/ColumnStore.h"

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
    ImportReferences(const ImportReferences &) = delete;
    ImportReferences &operator=(const ImportReferences &) = delete;

    const TreeNodes &tree() const { return m_tree; }
    // The cost centre of the company's contract (null when it has none); nullopt: no such contract.
    std::optional<QVariant> contractCostCentre(double person, const QString &contract) const;
    bool hasThirdParty(double code) const;
    // DIS_CCOS "N": an employee's row takes its contract's cost centre.
    bool costCentreFromContract() const { return m_costCentreFromContract; }

    // The stored rows, a field by its place among the dataset's stored fields.
    int storedRowCount() const { return m_stored.rowCount(); }
    QVariant storedCell(int row, size_t field) const;
    // The cell as text without its trailing blanks (empty for null), sharing the rows' characters:
    // valid while the references live.
    QString storedText(int row, size_t field) const;
    // The whole row, in the order of the stored fields.
    db::Row storedRow(int row) const;

private:
    TreeNodes m_tree;
    db::ColumnStore m_contractRows;
    int m_contractCentre = 0;                    // the column of the cost centre
    QHash<QPair<double, QString>, int> m_contracts; // the row of each identification and number
    QSet<double> m_thirdParties;
    bool m_costCentreFromContract = false;
    db::ColumnStore m_stored;
    std::vector<int> m_storedColumn; // of each stored field; -1: not read
};

} // namespace exchange
