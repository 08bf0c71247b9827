#pragma once
// What an import would do, worked out before anything is stored. Every line goes through the
// checks of a save on the screen, in their order (store/DNmDiZem.cpp, QryNmDiZemBeforePost):
// the three tree pairs against the accounting company's tree, the share (there, and a number
// from 0 up), the contract or the third party (a third party's contract number becomes one
// blank), the contract's cost centre when DIS_CCOS is "N"; first, what a file can get wrong
// and the screen cannot: the company, the type (E or T), a fixed distribution other than S or N,
// text longer than its field. Then the share rule, over each contract or third party as it will
// be once the whole file is in: the stored rows (none left of a contract the file replaces) and
// the accepted lines of the file; a total above 100.001 refuses all its lines.
//
// The rows of one contract (type E, identification, contract number) or of one third party
// (any other type, identification) count together; a third party's shares are not summed with
// those of the same person's contracts.
//
// Replacing: the stored rows of every contract or third party the file names give way to its
// lines. A line whose RMT_DISE names one of them takes its place (the row keeps its running
// number and process period, and gets the change stamp "M"); the other lines are new rows; the
// stored rows no line takes are deleted. Adding: every line is a new row. New rows get the
// insert stamp "A" and their running numbers from the server, as a save gives them.
// Threading: the user-interface thread.
#include "exchange/ImportFile.h"
#include "exchange/Progress.h"
#include "platform/db/Packet.h"

class TDtmNmDiZem;

namespace exchange {

enum class LineFate { Added, Replaces, Refused };

struct LinePlan {
    int line = 0;
    LineFate fate = LineFate::Added;
    QString reason;            // Refused: why, in the system's words
    qint64 replacedNumber = 0; // Replaces: the RMT_DISE of the row it takes the place of
    int change = -1;           // the line's change in the plan's delta; -1 when refused
};

// The shares of one contract or third party the file names, before and after the import.
struct ShareTotal {
    bool employee = true;
    double person = 0;
    QString contract;
    double before = 0;
    double after = 0;
    int rowsBefore = 0;
    int rowsAfter = 0;
    int deleted = 0;   // stored rows that go, replaced by no line
    bool over = false; // above the ceiling: its lines are refused
};

struct ImportPlan {
    std::vector<LinePlan> lines;   // in the order of the file
    std::vector<ShareTotal> totals; // in the order the file first names them
    // Every change of the accepted lines, in one delta of the distribution rows: deletes, then
    // changes of stored rows, then new rows.
    db::Delta delta;
    int added = 0, replacing = 0, deleted = 0, refused = 0;

    bool accepted() const { return refused == 0; }
};

// The company is the screen's (the application's Tag), the tree its accounting company's
// (gEmpresaZemar), the stamps' user the module's gStCodUsua. Progress step "check": the lines.
EXCHANGE_EXPORT ImportPlan planImport(TDtmNmDiZem &module, const std::vector<ImportLine> &lines, bool replace,
                                      const Progress &progress = {});

// The ceiling of a contract's shares, and the total a complete one reaches.
inline constexpr double kShareCeiling = 100.001;
inline constexpr double kShareTarget = 100.0;

} // namespace exchange
