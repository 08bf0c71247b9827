/*
 * Finds faults in a company's distribution rows and splits an amount over those rows, giving both
 * results as CSV. The work is left to SQL held as arrays of lines: a Check object sends one query
 * at a time through a single dataset and passes each row to a lambda. In runDistributionCheck the
 * lambdas turn rows into CheckLine entries and counts, which are then sorted by kind and can be
 * handed to checkCsv. costSplitCsv uses the same class to load the rows in contract order, then
 * groups them and calls splitCost for each group.
 */
#include "store/DistributionCheck.h"
#include "store/ShareRemainder.h"
#include "store/CostSplit.h"
#include "suite/controls/SClientDataSet.h"
#include "platform/db/DataSet.h"

#include <QStringList>

namespace store {

namespace {

// The person's names by the row's kind: the employee's for "E", the third party's otherwise.
const char *const kNames[] = {
    "  LEFT JOIN BI_EMPLE e ON e.cod_empr = d.COD_EMPR AND e.cod_empl = d.COD_EMPL AND d.TIPO = 'E'",
    "  LEFT JOIN GN_TERCE t ON t.cod_empr = d.COD_EMPR AND t.cod_terc = d.COD_EMPL AND d.TIPO = 'T'",
};
// Used as one line inside the queries, so it depends on their aliases d, e and t. The joins test
// d.TIPO, so at most one of the two tables can match and COALESCE takes its names. Where neither
// matches the names are null, but the LEFT JOINs still keep the row.
const char *const kNameColumns = "      ,COALESCE(e.nom_empl, t.nom_terc) AS NOMBRES, COALESCE(e.ape_empl, t.ape_terc) AS APELLIDOS";

// Active contracts of the company without a row of their own.
const char *const kSinDistribucion[] = {
    "SELECT d.TIPO, d.COD_EMPL, d.NRO_CONT",
    kNameColumns,
    "  FROM (SELECT 'E' AS TIPO, c.cod_empr AS COD_EMPR, c.cod_empl AS COD_EMPL, c.nro_cont AS NRO_CONT",
    "          FROM NM_CONTR c",
    "         WHERE c.cod_empr = :CODEMPR AND c.ind_acti = 'A'",
    "           AND NOT EXISTS (SELECT 1 FROM NM_DIZEM z",
    "                            WHERE z.COD_EMPR = c.cod_empr AND z.COD_EMPL = c.cod_empl",
    "                              AND z.NRO_CONT = c.nro_cont AND z.TIP_TERC = 'E')) d",
    kNames[0],
    kNames[1],
    " ORDER BY d.COD_EMPL, d.NRO_CONT",
};

// The share total of each contract and third party outside the rule; the kinds summed apart
// as the save sums them (any type but "E" is a third party's).
const char *const kTotales[] = {
    "SELECT d.TIPO, d.COD_EMPL, d.NRO_CONT, d.TOTAL",
    kNameColumns,
    "  FROM (SELECT CASE WHEN TIP_TERC = 'E' THEN 'E' ELSE 'T' END AS TIPO, COD_EMPR, COD_EMPL,",
    "               CASE WHEN TIP_TERC = 'E' THEN NRO_CONT ELSE '' END AS NRO_CONT, SUM(DIS_PORC) AS TOTAL",
    "          FROM NM_DIZEM",
    "         WHERE COD_EMPR = :CODEMPR",
    "         GROUP BY 1, 2, 3, 4",
    "        HAVING SUM(DIS_PORC) < :META OR SUM(DIS_PORC) > :TECHO) d",
    kNames[0],
    kNames[1],
    " ORDER BY d.TIPO, d.COD_EMPL, d.NRO_CONT",
};

// Each row with what it points at: 1 where its node, cost centre or active contract exists.
const char *const kFilas[] = {
    "SELECT d.TIPO, d.COD_EMPL, d.NRO_CONT, d.RMT_DISE, d.DIS_PORC, d.ARB_SUCU, d.ARB_CSUC, d.ARB_PROY,",
    "       d.ARB_CPRO, d.ARB_AREA, d.ARB_CARE, d.COD_CCOS, d.SUC_OK, d.PRO_OK, d.ARE_OK, d.CCO_OK, d.CON_OK",
    kNameColumns,
    "  FROM (SELECT x.*,",
    "          CASE WHEN EXISTS (SELECT 1 FROM IC_ARBOL a WHERE a.EMP_CODI = :CODARBO AND a.TAR_CODI = 2",
    "                AND a.ARB_CONT = x.ARB_SUCU AND a.ARB_CODI = x.ARB_CSUC) THEN 1 ELSE 0 END AS SUC_OK,",
    "          CASE WHEN EXISTS (SELECT 1 FROM IC_ARBOL a WHERE a.EMP_CODI = :CODARBO AND a.TAR_CODI = 4",
    "                AND a.ARB_CONT = x.ARB_PROY AND a.ARB_CODI = x.ARB_CPRO) THEN 1 ELSE 0 END AS PRO_OK,",
    "          CASE WHEN EXISTS (SELECT 1 FROM IC_ARBOL a WHERE a.EMP_CODI = :CODARBO AND a.TAR_CODI = 1",
    "                AND a.ARB_CONT = x.ARB_AREA AND a.ARB_CODI = x.ARB_CARE) THEN 1 ELSE 0 END AS ARE_OK,",
    "          CASE WHEN x.COD_CCOS IS NULL OR EXISTS (SELECT 1 FROM GN_CCOST g",
    "                WHERE g.cod_empr = x.COD_EMPR AND g.cod_ccos = x.COD_CCOS) THEN 1 ELSE 0 END AS CCO_OK,",
    "          CASE WHEN x.TIPO <> 'E' OR EXISTS (SELECT 1 FROM NM_CONTR c WHERE c.cod_empr = x.COD_EMPR",
    "                AND c.cod_empl = x.COD_EMPL AND c.nro_cont = x.NRO_CONT AND c.ind_acti = 'A')",
    "                THEN 1 ELSE 0 END AS CON_OK",
    "          FROM (SELECT CASE WHEN TIP_TERC = 'E' THEN 'E' ELSE 'T' END AS TIPO, COD_EMPR, COD_EMPL, NRO_CONT,",
    "                       RMT_DISE, DIS_PORC, ARB_SUCU, ARB_CSUC, ARB_PROY, ARB_CPRO, ARB_AREA, ARB_CARE, COD_CCOS",
    "                  FROM NM_DIZEM WHERE COD_EMPR = :CODEMPR) x) d",
    kNames[0],
    kNames[1],
    " WHERE d.SUC_OK = 0 OR d.PRO_OK = 0 OR d.ARE_OK = 0 OR d.CCO_OK = 0 OR d.CON_OK = 0",
    " ORDER BY d.RMT_DISE",
};

// Every row of the company by contract (kinds apart, as the share sum takes them), then running number.
const char *const kReparto[] = {
    "SELECT CASE WHEN TIP_TERC = 'E' THEN 'E' ELSE 'T' END AS TIPO, COD_EMPL,",
    "       CASE WHEN TIP_TERC = 'E' THEN NRO_CONT ELSE '' END AS NRO_CONT, RMT_DISE, DIS_PORC",
    "  FROM NM_DIZEM",
    " WHERE COD_EMPR = :CODEMPR",
    " ORDER BY 1, 2, 3, 4",
};

template <size_t N>
QStringList command(const char *const (&lines)[N])
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list;
}

// Trimming matters for fixed-width columns, whose values may come padded with blanks that would
// spoil comparisons such as the one with "E".
QString textOf(db::DataSet &rows, const char *name) { return rows.fieldByName(QString::fromLatin1(name)).asString().trimmed(); }
double floatOf(db::DataSet &rows, const char *name) { return rows.fieldByName(QString::fromLatin1(name)).asFloat(); }
// Null counts as 0, so a row without RMT_DISE gets running number 0, and a null flag reads as not
// met.
qint64 integerOf(db::DataSet &rows, const char *name)
{
    const db::Field &field = rows.fieldByName(QString::fromLatin1(name));
    return field.isNull() ? 0 : field.asInteger();
}
bool flagOf(db::DataSet &rows, const char *name) { return integerOf(rows, name) != 0; }

// Three decimals, enough to show the ceiling of 100.001. The decimal sign is a point in any
// locale: 33.3333 gives "33.333".
QString share(double value) { return QString::number(value, 'f', 3); }

// Needs TIPO, COD_EMPL, NRO_CONT, NOMBRES and APELLIDOS in the query, which the three check
// queries select; kReparto has no names and cannot use it. The contract is blanked for a third
// party even if the row carries one, because its shares are summed without regard to contract.
CheckLine lineOf(db::DataSet &rows, CheckKind kind)
{
    CheckLine line;
    line.kind = kind;
    line.employee = textOf(rows, "TIPO") == QLatin1String("E");
    line.person = floatOf(rows, "COD_EMPL");
    line.names = textOf(rows, "NOMBRES");
    line.surnames = textOf(rows, "APELLIDOS");
    line.contract = line.employee ? textOf(rows, "NRO_CONT") : QString();
    return line;
}

// The single dataset is reused, so runs must follow one another and never nest. A reader has to
// copy what it needs during its call, as the dataset then moves to the next row.
class Check {
public:
    Check(db::RemoteServer &server, int company, int treeCompany) : m_company(company), m_treeCompany(treeCompany)
    {
        m_query.setName(QStringLiteral("QryRevision"));
        m_query.setProviderName(QStringLiteral("DtsPTemporal"));
        m_query.setRemoteServer(&server);
    }

