#pragma once
// The answer of an import for the user, in Spanish: per line what happens to it (or would
// happen, in a dry run), per contract or third party its shares before and after, and the sum.
// Threading: plain functions of their arguments.
#include "exchange/ImportPlan.h"

namespace exchange {

enum class ImportStage {
    DryRun,  // nothing stored: every line, and the totals
    Refused, // a real run with refused lines, nothing stored: those lines, and the totals
    Stored,  // the sum of what was stored
};

// stored: the rows as the server stored them, or would (a dry run it tried), one per change of
// the plan's delta; serverReason: the server's message when it refused the dry run's save.
EXCHANGE_EXPORT QString importAnswer(const QString &file, const ImportPlan &plan, ImportStage stage,
                                     const db::StoredRows &stored = {}, const QString &serverReason = {});

} // namespace exchange
