/*
 * Keeps the fixed reference rows of the demo in constant tables, writes them to a sink and answers
 * lookups on the trees, cost centres and periods. Each writer gathers a table's rows in a
 * TableRows, cell by cell in the order of the column names, and then sends them with writeTo. The
 * written trees and the lookups both go through accountingTree, so a code found by a lookup is the
 * one stored. Nothing here opens a transaction: the caller does, and runs writeSchema before
 * writeBaseData because the rows need their tables.
 */
#include "suite/demo/BaseData.h"
#include "suite/demo/DemoData.h"
#include "suite/demo/Logo.h"
#include "suite/demo/Schema.h"
#include "suite/demo/TableRows.h"
#include "suite/server/Password.h"
#include "platform/core/Error.h"

namespace demo {

namespace {

struct Company {
    int code;
    const char *name;
    const char *taxNumber;
    const char *initials;
    int accountingCode; // COD_EMSE; 0 for none
    QColor colour;
    // Handed with the colour to drawCompanyLogo, whose result becomes the BMP_REPO cell.
    int emblem;
};

// Company 5 carries a COD_EMSE that names company 20's tree: only 669 may take its
// accounting code from there, so a client that follows it for 5 shows the wrong tree.
const Company kCompanies[] = {
    {5, "Comercializadora Andina del Valle S.A.S.", "900.123.456-7", "CANDINA", 20, QColor(0x1f, 0x5f, 0xa8), 0},
    {20, "Industrias Metalmecánicas del Caribe Ltda.", "890.456.789-1", "IMCARIBE", 0, QColor(0xb5, 0x46, 0x2b), 1},
    {669, "Zemar Servicios Contables y de Nómina S.A.", "860.669.012-3", "ZEMARSC", 12, QColor(0x2e, 0x8b, 0x57), 2},
};

// Consecutives interleave kinds and codes repeat across kinds and trees, as in a real tree:
// a node is known only by its accounting company, kind, consecutive and code together.
const TreeNode kTree5[] = {
    {1, "0", "Sucursal General (sin asignar)", kBranch},
    {2, "01", "Bogotá - Sede Principal", kBranch},
    {3, "02", "Medellín - El Poblado", kBranch},
    {4, "03", "Cali - Granada", kBranch},
    {10, "P001", "Apertura Tienda Unicentro", kProject},
    {11, "P002", "Renovación del Sistema de Inventarios y Bodegas Regionales", kProject},
    {12, "P003", "Campaña Comercial de Navidad", kProject},
    {13, "000", "Gastos Generales sin Proyecto", kProject},
    {20, "01", "Gerencia General", kArea},
    {21, "02", "Gestión Humana", kArea},
    {22, "03", "Contabilidad y Finanzas", kArea},
    {23, "04", "Ventas y Mercadeo", kArea},
    {24, "05", "Logística", kArea},
};

// Codes "10" and "20" each name both a branch and an area here: "10" is branch 102 and area 301. A
// search by code alone would therefore be ambiguous.
const TreeNode kTree20[] = {
    {101, "0", "Sin Sucursal", kBranch},
    {102, "10", "Barranquilla - Planta Malambo", kBranch},
    {103, "20", "Cartagena - Zona Industrial Mamonal", kBranch},
    {201, "PR-01", "Línea de Galvanizado en Caliente", kProject},
    {202, "PR-02", "Mantenimiento Mayor de Hornos", kProject},
    {301, "10", "Producción", kArea},
    {302, "20", "Mantenimiento", kArea},
    {303, "30", "Administración", kArea},
};

// The tree of company 669, kept under its accounting code 12.
const TreeNode kTree12[] = {
    {1, "0", "Oficina Central (no distribuible)", kBranch},
    {2, "100", "Bogotá - Chapinero", kBranch},
    {3, "200", "Bucaramanga - Cabecera", kBranch},
    {4, "300", "Pereira - Circunvalar", kBranch},
    {5, "9000", "Outsourcing de Nómina para Clientes Corporativos del Sector Financiero", kProject},
    {6, "9100", "Implantación de Nómina Electrónica", kProject},
    {7, "9200", "Auditoría Laboral", kProject},
    {8, "A", "Operaciones", kArea},
    {9, "B", "Comercial", kArea},
    {10, "C", "Tecnología", kArea},
    {11, "D", "Dirección", kArea},
};

struct CostCentre {
    int company;
    int code;
    const char *name;
};

// The contracts and distribution rows in DemoData.cpp name these codes by value, so a code changed
// here must be changed there too.
const CostCentre kCostCentres[] = {
    {5, 10, "Administración"},
    {5, 20, "Ventas"},
    {5, 30, "Bodega y Despachos"},
    {5, 40, "Servicio al Cliente"},
    {20, 100, "Producción Directa"},
    {20, 200, "Mantenimiento Industrial"},
    {20, 300, "Centro de Costos Compartido de Servicios Administrativos, Financieros y de Tecnología"},
    {669, 1, "Operación de Nómina"},
    {669, 2, "Contabilidad de Clientes"},
    {669, 3, "Dirección y Administración"},
};

struct Parameters {
    int company;
    const char *costCentrePerRow; // DIS_CCOS
    const char *hideBranchZero;   // EXC_SUSE
};

// One row for each company in kCompanies; a company added there needs its parameters here as well.
const Parameters kParameters[] = {
    {5, "S", "S"},
    {20, "N", "N"},
    {669, "N", "S"},
};

struct Program {
    const char *code;
    const char *name;
    const char *path;
};

// The file name in a path starts with "C" where the program code starts with "Q", so the path is
// stored in full and cannot be made by appending an extension to the code.
const Program kPrograms[] = {
    {"QGnTerce", "Terceros", "/opt/quelvo/programas/CGnTerce.qpx"},
    {"QGnCCost", "Centros de Costo", "/opt/quelvo/programas/CGnCCost.qpx"},
    {"QBiEmple", "Empleados", "/opt/quelvo/programas/CBiEmple.qpx"},
    {"QNmContr", "Contratos", "/opt/quelvo/programas/CNmContr.qpx"},
    {"QNmDiZem", "Distribución Interfaz Contable Quelvo - Zemar", "/opt/quelvo/programas/CNmDiZem.qpx"},
};

struct User {
    const char *code;
    const char *name;
    const char *kind; // TIP_USUA
    // Each entry becomes one GN_UEMPR row, which is what links the user to a company.
    std::vector<int> companies;
};

// The static is built on the first call and lives until the program ends, so writeUsers can keep
// its address. The code must stay equal to kDemoUser, which the distribution rows carry as their
// user.
const User &demoUserRow()
{
    static const User user{"DEMO", "Usuario de Demostración", "A", {5, 20, 669}};
    return user;
}

// Company 669 is left out on purpose of the data: it gives a case of a user without access to an
// existing company. The code must stay equal to kPayrollUser.
const User &payrollUserRow()
{
    static const User user{"NOMINA", "Analista de Nómina", "U", {5, 20}};
    return user;
}

// Without an hour the result is midnight, so at(2024, 2, 29) is the start of that day, not its
// end.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

void writeCompanies(Sink &sink)
{
    TableRows rows(QStringLiteral("GN_EMPRE"), {QStringLiteral("COD_EMPR"), QStringLiteral("NOM_EMPR"),
                                                 QStringLiteral("NIT_EMPR"), QStringLiteral("INI_EMPR"),
                                                 QStringLiteral("COD_EMSE"), QStringLiteral("BMP_REPO")});
    // An accounting code of 0 is written as null, so company 20 gets an empty COD_EMSE while 669
    // gets 12.
    for (const Company &c : kCompanies)
        rows.add({c.code, text(c.name), text(c.taxNumber), text(c.initials),
                  c.accountingCode ? QVariant(c.accountingCode) : nullCell(), drawCompanyLogo(c.colour, c.emblem)});
    rows.writeTo(sink);
}

void writeTrees(Sink &sink)
{
    TableRows rows(QStringLiteral("IC_ARBOL"), {QStringLiteral("EMP_CODI"), QStringLiteral("ARB_CONT"),
                                                 QStringLiteral("ARB_CODI"), QStringLiteral("ARB_NOMB"),
                                                 QStringLiteral("TAR_CODI")});
    // These are accounting codes, not company codes: 12 brings in the tree of company 669. A tree
    // that accountingTree knows but this list omits would not be written. The three give 13 + 8 +
    // 11 = 32 rows.
    for (const int company : {5, 20, 12})
        for (const TreeNode &node : accountingTree(company))
            rows.add({company, node.consecutive, text(node.code), text(node.name), node.kind});
    rows.writeTo(sink);
}

void writeCostCentres(Sink &sink)
{
    TableRows rows(QStringLiteral("GN_CCOST"),
                   {QStringLiteral("cod_empr"), QStringLiteral("cod_ccos"), QStringLiteral("nom_ccos")});
    for (const CostCentre &c : kCostCentres)
        rows.add({c.company, c.code, text(c.name)});
    rows.writeTo(sink);
}

void writeParameters(Sink &sink)
{
    TableRows parameters(QStringLiteral("NM_PARIC"),
                         {QStringLiteral("COD_EMPR"), QStringLiteral("DIS_CCOS"), QStringLiteral("EXC_SUSE")});
    for (const Parameters &p : kParameters)
        parameters.add({p.company, text(p.costCentrePerRow), text(p.hideBranchZero)});
    parameters.writeTo(sink);

    TableRows periods(QStringLiteral("NM_ACDIS"), {QStringLiteral("cod_empr"), QStringLiteral("fec_desd"),
                                                    QStringLiteral("fec_hast"), QStringLiteral("IND_ACTU")});
    // Each company gets its own copy of the periods: three companies with two periods make six
    // rows.
    for (const Company &c : kCompanies)
        for (const ProcessPeriod &p : processPeriods())
            periods.add({c.code, p.from, p.to, text(p.mark)});
    periods.writeTo(sink);
}

void writeUsers(Sink &sink, const QString &password, int passwordIterations)
{
    TableRows users(QStringLiteral("GN_USUAR"), {QStringLiteral("COD_USUA"), QStringLiteral("NOM_USUA"),
                                                  QStringLiteral("PAS_HASH"), QStringLiteral("TIP_USUA")});
    TableRows allowed(QStringLiteral("GN_UEMPR"), {QStringLiteral("COD_USUA"), QStringLiteral("COD_EMPR")});
    // Both users sign in with the one password the database is made with.
    for (const User *user : {&demoUserRow(), &payrollUserRow()}) {
        // The hash is computed anew for each user, so the cost of passwordIterations is paid
        // twice.
        users.add({text(user->code), text(user->name), server::hashPassword(password, passwordIterations), text(user->kind)});
        for (const int company : user->companies)
            allowed.add({text(user->code), company});
    }
    // Users go first, so each GN_UEMPR row names a user that has already been written.
    users.writeTo(sink);
    allowed.writeTo(sink);
}

void writePrograms(Sink &sink)
{
    TableRows rows(QStringLiteral("GN_PROGR"),
                   {QStringLiteral("COD_PROG"), QStringLiteral("NOM_PROG"), QStringLiteral("PAT_PROG")});
    for (const Program &p : kPrograms)
        rows.add({text(p.code), text(p.name), text(p.path)});
    rows.writeTo(sink);
}

// The array's length is deduced from its type, so a tree can gain nodes without a count to keep in
// step. The copied nodes still point to string literals, which outlive them.
template<size_t N>
std::vector<TreeNode> nodesOf(const TreeNode (&nodes)[N])
{
    return std::vector<TreeNode>(nodes, nodes + N);
}

} // namespace

// Expects the accounting code: 12 returns the tree of company 669, while 669 itself falls to the
// default and returns an empty list.
std::vector<TreeNode> accountingTree(int accountingCompany)
{
    switch (accountingCompany) {
    case 5:
        return nodesOf(kTree5);
    case 20:
        return nodesOf(kTree20);
    case 12:
        return nodesOf(kTree12);
    default:
        return {};
    }
}

// Filters the tree and keeps its order: accounting company 5 with kBranch gives consecutives 1, 2,
// 3 and 4. An unknown company or kind gives an empty list.
std::vector<TreeNode> treeNodes(int accountingCompany, int kind)
{
    std::vector<TreeNode> nodes;
    for (const TreeNode &node : accountingTree(accountingCompany))
        if (node.kind == kind)
            nodes.push_back(node);
    return nodes;
}

// Takes the company's own code, unlike the tree lookups: 669 gives 1, 2 and 3, and 12 gives
// nothing.
std::vector<int> costCentres(int company)
{
    std::vector<int> codes;
    for (const CostCentre &c : kCostCentres)
        if (c.company == company)
            codes.push_back(c.code);
    return codes;
}

std::vector<ProcessPeriod> processPeriods()
{
    // January's period is closed ("N"), February's is the one marked for the interface.
    return {{at(2024, 1, 1), at(2024, 1, 31), "N"}, {at(2024, 2, 1), at(2024, 2, 29), "S"}};
}

// Taken from the schema so that names and order have one source. Writers that list their cells by
// position must be changed along with the schema's columns.
QStringList distributionColumns()
{
    QStringList names;
    for (const ColumnDef &column : table(QStringLiteral("NM_DIZEM")).columns)
        names << column.name;
    return names;
}

// Runs the statements one at a time in the order createStatements returns them, in the SQL of the
// sink's own dialect.
void writeSchema(Sink &sink)
{
    for (const QString &statement : createStatements(sink.dialect()))
        sink.execute(statement);
}

// Meant to be called before a transaction starts, so that a refusal leaves the sink untouched. A
// null string counts as empty too.
void requirePassword(const QString &password)
{
    if (password.isEmpty())
        throw core::Error(QStringLiteral("The demo user needs a password; none was given"));
}

void writeBaseData(Sink &sink, const QString &password, int passwordIterations)
{
    writeCompanies(sink);
    writeTrees(sink);
    writeCostCentres(sink);
    writeParameters(sink);
    writeUsers(sink, password, passwordIterations);
    writePrograms(sink);
}

} // namespace demo
