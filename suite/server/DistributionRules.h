#pragma once
// What only the server can hold when several desktops save distribution rows at the same
// moment: the running number stays unique per company, and the shares of one contract or
// third party stay within the ceiling. Each desktop checks both before it saves; these run
// again inside the save's transaction, after the write lock, where no other save can slip in.
// Threading: that of the backend. Plain functions of their arguments.
#include "suite/server/Backend.h"

namespace server {

// A save refused by one of these rules; its message is for the user as it stands.
class SERVER_EXPORT RuleRefusal : public core::ServerError {
public:
    using ServerError::ServerError;
};

// Before anything is stored: every share the delta inserts or changes is a finite number
// from 0 up (a null one is refused too). Raises RuleRefusal.
SERVER_EXPORT void checkShareValues(const db::Delta &delta);

// For every row the delta inserts or changes: the row's share plus the shares of the other
// stored rows of its company, identification and kind (employee rows, TIP_TERC "E", of its
// contract; or third-party rows, any other type), the rows told apart by RMT_DISE. A total above 100.001 raises RuleRefusal, and so
// does one that is no finite number (a row that a database without the share's constraint let in).
SERVER_EXPORT void checkDistributionShares(Backend &backend, const db::Delta &delta);

// The refusal of an insert whose running number another save stored first.
SERVER_EXPORT RuleRefusal takenRunningNumber(const db::Delta &delta, const db::Change &insert);

} // namespace server
