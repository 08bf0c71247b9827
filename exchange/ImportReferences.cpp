/*
 * Loads, once and when constructed, the company's contracts, third parties, cost-centre parameter
 * and stored distribution rows, so that the checks of each import line are lookups in memory and
 * not queries. Identifications pass through identificationKey and contract numbers lose their
 * trailing blanks both when the lookups are filled and when they are asked; the two sides must
 * stay alike or nothing matches. Stored rows are asked for by row index and by field position in
 * the delta, which m_storedColumn turns into a column of the query.
 */
#include "exchange/ImportReferences.h"
#include "exchange/Texts.h"
#include "exchange/CompanyRows.h"
#include "store/DNmDiZem.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

namespace exchange {

namespace {

db::RemoteServer &serverOf(SClientDataSet &rows)
{
    if (!rows.remoteServer())
        throw core::Error(QString::fromUtf16(exchange::texts::kSinServidorParaImportar).arg(rows.name()));
    return *rows.remoteServer();
}

// A null identification counts as 0, as planImport takes a line without one.
double identificationOf(const QVariant &cell)
{
    return identificationKey(cell.isNull() || !cell.isValid() ? 0.0 : db::valueToFloat(cell));
}

// The text of a cell without its trailing blanks, as core::trimRight(db::valueToText()) gives it;
// a cell kept as text lends its characters (the string is valid while the rows are).
QString keyText(const db::ColumnStore &rows, int row, int column)
{
    if (rows.kind(column) != db::ColumnStore::Kind::Text)
        return core::trimRight(db::valueToText(rows.value(row, column)));
    // Only the view shrinks: "12  " becomes "12" over the same characters, and leading blanks
    // stay.
    QStringView text = rows.textAt(row, column);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return QString::fromRawData(text.data(), text.size());
}

} // namespace

ImportReferences::ImportReferences(TDtmNmDiZem &module, int company, bool wholeRows) : m_tree(module)
{
    SClientDataSet &rows = module.QryNmDiZem;
    db::RemoteServer &server = serverOf(rows);

    // Kept in a member, since the keys of m_contracts may borrow its characters and
    // contractCostCentre reads its cells later.
    m_contractRows =
        companyRows(server, QStringLiteral("SELECT cod_empl, nro_cont, cod_ccos FROM nm_contr WHERE cod_empr = :CODEMPR"),
                    company);
    const db::ColumnStore &contracts = m_contractRows;
    const int person = columnOf(contracts, "cod_empl"), number = columnOf(contracts, "nro_cont");
    m_contractCentre = columnOf(contracts, "cod_ccos");
    m_contracts.reserve(contracts.rowCount());
    for (int r = 0; r < contracts.rowCount(); ++r)
        m_contracts.insert({identificationOf(contracts.value(r, person)), keyText(contracts, r, number)}, r);

    const db::ColumnStore thirdParties =
        companyRows(server, QStringLiteral("SELECT cod_terc FROM gn_terce WHERE cod_empr = :CODEMPR"), company);
    m_thirdParties.reserve(thirdParties.rowCount());
    for (int r = 0; r < thirdParties.rowCount(); ++r)
        m_thirdParties.insert(identificationOf(thirdParties.value(r, 0)));

    const db::ColumnStore parameters =
        companyRows(server, QStringLiteral("SELECT DIS_CCOS FROM NM_PARIC WHERE COD_EMPR = :CODEMPR"), company);
    // Without a parameter row this is false, and a line keeps its own cost centre.
    m_costCentreFromContract = !parameters.isEmpty()
                               && db::valueToText(parameters.value(0, 0)).trimmed() == QLatin1String("N");

    // In the order of the dataset's stored fields, as its changes carry them.
    static const QStringList ruleColumns = {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT"),
                                            QStringLiteral("TIP_TERC"), QStringLiteral("DIS_PORC"),
                                            QStringLiteral("RMT_DISE")};
    // Replacing needs whole rows, for the changes carry them; adding only sums shares, so five
    // columns are enough.
    m_stored = companyRows(
        server,
        QStringLiteral("SELECT %1 FROM NM_DIZEM WHERE COD_EMPR = :CODEMPR")
            .arg(wholeRows ? QStringLiteral("*") : ruleColumns.join(QStringLiteral(", "))),
        company, rows.providerName());
    // The same filter and order as emptyDelta, so position f here is column f of the delta. A
    // field not read gets -1: when adding, COD_CCOS does, and storedCell gives null for it.
    for (const db::Field &field : rows.fields())
        if (field.kind() == db::FieldKind::Data)
            m_storedColumn.push_back(wholeRows || ruleColumns.contains(field.fieldName(), Qt::CaseInsensitive)
                                         ? columnOf(m_stored, field.fieldName().toLatin1().constData())
                                         : -1);
}

// No value means that the contract does not exist; a null QVariant inside means that it exists
// without a cost centre.
std::optional<QVariant> ImportReferences::contractCostCentre(double person, const QString &contract) const
{
    const auto found = m_contracts.constFind({identificationKey(person), core::trimRight(contract)});
    if (found == m_contracts.cend())
        return std::nullopt;
    return m_contractRows.value(*found, m_contractCentre);
}

bool ImportReferences::hasThirdParty(double code) const
{
    return m_thirdParties.contains(identificationKey(code));
}

QVariant ImportReferences::storedCell(int row, size_t field) const
{
    const int column = m_storedColumn.at(field);
    return column < 0 ? QVariant() : m_stored.value(row, column);
}

// The text may borrow from m_stored, so it must not outlive this object.
QString ImportReferences::storedText(int row, size_t field) const
{
    const int column = m_storedColumn.at(field);
    return column < 0 ? QString() : keyText(m_stored, row, column);
}

// Complete only when built with wholeRows; otherwise the cells not read stay null.
db::Row ImportReferences::storedRow(int row) const
{
    db::Row values(m_storedColumn.size());
    for (size_t f = 0; f < m_storedColumn.size(); ++f)
        if (m_storedColumn[f] >= 0)
            values[f] = m_stored.value(row, m_storedColumn[f]);
    return values;
}

} // namespace exchange
