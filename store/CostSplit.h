#pragma once
// What a cost becomes over the distribution rows of one contract or third party: each row's
// part in cents, the parts adding up exactly to the amount spread. Rounded by the largest
// remainder: every part rounded down, then the missing cents one each to the rows with the
// largest fractions, ties to the lower running number. Shares that reach 100 % split the whole
// amount in their proportion (a total up to 100.001 spreads it all, as the save allows); below
// 100 % only that share of the amount is spread and the rest is left unassigned.
// Threading: a plain function, usable anywhere.
#include "store/Export.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace store {

struct CostShare {
    qint32 consecutive = 0; // RMT_DISE: orders the ties
    double share = 0;       // DIS_PORC, from 0 up
};

struct CostSplit {
    std::vector<qint64> parts; // cents, in the order the shares came
    qint64 unassigned = 0;     // cents no share reaches
};

// Raises core::Error for a share that is negative or not a number.
STORE_EXPORT CostSplit splitCost(qint64 amountCents, const std::vector<CostShare> &shares);

// An amount as the clerk types it: digits, at most one decimal mark ('.' or ',') and two
// decimals, an optional leading '-'; raises core::Error otherwise.
STORE_EXPORT qint64 centsOfText(const QString &text);
// Cents as the amount's text: "1234.56", "-0.05".
STORE_EXPORT QString textOfCents(qint64 cents);

} // namespace store
