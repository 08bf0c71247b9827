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

    const db::ColumnStore contracts =
        companyRows(server, QStringLiteral("SELECT cod_empl, nro_cont, cod_ccos FROM nm_contr WHERE cod_empr = :CODEMPR"),
                    company);
    const int person = columnOf(contracts, "cod_empl"), number = columnOf(contracts, "nro_cont"),
              centre = columnOf(contracts, "cod_ccos");
    m_contracts.reserve(contracts.rowCount());
    for (int r = 0; r < contracts.rowCount(); ++r)
        m_contracts.insert({identificationOf(contracts.value(r, person)),
                            core::trimRight(db::valueToText(contracts.value(r, number)))},
                           contracts.value(r, centre));

    const db::ColumnStore thirdParties =
        companyRows(server, QStringLiteral("SELECT cod_terc FROM gn_terce WHERE cod_empr = :CODEMPR"), company);
    m_thirdParties.reserve(thirdParties.rowCount());
    for (int r = 0; r < thirdParties.rowCount(); ++r)
        m_thirdParties.insert(identificationOf(thirdParties.value(r, 0)));

    const db::ColumnStore parameters =
        companyRows(server, QStringLiteral("SELECT DIS_CCOS FROM NM_PARIC WHERE COD_EMPR = :CODEMPR"), company);
    m_costCentreFromContract = !parameters.isEmpty()
                               && db::valueToText(parameters.value(0, 0)).trimmed() == QLatin1String("N");

    // In the order of the dataset's stored fields, as its changes carry them.
    static const QStringList ruleColumns = {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT"),
                                            QStringLiteral("TIP_TERC"), QStringLiteral("DIS_PORC"),
                                            QStringLiteral("RMT_DISE")};
    const db::ColumnStore stored = companyRows(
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
    m_stored.reserve(static_cast<size_t>(stored.rowCount()));
    for (int r = 0; r < stored.rowCount(); ++r) {
        db::Row &values = m_stored.emplace_back(order.size());
        for (size_t f = 0; f < order.size(); ++f)
            if (order[f] >= 0)
                values[f] = stored.value(r, static_cast<int>(order[f]));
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