    // Runs one query and hands each row to the reader.
    template <size_t N, typename Reader>
    void run(const char *const (&lines)[N], Reader &&reader)
    {
        m_query.close();
        m_query.setSql(command(lines));
        // Parameters are set after setSql, which rebuilds them, and before open, which sends them.
        // findParam allows for queries that lack some: kSinDistribucion has just CODEMPR, kTotales
        // adds META and TECHO, kFilas adds CODARBO.
        for (const auto &[name, value] : {std::pair{"CODEMPR", m_company}, std::pair{"CODARBO", m_treeCompany}})
            if (db::Param *param = m_query.params().findParam(QString::fromLatin1(name)))
                param->setAsInteger(value);
        for (const auto &[name, value] : {std::pair{"META", kShareTarget}, std::pair{"TECHO", kShareCeiling}})
            if (db::Param *param = m_query.params().findParam(QString::fromLatin1(name)))
                param->setAsFloat(value);
        m_query.open();
        for (m_query.first(); !m_query.eof(); m_query.next())
            reader(m_query);
        m_query.close();
    }

    // The kind is used as an index into the counts, so it must be final before the line is added;
    // changing it later would leave counts and lines at odds.
    void add(CheckResult &result, CheckLine line)
    {
        ++result.counts[static_cast<size_t>(line.kind)];
        result.lines.push_back(std::move(line));
    }

private:
    SClientDataSet m_query;
    int m_company;
    int m_treeCompany;
};

struct TreeNodeOfRow {
    const char *ok, *consecutive, *code;
    const char16_t *name;
};
// For one row the lines come out in this order, branch, project, area, and the stable sort at the
// end of the check keeps it.
const TreeNodeOfRow kTreeNodes[] = {
    {"SUC_OK", "ARB_SUCU", "ARB_CSUC", u"Sucursal"},
    {"PRO_OK", "ARB_PROY", "ARB_CPRO", u"Proyecto"},
    {"ARE_OK", "ARB_AREA", "ARB_CARE", u"Área"},
};

} // namespace

