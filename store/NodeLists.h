#pragma once
// The node lists of the accounting tree (branches, projects, areas): loaded once per
// accounting company, then searched in memory by whole values, letter case counting.
// A search leaves the list on the node found.
// Threading: the user-interface thread. Needs DtmGnLibre to load a list.
#include "store/Export.h"
#include "suite/controls/SClientDataSet.h"

namespace store {

// Re-runs the list with the accounting company when it is closed; an open list is kept.
STORE_EXPORT void loadNodeListIfClosed(SClientDataSet &list, qint32 accountingCompany);
// A node whose ARB_CONT equals the consecutive.
STORE_EXPORT bool findConsecutive(SClientDataSet &list, const QVariant &consecutive);
// A node whose ARB_CONT equals the consecutive and whose ARB_CODI equals the code. A
// consecutive given as text that is not a whole number raises core::ConversionError.
STORE_EXPORT bool findNode(SClientDataSet &list, const QVariant &consecutive, const QString &code);

} // namespace store
