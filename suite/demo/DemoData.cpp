/*
 * Builds the small demo database: schema, shared base data, people with their contracts, and the
 * distribution rows, all in one transaction. The constant tables refer to each other and to those
 * of BaseData.cpp by plain values, such as a person's number or a consecutive in a tree.
 * writeShares turns each consecutive into its code through codeOf, which throws when the node does
 * not exist, so a wrong reference to a tree undoes the whole write.
 */
#include "suite/demo/DemoData.h"
#include "suite/demo/BaseData.h"
#include "suite/demo/TableRows.h"
#include "suite/server/Password.h"
#include "platform/core/Error.h"

namespace demo {

namespace {

struct Employee {
    int company;
    // A double, because 100234567890 does not fit a 32-bit integer; whole numbers up to 2^53 are
    // held exactly.
    double id;
    const char *names;
    const char *surnames;
    const char *internalCode;
};

// One of each case the screen must handle: a single active contract, an inactive one only,
// two active contracts, a 12-digit identification, no contract at all.
const Employee kEmployees[] = {
    {5, 79456123, "Carlos Andrés", "Rodríguez Gómez", "E00101"},
    {5, 52789456, "María Fernanda", "López Herrera", "E00102"},
    {5, 100234567890, "Juan Sebastián", "Martínez Ospina", "E00103"},
    {5, 1020304050, "Ana Lucía", "Restrepo Vélez", "E00104"},
    {5, 80123456, "Pedro Pablo", "Castaño Ruiz", "E00105"},
    {20, 72111222, "Luis Alberto", "Fontalvo De la Hoz", "I00001"},
    {20, 1143222333, "Yesenia", "Barrios Mercado", "I00002"},
    {669, 1098765432, "Laura Marcela", "Gutiérrez Pardo", "Z00001"},
    {669, 91234567, "Jorge Enrique", "Salazar Núñez", "Z00002"},
    {669, 63456789, "Diana Patricia", "Moreno Quintero", "Z00003"},
};

struct Contract {
    int company;
    double employee;
    const char *number;
    int costCentre;
    const char *state; // ind_acti: "A" active, "I" inactive
};

// The contracts that kShares distributes are all active ones. 5-0006 and 669-004 are active too
// but have no share, which gives the case of a contract with nothing distributed yet.
const Contract kContracts[] = {
    {5, 79456123, "5-0001", 10, "A"},
    {5, 52789456, "5-0002", 20, "I"},
    {5, 100234567890, "5-0003", 20, "A"},
    {5, 100234567890, "5-0004", 30, "A"},
    {5, 100234567890, "5-0005", 10, "I"},
    {5, 1020304050, "5-0006", 40, "A"},
    {20, 72111222, "20-01", 100, "A"},
    {20, 1143222333, "20-01", 200, "A"}, // the same number as another employee's contract
    {669, 1098765432, "669-001", 1, "A"},
    {669, 91234567, "669-002", 2, "I"},
    {669, 91234567, "669-003", 3, "A"},
    {669, 63456789, "669-004", 2, "A"},
};

struct ThirdParty {
    int company;
    double code;
    const char *names;
    const char *surnames;
};

const ThirdParty kThirdParties[] = {
    {5, 800123456, "Servicios Temporales Integrados", "Asociados y Compañía S.A.S."}, // longer than 25
    {5, 79456123, "Carlos Andrés", "Rodríguez Gómez"}, // an employee who also bills as a contractor
    {5, 900555111, "Asesorías Jurídicas", "Pérez & Cía."},
    {20, 890100251, "Cementos del Norte", "Proveedores Industriales"},
    {669, 860002964, "Fiduciaria de Occidente", "Fondo de Pensiones Voluntarias"},
};

struct Share {
    int company;
    // "E" for an employee, "T" for a third party. The number alone cannot tell them apart:
    // 79456123 is in both kEmployees and kThirdParties.
    const char *type; // TIP_TERC
    double person;
    const char *contract; // nullptr for a third party
    // For company 669 these point into the tree kept under 12: branch 2, project 6 and area 8 are
    // the codes "100", "9100" and "A".
    int branch, project, area; // consecutives in the company's accounting tree
    // The rows of one contract, or of one third party, add up to 100 at most: 60 + 40 for 5-0001,
    // 30 + 70 for 800123456.
    double percent;
    int costCentre;
    int period; // index into processPeriods(), -1 for none
    const char *fixed; // DIS_FIJA
    const char *budget; // NRO_PRES, nullptr for none
    const char *state; // ACT_ESTA
    int day, hour, minute; // ACT_HORA in February 2024, January for day < 0
};

// Company 5 picks cost centres per row (DIS_CCOS "S"); 20 and 669 take the contract's.
const Share kShares[] = {
    // 5-0001 complete over two rows; 5-0003 complete in one; 5-0004 at 60 only.
    {5, "E", 79456123, "5-0001", 2, 10, 20, 60, 10, 1, "S", nullptr, "A", 5, 9, 12},
    {5, "E", 79456123, "5-0001", 3, 12, 23, 40, 20, 1, "S", nullptr, "M", 7, 15, 40},
    {5, "E", 100234567890, "5-0003", 4, 11, 22, 100, 20, -1, "N", "PRES-2024-015", "A", 8, 10, 5},
    {5, "E", 100234567890, "5-0004", 2, 13, 24, 60, 30, 0, "N", nullptr, "A", -22, 11, 30},
    {5, "T", 800123456, nullptr, 2, 10, 21, 30, 30, -1, "N", "OC-7781", "A", 12, 8, 45},
    {5, "T", 800123456, nullptr, 4, 12, 23, 70, 40, -1, "N", "OC-7781", "A", 12, 8, 50},
    {5, "T", 900555111, nullptr, 1, 13, 20, 50, 10, -1, "N", nullptr, "A", 14, 16, 20}, // branch "0"
    {20, "E", 72111222, "20-01", 102, 201, 301, 100, 100, 0, "N", nullptr, "A", -25, 14, 0},
    {20, "E", 1143222333, "20-01", 101, 202, 302, 40, 200, -1, "N", nullptr, "A", 2, 9, 30},
    {20, "T", 890100251, nullptr, 103, 202, 303, 100, 300, -1, "N", "CN-2024-118", "A", 2, 9, 45},
    {669, "E", 1098765432, "669-001", 2, 6, 8, 50, 1, 1, "S", nullptr, "A", 9, 10, 0},
    {669, "E", 1098765432, "669-001", 3, 5, 10, 50, 1, 1, "S", nullptr, "A", 9, 10, 5},
    {669, "E", 91234567, "669-003", 4, 7, 11, 75, 3, -1, "N", "PR-669-2024-03", "M", 15, 17, 25},
    {669, "T", 860002964, nullptr, 1, 6, 9, 100, 2, -1, "N", nullptr, "A", 16, 8, 10},
};

// Only 669 is redirected. Company 5 also carries a COD_EMSE, 20, but its shares use its own tree,
// so the stored column must not be followed here.
int accountingCompanyOf(int company)
{
    return company == 669 ? 12 : company;
}

// The kind has to match as well as the consecutive: in company 5, consecutive 10 is found as a
// project ("P001") but throws as an area. The throw happens inside the transaction and so rolls
// everything back.
QString codeOf(int company, int kind, int consecutive)
{
    for (const TreeNode &node : treeNodes(accountingCompanyOf(company), kind))
        if (node.consecutive == consecutive)
            return QString::fromUtf8(node.code);
    throw core::Error(QStringLiteral("The demo tree of company %1 has no node %2 of kind %3")
                          .arg(company)
                          .arg(consecutive)
                          .arg(kind));
}

// Employees are written before the contracts that name them. Each add() lists its cells in the
// order of the column names given above it.
void writePeople(Sink &sink)
{
    TableRows employees(QStringLiteral("BI_EMPLE"), {QStringLiteral("cod_empr"), QStringLiteral("cod_empl"),
                                                      QStringLiteral("nom_empl"), QStringLiteral("ape_empl"),
                                                      QStringLiteral("cod_inte")});
    for (const Employee &e : kEmployees)
        employees.add({e.company, e.id, text(e.names), text(e.surnames), text(e.internalCode)});
    employees.writeTo(sink);

    TableRows contracts(QStringLiteral("NM_CONTR"), {QStringLiteral("cod_empr"), QStringLiteral("cod_empl"),
                                                      QStringLiteral("nro_cont"), QStringLiteral("COD_CCOS"),
                                                      QStringLiteral("ind_acti")});
    for (const Contract &c : kContracts)
        contracts.add({c.company, c.employee, text(c.number), c.costCentre, text(c.state)});
    contracts.writeTo(sink);

    TableRows thirdParties(QStringLiteral("GN_TERCE"), {QStringLiteral("cod_empr"), QStringLiteral("cod_terc"),
                                                         QStringLiteral("nom_terc"), QStringLiteral("ape_terc")});
    for (const ThirdParty &t : kThirdParties)
        thirdParties.add({t.company, t.code, text(t.names), text(t.surnames)});
    thirdParties.writeTo(sink);
}

void writeShares(Sink &sink)
{
    TableRows rows(QStringLiteral("NM_DIZEM"), distributionColumns());
    const std::vector<ProcessPeriod> periods = processPeriods();
    // A missing company starts at 0 and is raised before use, so the numbers start at 1 in each
    // company: 1 to 7 for company 5, 1 to 3 for 20 and 1 to 4 for 669. Reordering kShares within a
    // company renumbers its rows.
    QHash<int, int> lastNumber; // RMT_DISE per company
    for (const Share &s : kShares) {
        // The sign picks the month: 5 is 5 February 2024 and -22 is 22 January 2024.
        const QDate day = s.day < 0 ? QDate(2024, 1, -s.day) : QDate(2024, 2, s.day);
        // With -1 both period cells are null; otherwise the index picks the pair of dates, 0 for
        // January and 1 for February.
        const bool inPeriod = s.period >= 0;
        // The cells are matched to distributionColumns() by position alone, so their order must
        // follow the schema's columns for NM_DIZEM.
        rows.add({text(kDemoUser), QDateTime(day, QTime(s.hour, s.minute)), text(s.state), s.company, s.person,
                  // A third party's row keeps a single blank as its contract number.
                  s.contract ? text(s.contract) : QVariant(QStringLiteral(" ")), s.branch,
                  codeOf(s.company, kBranch, s.branch), s.project, codeOf(s.company, kProject, s.project), s.area,
                  codeOf(s.company, kArea, s.area), s.percent, text(s.type), s.costCentre, ++lastNumber[s.company],
                  s.budget ? text(s.budget) : nullCell(), text(s.fixed),
                  inPeriod ? QVariant(periods[size_t(s.period)].from) : nullCell(),
                  inPeriod ? QVariant(periods[size_t(s.period)].to) : nullCell()});
    }
    rows.writeTo(sink);
}

} // namespace

void createDemoDatabase(Sink &sink, const QString &password)
{
    createDemoDatabase(sink, password, server::kPasswordIterations);
}

void createDemoDatabase(Sink &sink, const QString &password, int passwordIterations)
{
    // Checked before the transaction begins, so an empty password fails with no statement sent.
    requirePassword(password);
    // The order matters: the tables must exist before any row, and the base data and people are in
    // place before the shares that refer to them.
    inTransaction(sink, [&] {
        writeSchema(sink);
        writeBaseData(sink, password, passwordIterations);
        writePeople(sink);
        writeShares(sink);
    });
}

} // namespace demo