// Same order as the runs in runDistributionCheck. A query added there has to be added here too,
// and kQueries raised with it. kReparto is left out because it belongs to the cost split.
std::vector<QStringList> distributionCheckCommands()
{
    return {command(kSinDistribucion), command(kTotales), command(kFilas)};
}

QString checkKindText(CheckKind kind)
{
    // With no default case, a compiler can warn when a new kind has no text; a value outside the
    // enumeration falls through to the empty string.
    switch (kind) {
    case CheckKind::SinDistribucion: return QStringLiteral(u"Contrato activo sin distribución");
    case CheckKind::ProporcionMenor: return QStringLiteral(u"Proporción menor al 100%");
    case CheckKind::ProporcionExcedida: return QStringLiteral(u"Proporción mayor al 100.001%");
    case CheckKind::FueraDelArbol: return QStringLiteral(u"Código que no está en el árbol contable");
    case CheckKind::CentroInexistente: return QStringLiteral(u"Centro de costo inexistente");
    case CheckKind::ContratoInactivo: return QStringLiteral(u"Distribución de contrato inactivo");
    }
    return {};
}

CheckResult runDistributionCheck(db::RemoteServer &server, int company, int treeCompany, const CheckProgress &progress)
{
    constexpr int kQueries = 3;
    const auto done = [&progress](int queries) {
        if (progress)
            progress(queries, kQueries);
    };
    Check check(server, company, treeCompany);
    CheckResult result;
    done(0);
    check.run(kSinDistribucion, [&](db::DataSet &rows) {
        CheckLine line = lineOf(rows, CheckKind::SinDistribucion);
        line.problem = QStringLiteral(u"El contrato activo no tiene filas de distribución");
        check.add(result, std::move(line));
    });
    done(1);
    check.run(kTotales, [&](db::DataSet &rows) {
        const double total = floatOf(rows, "TOTAL");
        // The query returns totals below the target or above the ceiling, so whatever is not above
        // the ceiling is short. With a target of 100, a total of 99.5 gives "suman 99.500, falta
        // 0.500", while 100.0005 lies between the limits and never gets here.
        CheckLine line = lineOf(rows, total > kShareCeiling ? CheckKind::ProporcionExcedida : CheckKind::ProporcionMenor);
        line.figure = total;
        line.problem = total > kShareCeiling ? QStringLiteral(u"Las proporciones suman %1, más de 100.001").arg(share(total))
                                             : QStringLiteral(u"Las proporciones suman %1, falta %2")
                                                   .arg(share(total), share(kShareTarget - total));
        check.add(result, std::move(line));
    });
    done(2);
    check.run(kFilas, [&](db::DataSet &rows) {
        // A template for the lines of this row, which can be up to five: three nodes, the cost
        // centre and the contract. Its kind suits the node lines as it is; the other two replace
        // it in their own copy.
        CheckLine base = lineOf(rows, CheckKind::FueraDelArbol);
        base.running = static_cast<qint32>(integerOf(rows, "RMT_DISE"));
        base.figure = floatOf(rows, "DIS_PORC");
        for (const TreeNodeOfRow &node : kTreeNodes) {
            if (flagOf(rows, node.ok))
                continue;
            CheckLine line = base;
            const QString consecutive = textOf(rows, node.consecutive);
            line.problem = QStringLiteral(u"%1 %2 - %3 no está en el árbol contable %4")
                               .arg(QString::fromUtf16(node.name), consecutive.isEmpty() ? QStringLiteral("?") : consecutive,
                                    textOf(rows, node.code))
                               .arg(treeCompany);
            check.add(result, std::move(line));
        }
        // The query sets this flag to 1 when the row has no cost centre, so a line here means that
        // a code was given and not found.
        if (!flagOf(rows, "CCO_OK")) {
            CheckLine line = base;
            line.kind = CheckKind::CentroInexistente;
            line.problem = QStringLiteral(u"El centro de costo %1 no existe").arg(textOf(rows, "COD_CCOS"));
            check.add(result, std::move(line));
        }
        // Fails for a contract that does not exist as well as for an inactive one, since the query
        // asks for a match with ind_acti 'A'. Third parties pass by definition, so base.contract
        // is an employee's here.
        if (!flagOf(rows, "CON_OK")) {
            CheckLine line = base;
            line.kind = CheckKind::ContratoInactivo;
            line.problem = QStringLiteral(u"El contrato %1 no está activo").arg(base.contract);
            check.add(result, std::move(line));
        }
    });
    done(3);
    // The list goes by kind, as its counts do.
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const CheckLine &a, const CheckLine &b) { return a.kind < b.kind; });
    return result;
}

