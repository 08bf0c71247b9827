#pragma once
// The share rule of a contract or third party and what is left of it while a row is typed.
// The other stored rows' sum is the one the save checks (the rows of the row's own kind, the
// row itself left out) and is read once per row: again only when the row, its person, its
// contract or its kind changes, or when forget() says the stored rows may have changed.
// Threading: the user-interface thread. Ownership: the remainder owns its query; the remote
// server is not owned.
#include "store/Export.h"
#include "store/CostSplit.h"
#include "suite/controls/SClientDataSet.h"

#include <QString>
#include <optional>

namespace store {

// The shares of one contract or third party reach this and pass it by no more than the ceiling.
inline constexpr double kShareTarget = 100.0;
inline constexpr double kShareCeiling = 100.001;

enum class ShareLevel { Short, Complete, Over };
STORE_EXPORT ShareLevel levelOfShares(double total);

// Writes into query the sum (column DIS_PORC) of the other stored shares of the row's contract
// or third party, parameters set from the row; the row's running number as it is (none: 0).
STORE_EXPORT void prepareOtherShares(SClientDataSet &query, db::DataSet &row);
// Runs a prepared query: the sum, 0 when no row adds to it.
STORE_EXPORT double readOtherShares(SClientDataSet &query);

// The other stored rows of the row's contract or third party and the row itself with its share
// as typed (none: 0), by running number; a new row stands as running number 0, first.
STORE_EXPORT std::vector<CostShare> sharesOfContract(SClientDataSet &query, db::DataSet &row, const QString &typedShare);

struct ShareBalance {
    double others = 0;           // the other stored rows
    std::optional<double> typed; // this row as typed; none while the text is no share
    double total = 0;            // others and typed
    ShareLevel level = ShareLevel::Short;
    double remaining() const { return kShareTarget - total; }
};

class STORE_EXPORT ShareRemainder {
public:
    ShareRemainder();
    void setRemoteServer(db::RemoteServer *server) { m_query.setRemoteServer(server); }

    // The balance of the row with its share as the editor shows it; queries only as said above.
    ShareBalance balance(db::DataSet &row, const QString &typedShare);
    void forget() { m_known = false; }
    // The shares the row's contract splits a cost by (sharesOfContract), read now.
    std::vector<CostShare> sharesOf(db::DataSet &row, const QString &typedShare)
    {
        return sharesOfContract(m_query, row, typedShare);
    }
    // How many times the other rows' sum was read.
    int reads() const { return m_reads; }

private:
    struct Key {
        qint64 company = 0;
        double person = 0;
        QString contract;
        bool employee = false;
        qint64 running = 0;
        bool operator==(const Key &) const = default;
    };
    static Key keyOf(db::DataSet &row);

    SClientDataSet m_query;
    Key m_key;
    bool m_known = false;
    double m_others = 0;
    int m_reads = 0;
};

} // namespace store
