#pragma once
// The distribution check of one company: what the payroll's accounting would find wrong in
// its distribution rows, read by a few set-based queries through the server's client provider
// (never a query per contract): active contracts with no row, contracts and third parties
// whose shares add up to less than 100 or more than 100.001, rows whose branch, project or area
// is not in the company's accounting tree or whose cost centre does not exist, and rows of
// contracts that are no longer active.
// Threading: the user-interface thread (the queries run through the connection's server).
#include "store/Export.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace db {
class RemoteServer;
}

namespace store {

enum class CheckKind { SinDistribucion, ProporcionMenor, ProporcionExcedida, FueraDelArbol, CentroInexistente, ContratoInactivo };
inline constexpr int kCheckKinds = 6;

// The kind as the list names it, in Spanish.
STORE_EXPORT QString checkKindText(CheckKind kind);

struct CheckLine {
    CheckKind kind = CheckKind::SinDistribucion;
    bool employee = true;  // TIP_TERC "E"; a third party otherwise
    double person = 0;     // COD_EMPL
    QString names, surnames;
    QString contract;      // empty for a third party
    qint32 running = 0;    // RMT_DISE of the row at fault; 0: the contract as a whole
    QString problem;       // what is wrong, with the figures
    double figure = 0;     // the share or the total the line is about
};

struct CheckResult {
    std::vector<CheckLine> lines; // by kind, then as each query orders them
    std::array<int, kCheckKinds> counts{};
    bool clean() const { return lines.empty(); }
};

// How far the check has got: the query done of those to run.
using CheckProgress = std::function<void(int done, int total)>;

// company: COD_EMPR of the rows; treeCompany: the code the company's accounting tree is kept
// under (its COD_EMSE where it has one). Raises what the server raises.
STORE_EXPORT CheckResult runDistributionCheck(db::RemoteServer &server, int company, int treeCompany,
                                              const CheckProgress &progress = {});

// The check's commands, each as its lines, in the order they run; their parameters are
// :CODEMPR, :CODARBO, :META and :TECHO (the share target and ceiling).
STORE_EXPORT std::vector<QStringList> distributionCheckCommands();

// The lines as CSV (UTF-8, ';' between fields), then the count of each kind. A text that a
// spreadsheet would take for a formula is written with a leading apostrophe.
STORE_EXPORT QByteArray checkCsv(const CheckResult &result);

// What an amount in cents becomes over the rows of each contract and third party of the
// company, as CSV: a line per row with its part, and one per contract whose shares leave a part
// unassigned. One query, every row of the company in running-number order within its contract.
STORE_EXPORT QByteArray costSplitCsv(db::RemoteServer &server, int company, qint64 amountCents);

} // namespace store