namespace {

QString csvField(QString text)
{
    // A spreadsheet runs a field that starts so as a formula.
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

// Fixed notation without decimals, because the default format would turn 1023456789 into
// 1.02346e+09.
QString person(double code) { return QString::number(code, 'f', 0); }

} // namespace

QByteArray checkCsv(const CheckResult &result)
{
    QStringList out;
    const auto row = [&out](const QStringList &fields) {
        QStringList written;
        for (const QString &field : fields)
            written << csvField(field);
        out << written.join(u';');
    };
    row({QStringLiteral("Problema"), QStringLiteral("Tipo"), QStringLiteral(u"Identificación"), QStringLiteral("Nombres"),
         QStringLiteral("Apellidos"), QStringLiteral("Nro. Contrato"), QStringLiteral("Consecutivo"),
         QStringLiteral(u"Proporción"), QStringLiteral("Detalle")});
    // Running number 0 means the contract as a whole and leaves its column empty. A contract
    // without rows has no total, so its share is left blank instead of showing 0.000.
    for (const CheckLine &line : result.lines)
        row({checkKindText(line.kind), line.employee ? QStringLiteral("E") : QStringLiteral("T"), person(line.person),
             line.names, line.surnames, line.contract, line.running ? QString::number(line.running) : QString(),
             line.kind == CheckKind::SinDistribucion ? QString() : share(line.figure), line.problem});
    out << QString();
    row({QStringLiteral("Total"), QStringLiteral("Cantidad")});
    // Kinds with a count of 0 are listed too. The cast relies on the enumerators running from 0
    // without gaps and on kCheckKinds being their number.
    for (int kind = 0; kind < kCheckKinds; ++kind)
        row({checkKindText(static_cast<CheckKind>(kind)), QString::number(result.counts[static_cast<size_t>(kind)])});
    return (out.join(u'\n') + u'\n').toUtf8();
}

} // namespace store

