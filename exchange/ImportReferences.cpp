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

double identificationOf(const QVariant &cell)
{
    return identificationKey(cell.isNull() || !cell.isValid() ? 0.0 : db::valueToFloat(cell));
}

} // namespace

ImportReferences::ImportReferences(TDtmNmDiZem &module, int company, bool wholeRows) : m_tree(module)
{
    SClientDataSet &rows = module.QryNmDiZem;
    db::RemoteServer &server = serverOf(rows);

    const db::RowSet contracts =
        companyRows(server, QStringLiteral("SELECT cod_empl, nro_cont, cod_ccos FROM nm_contr WHERE cod_empr = :CODEMPR"),
                    company);
    const size_t person = columnOf(contracts, "cod_empl"), number = columnOf(contracts, "nro_cont"),
                 centre = columnOf(contracts, "cod_ccos");
    m_contracts.reserve(static_cast<qsizetype>(contracts.rows.size()));
    for (const db::Row &row : contracts.rows)
        m_contracts.insert({identificationOf(row[person]), core::trimRight(db::valueToText(row[number]))}, row[centre]);

    const db::RowSet thirdParties =
        companyRows(server, QStringLiteral("SELECT cod_terc FROM gn_terce WHERE cod_empr = :CODEMPR"), company);
    m_thirdParties.reserve(static_cast<qsizetype>(thirdParties.rows.size()));
    for (const db::Row &row : thirdParties.rows)
        m_thirdParties.insert(identificationOf(row[0]));

    const db::RowSet parameters =
        companyRows(server, QStringLiteral("SELECT DIS_CCOS FROM NM_PARIC WHERE COD_EMPR = :CODEMPR"), company);
    m_costCentreFromContract = !parameters.rows.empty()
                               && db::valueToText(parameters.rows.front()[0]).trimmed() == QLatin1String("N");

    // In the order of the dataset's stored fields, as its changes carry them.
    static const QStringList ruleColumns = {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT"),
                                            QStringLiteral("TIP_TERC"), QStringLiteral("DIS_PORC"),
                                            QStringLiteral("RMT_DISE")};
    const db::RowSet stored = companyRows(
        server,
        QStringLiteral("SELECT %1 FROM NM_DIZEM WHERE COD_EMPR = :CODEMPR")
            .arg(wholeRows ? QStringLiteral("*") : ruleColumns.join(QStringLiteral(", "))),
        company, rows.providerName());
    std::vector<qsizetype> order; // -1: not read
    for (const db::Field &field : rows.fields())
        if (field.kind() == db::FieldKind::Data)
            order.push_back(wholeRows || ruleColumns.contains(field.fieldName(), Qt::CaseInsensitive)
                                ? static_cast<qsizetype>(columnOf(stored, field.fieldName().toLatin1().constData()))
                                : -1);
    m_stored.reserve(stored.rows.size());
    for (const db::Row &row : stored.rows) {
        db::Row &values = m_stored.emplace_back(order.size());
        for (size_t f = 0; f < order.size(); ++f)
            if (order[f] >= 0)
                values[f] = row[size_t(order[f])];
    }
}

std::optional<QVariant> ImportReferences::contractCostCentre(double person, const QString &contract) const
{
    const auto found = m_contracts.constFind({identificationKey(person), core::trimRight(contract)});
    if (found == m_contracts.cend())
        return std::nullopt;
    return *found;
}

bool ImportReferences::hasThirdParty(double code) const
{
    return m_thirdParties.contains(identificationKey(code));
}

} // namespace exchange
