/*
 * Fills a sink with a generated demo database: schema and base data first, then employees with one
 * contract each, then distribution rows spread over those contracts. Rows collect in TableRows
 * batches, which flush passes to the sink as they fill up. One random engine with a fixed seed
 * runs through both writers in turn, so an extra draw in the first shifts what the second picks.
 * Employee and contract numbers are computed from the index alone, which lets the distribution
 * rows refer to employees without reading them back.
 */
#include "suite/demo/DemoData.h"
#include "suite/demo/BaseData.h"
#include "suite/demo/TableRows.h"
#include "suite/server/Password.h"
#include "platform/core/Error.h"

#include <cmath>
#include <random>

namespace demo {

namespace {

constexpr size_t kBatch = 10000;       // rows handed to the sink at once
constexpr double kFirstId = 10000000;  // generated identifications: 10000000, 10000001, ...
// Being constant, the seed starts the same sequence of random numbers on each run.
constexpr std::uint32_t kSeed = 20240229;

const char *const kNames[] = {"Andrés Felipe", "Camila", "Santiago", "Valentina", "Daniel", "Mariana", "Alejandro",
                              "Isabella", "Nicolás", "Sofía", "Mateo", "Gabriela", "Sebastián", "Daniela",
                              "Julián", "Natalia", "Esteban", "Paula Andrea", "Diego", "Luisa Fernanda"};
const char *const kSurnames[] = {"García", "Rodríguez", "Martínez", "López", "González", "Hernández", "Pérez",
                                 "Sánchez", "Ramírez", "Torres", "Flórez", "Rivera", "Gómez", "Díaz",
                                 "Vargas", "Castro", "Rojas", "Morales", "Ortiz", "Jiménez"};

double employeeId(int index)
{
    return kFirstId + index;
}

// Seven digits padded with zeros, counted from one: index 0 gives G0000001 and index 41 gives
// G0000042.
QString contractNumber(int index)
{
    return QStringLiteral("G%1").arg(index + 1, 7, 10, QLatin1Char('0'));
}

// Zero employees with zero rows passes and leaves just the schema and base data. Rows without
// employees are refused because writeShares divides by the number of employees.
void requireCounts(int employees, int rows)
{
    if (employees < 0 || employees > kMaxGeneratedEmployees)
        throw core::Error(QStringLiteral("The number of employees must be from 0 to %1, not %2")
                              .arg(kMaxGeneratedEmployees)
                              .arg(employees));
    if (rows < 0)
        throw core::Error(QStringLiteral("The number of distribution rows cannot be negative (%1)").arg(rows));
    if (rows > 0 && employees == 0)
        throw core::Error(QStringLiteral("Distribution rows need at least one employee to belong to"));
}

// Called after each added row and once more with `last` set. With 25000 rows it writes two batches
// of 10000 and a final one of 5000; with 20000 the batch is already empty at the end and nothing
// more is written.
void flush(Sink &sink, TableRows &batch, bool last)
{
    if (batch.rows.size() >= kBatch || (last && !batch.rows.empty())) {
        batch.writeTo(sink);
        batch.rows.clear();
    }
}

// Employees and contracts grow in step, one row each per turn, so both batches fill in the same
// iteration. Employees are flushed first, which puts them in the sink ahead of the contracts that
// name them.
void writeEmployees(Sink &sink, int count, std::mt19937 &random)
{
    const std::vector<int> centres = costCentres(kGeneratedCompany);
    TableRows employees(QStringLiteral("BI_EMPLE"), {QStringLiteral("cod_empr"), QStringLiteral("cod_empl"),
                                                      QStringLiteral("nom_empl"), QStringLiteral("ape_empl"),
                                                      QStringLiteral("cod_inte")});
    TableRows contracts(QStringLiteral("NM_CONTR"), {QStringLiteral("cod_empr"), QStringLiteral("cod_empl"),
                                                      QStringLiteral("nro_cont"), QStringLiteral("COD_CCOS"),
                                                      QStringLiteral("ind_acti")});
    const QString active = QStringLiteral("A");
    for (int i = 0; i < count; ++i) {
        const QString surnames = QString::fromUtf8(kSurnames[random() % std::size(kSurnames)]) + u' '
                                 + QString::fromUtf8(kSurnames[random() % std::size(kSurnames)]);
        employees.add({kGeneratedCompany, employeeId(i), text(kNames[random() % std::size(kNames)]), surnames,
                       QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
        contracts.add({kGeneratedCompany, employeeId(i), contractNumber(i),
                       centres[random() % centres.size()], active});
        flush(sink, employees, false);
        flush(sink, contracts, false);
    }
    flush(sink, employees, true);
    flush(sink, contracts, true);
}

// Shares of a contract with `count` rows: to 100 %, or to 80 % for every fifth contract so
// the set also holds incomplete distributions. Two decimals where they still give a share.
double shareOf(int contract, int row, int count)
{
    const double target = contract % 5 == 4 ? 80.0 : 100.0;
    // Rounds down to two decimals so that the equal shares cannot exceed the target. For 100 over
    // 3 rows this gives 33.33; for 80 over 7 rows it gives 11.42.
    double share = std::floor(target / count * 100) / 100;
    // Above 10000 rows, a target of 100 rounds down to zero: 100 / 20000 is 0.005. The unrounded
    // quotient is used then.
    if (share <= 0)
        return target / count;
    if (row < count - 1)
        return share;
    // The last row takes what the others leave: 100 - 2 * 33.33 gives 33.34. Rounding again
    // removes the floating-point residue of the subtraction.
    return std::round((target - share * (count - 1)) * 100) / 100;
}

void writeShares(Sink &sink, int employees, int count, std::mt19937 &random)
{
    // Must come before the divisions below, since `employees` may be zero when there are no rows.
    if (count == 0)
        return;
    const std::vector<TreeNode> branches = treeNodes(kGeneratedCompany, kBranch);
    const std::vector<TreeNode> projects = treeNodes(kGeneratedCompany, kProject);
    const std::vector<TreeNode> areas = treeNodes(kGeneratedCompany, kArea);
    const std::vector<int> centres = costCentres(kGeneratedCompany);
    const std::vector<ProcessPeriod> periods = processPeriods();

    TableRows rows(QStringLiteral("NM_DIZEM"), distributionColumns());
    const QString user = QString::fromLatin1(kDemoUser), inserted = QStringLiteral("A"),
                  employee = QStringLiteral("E"), yes = QStringLiteral("S"), no = QStringLiteral("N");
    // A table of stamps in working hours (no daylight-saving gap there), built once: a
    // local date-time costs a time-zone lookup to make.
    std::vector<QDateTime> stamps;
    // The day cycles through 1 to 28 February and the time through the ten hours from 08:00. Entry
    // 1000 is day 21 at 08:16:40, as 37000 % 36000 leaves 1000 seconds.
    for (int i = 0; i < 2800; ++i)
        stamps.emplace_back(QDate(2024, 2, 1).addDays(i % 28), QTime(8, 0).addSecs(i * 37 % 36000));
    // Row r belongs to contract r % employees: every contract gets rows / employees rows,
    // the first rows % employees one more.
    const int perContract = count / employees, extra = count % employees;
    for (int r = 0; r < count; ++r) {
        const int contract = r % employees, nth = r / employees;
        // With 10 rows and 4 employees, contracts 0 and 1 get three rows and the others two. Row 9
        // is then contract 1 with nth 2, its last row, so shareOf gives it the remainder.
        const int rowsOfContract = perContract + (contract < extra ? 1 : 0);
        const TreeNode &branch = branches[random() % branches.size()];
        const TreeNode &project = projects[random() % projects.size()];
        const TreeNode &area = areas[random() % areas.size()];
        const int period = static_cast<int>(random() % 3); // 2: no period
        // The cells must stay in the order of distributionColumns(), as they are matched to
        // columns by position.
        rows.add({user, stamps[size_t(r) % stamps.size()], inserted, kGeneratedCompany, employeeId(contract), contractNumber(contract),
                  branch.consecutive, text(branch.code), project.consecutive, text(project.code), area.consecutive,
                  text(area.code), shareOf(contract, nth, rowsOfContract), employee,
                  centres[random() % centres.size()], r + 1, nullCell() /* NRO_PRES */, r % 10 == 0 ? yes : no,
                  period < 2 ? QVariant(periods[size_t(period)].from) : nullCell(),
                  period < 2 ? QVariant(periods[size_t(period)].to) : nullCell()});
        flush(sink, rows, false);
    }
    flush(sink, rows, true);
}

} // namespace

void createGeneratedDatabase(Sink &sink, const QString &password, int employees, int rows)
{
    createGeneratedDatabase(sink, password, employees, rows, server::kPasswordIterations);
}

// The password and counts are checked before the transaction begins, so bad arguments leave the
// sink untouched. Inside, the order matters: tables must exist before rows, and employees are
// written before the distribution rows that carry their numbers. The iteration count is a
// parameter so that a caller can choose the cost of password hashing.
void createGeneratedDatabase(Sink &sink, const QString &password, int employees, int rows, int passwordIterations)
{
    requirePassword(password);
    requireCounts(employees, rows);
    inTransaction(sink, [&] {
        writeSchema(sink);
        writeBaseData(sink, password, passwordIterations);
        std::mt19937 random(kSeed);
        writeEmployees(sink, employees, random);
        writeShares(sink, employees, rows, random);
    });
}

} // namespace demo