namespace store {

// The rows are copied out before any grouping, as finding the end of a group means looking ahead.
// The full amount is applied to each contract or third party separately; it is not shared out
// between them.
QByteArray costSplitCsv(db::RemoteServer &server, int company, qint64 amountCents)
{
    struct Row {
        QString type, contract;
        double person;
        CostShare share;
    };
    std::vector<Row> rows;
    // The second company code is a filler: kReparto has no :CODARBO, so run skips it.
    Check check(server, company, company);
    check.run(kReparto, [&](db::DataSet &read) {
        rows.push_back({textOf(read, "TIPO"), textOf(read, "NRO_CONT"), floatOf(read, "COD_EMPL"),
                        {static_cast<qint32>(integerOf(read, "RMT_DISE")), floatOf(read, "DIS_PORC")}});
    });
    QStringList out;
    out << QStringLiteral("Reparto de;%1").arg(textOfCents(amountCents));
    out << QStringLiteral(u"Tipo;Identificación;Nro. Contrato;Consecutivo;Proporción;Valor");
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        std::vector<CostShare> shares;
        // Works because the query orders by type, person and contract; out of order, one contract
        // would form several groups and each would receive the whole amount. Rows E/10/1, E/10/1,
        // E/10/2 give groups 0 to 1 and 2 alone. The query blanks a third party's contract, so its
        // rows fall into one group.
        while (end < rows.size() && rows[end].type == rows[first].type && rows[end].person == rows[first].person &&
               rows[end].contract == rows[first].contract)
            shares.push_back(rows[end++].share);
        const CostSplit split = splitCost(amountCents, shares);
        const QString who = QStringLiteral("%1;%2;%3")
                                .arg(rows[first].type, person(rows[first].person), csvField(rows[first].contract));
        for (size_t i = 0; i < shares.size(); ++i)
            out << QStringLiteral("%1;%2;%3;%4")
                       .arg(who)
                       .arg(shares[i].consecutive)
                       .arg(share(shares[i].share), textOfCents(split.parts[i]));
        // The three fields of who and two empty ones put the amount in the sixth column, Valor,
        // under the parts it completes; the note follows in a seventh column that has no heading.
        if (split.unassigned != 0)
            out << QStringLiteral("%1;;;%2").arg(who, textOfCents(split.unassigned)) + QStringLiteral(";Sin asignar");
        first = end;
    }
    return (out.join(u'\n') + u'\n').toUtf8();
}

} // namespace store
