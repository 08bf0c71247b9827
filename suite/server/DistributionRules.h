#pragma once
// What only the server can hold when several desktops save distribution rows at the same
// moment: the running number stays unique per company, and the shares of one contract or
// third party stay within the ceiling. Each desktop checks both before it saves; these run
// again inside the save's transaction, after the write lock, where no other save can slip in.
// Threading: that of the backend. Plain functions of their arguments.
#include "suite/server/Backend.h"

namespace server {

// A save refused by one of these rules; its message is for the user as it stands.
class RuleRefusal : public core::ServerError {
public:
    using ServerError::ServerError;
};

// Before anything is stored: every share the delta inserts or changes is a finite number
// from 0 up (a null one is refused too). Raises RuleRefusal.
void checkShareValues(const db::Delta &delta);

// For every row the delta inserts or changes, once the delta is stored: the sum of the stored
// shares of its company, identification and kind (employee rows, TIP_TERC "E", of its contract;
// or third-party rows, any other type), the row itself among them. A total above 100.001 raises
// RuleRefusal, and so does one that is no finite number (a row that a database without the
// share's constraint let in). One statement for all the rows of a company (a save has one), the
// rows named by their running numbers; a row without one is summed apart.
void checkDistributionShares(Backend &backend, const db::Delta &delta);

// Gives each row the delta inserts the next running number of its company: one more than the
// highest stored, in place of the number the desktop worked out (another save may have stored
// that one meanwhile). Made after the write lock: the highest of a company is read once, at its
// first new row, and counted on from there, since within the lock only this save adds rows. A
// company whose numbers reach the 32-bit ceiling raises RuleRefusal.
class RunningNumbers {
public:
    RunningNumbers(Backend &backend, const db::Delta &delta);
    void give(db::Row &inserted);

private:
    Backend &m_backend;
    qsizetype m_company, m_runningNumber;
    std::vector<std::pair<qint64, qint64>> m_next; // company, its next number
};

} // namespace server
