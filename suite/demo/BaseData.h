#pragma once
// The data that the demo database and the generated sets share: companies with their
// logos, accounting trees, cost centres, payroll parameters, process periods, users and
// programs (internal to the demo library).
#include "suite/demo/Sink.h"

#include <QDateTime>
#include <vector>

namespace demo {

struct TreeNode {
    int consecutive; // ARB_CONT
    const char *code; // ARB_CODI
    const char *name; // ARB_NOMB
    int kind;         // TAR_CODI: 2 branch, 4 project, 1 area
};

inline constexpr int kBranch = 2;
inline constexpr int kProject = 4;
inline constexpr int kArea = 1;

struct ProcessPeriod {
    QDateTime from;
    QDateTime to;
    const char *mark; // IND_ACTU
};

// The accounting tree of an accounting company code (EMP_CODI); empty when it has none.
std::vector<TreeNode> accountingTree(int accountingCompany);
// The nodes of one kind of that tree.
std::vector<TreeNode> treeNodes(int accountingCompany, int kind);
// The cost-centre codes of a company.
std::vector<int> costCentres(int company);
// The process periods every demo company has.
std::vector<ProcessPeriod> processPeriods();

// The columns of a distribution row (NM_DIZEM) in the schema's order: the demo's rows and the
// generated ones are written in this order.
QStringList distributionColumns();

// The schema's tables and indexes in the sink's dialect.
void writeSchema(Sink &sink);
// Raises core::Error for an empty password: no demo user without one.
void requirePassword(const QString &password);

// Runs `work` in one transaction of the sink: committed when it returns, rolled back (and
// the error raised again) when it throws.
template<class Work>
void inTransaction(Sink &sink, Work &&work)
{
    sink.begin();
    try {
        work();
        sink.commit();
    } catch (...) {
        sink.rollback();
        throw;
    }
}

// Writes everything above plus the users (PAS_HASH from `password`, in `passwordIterations`
// rounds) and the programs.
void writeBaseData(Sink &sink, const QString &password, int passwordIterations);

} // namespace demo
