/*
 * Answers the derived names of many rows from tables held in memory. The constructor queries the
 * employees, third parties and cost centres of one company and keeps them by code; prepare turns
 * the wanted fields into sources and sizes; namesOf then fills one name for each of them from a
 * row's codes. Branch, project and area names come from m_tree, and company names from the
 * module's company rows, remembered by code. prepare has to run before namesOf, which gives no
 * names for an empty list.
 */
#include "exchange/DerivedNames.h"
#include "exchange/Texts.h"
#include "exchange/CompanyRows.h"
#include "store/DNmDiZem.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

namespace exchange {

namespace {

// An invalid variant and a valid one that holds null both count as no value.
bool isNull(const QVariant &cell) { return !cell.isValid() || cell.isNull(); }
QString textOf(const QVariant &cell) { return isNull(cell) ? QString() : db::valueToText(cell); }

db::RemoteServer &serverOf(SClientDataSet &rows)
{
    if (!rows.remoteServer())
        throw core::Error(QString::fromUtf16(exchange::texts::kSinServidorParaExportar).arg(rows.name()));
    return *rows.remoteServer();
}

// A name as its field holds it: cut to the field's size, shown without trailing blanks.
QString cut(const QString &name, int size)
{
    // Cut first and trimmed after, so that a blank left at the end by the cut goes too: "ANA
    // MARIA" cut to 4 is "ANA " and becomes "ANA". A size of 0 or less means no limit.
    return core::trimRight(size > 0 ? name.left(size) : name);
}

} // namespace

DerivedNames::DerivedNames(TDtmNmDiZem &module, int company) : m_tree(module), m_companies(module.companyDataSet())
{
    // The keys are in upper case because prepare folds the field names to upper case before it
    // looks them up.
    m_sources = {{QStringLiteral("DTFNMBEMPRESA"), Source::Company},   {QStringLiteral("DTFNMBSUCUR"), Source::Branch},
                 {QStringLiteral("DTFNMBPROYE"), Source::Project},     {QStringLiteral("DTFNMBAREAS"), Source::Area},
                 {QStringLiteral("DTFNMBEMPLE"), Source::Names},       {QStringLiteral("DTFAPEEMPL"), Source::Surnames},
                 {QStringLiteral("DTFCODINTE"), Source::InternalCode}, {QStringLiteral("DTFNMBCODCCOS"), Source::CostCentre}};
    SClientDataSet &rows = module.QryNmDiZem;
    db::RemoteServer &server = serverOf(rows);

    // The order of the selected columns matters: they are read below by position, and the last
    // three fill Person in the order of its members.
    const db::ColumnStore employees = companyRows(
        server, QStringLiteral("SELECT cod_empl, nom_empl, ape_empl, cod_inte FROM bi_emple WHERE cod_empr = :CODEMPR"),
        company);
    m_employees.reserve(employees.rowCount());
    // Rows without a code are left out. When a key comes twice the later row replaces the earlier
    // one. namesOf has to build its key with the same identificationKey, or it would find nobody.
    for (int r = 0; r < employees.rowCount(); ++r)
        if (!employees.isNull(r, 0))
            m_employees.insert(identificationKey(db::valueToFloat(employees.value(r, 0))),
                               {textOf(employees.value(r, 1)), textOf(employees.value(r, 2)), textOf(employees.value(r, 3))});

    const db::ColumnStore thirdParties = companyRows(
        server, QStringLiteral("SELECT cod_terc, nom_terc, ape_terc FROM gn_terce WHERE cod_empr = :CODEMPR"), company);
    // The third member stays empty, so a third party shows no internal code.
    for (int r = 0; r < thirdParties.rowCount(); ++r)
        if (!thirdParties.isNull(r, 0))
            m_thirdParties.insert(identificationKey(db::valueToFloat(thirdParties.value(r, 0))),
                                  {textOf(thirdParties.value(r, 1)), textOf(thirdParties.value(r, 2)), {}});

    const db::ColumnStore centres =
        companyRows(server, QStringLiteral("SELECT cod_ccos, nom_ccos FROM gn_ccost WHERE cod_empr = :CODEMPR"), company);
    for (int r = 0; r < centres.rowCount(); ++r)
        if (!centres.isNull(r, 0))
            m_costCentres.insert(static_cast<int>(db::valueToInteger(centres.value(r, 0))), textOf(centres.value(r, 1)));

    // The fields are found by name once here, so that namesOf need not search for them on each
    // row. The pointers hold only as long as the module's row set keeps these fields.
    m_type = &rows.fieldByName(QStringLiteral("TIP_TERC"));
    m_person = &rows.fieldByName(QStringLiteral("COD_EMPL"));
    m_company = &rows.fieldByName(QStringLiteral("COD_EMPR"));
    m_costCentre = &rows.fieldByName(QStringLiteral("COD_CCOS"));
    // The order has to stay that of Branch, Project and Area in Source, since namesOf computes the
    // index from it.
    m_codes[0] = &rows.fieldByName(QStringLiteral("ARB_CSUC"));
    m_codes[1] = &rows.fieldByName(QStringLiteral("ARB_CPRO"));
    m_codes[2] = &rows.fieldByName(QStringLiteral("ARB_CARE"));
}

void DerivedNames::prepare(const std::vector<const db::Field *> &derived)
{
    // A new call replaces the earlier list instead of adding to it.
    m_wanted.clear();
    for (const db::Field *field : derived) {
        const auto source = m_sources.constFind(field->fieldName().toUpper());
        if (source == m_sources.cend())
            throw core::Error(QString::fromUtf16(exchange::texts::kCampoDerivadoDesconocido).arg(field->fieldName()));
        m_wanted.push_back({*source, field->size()});
    }
}

QString DerivedNames::companyName(const QVariant &company)
{
    // Nothing is remembered on this way out, so company rows opened later still give their names.
    if (isNull(company) || !m_companies || !m_companies->isActive())
        return {};
    const int code = static_cast<int>(db::valueToInteger(company));
    auto found = m_companyNames.constFind(code);
    // An empty answer is kept as well, so a code without a name is looked up only once.
    if (found == m_companyNames.cend())
        found = m_companyNames.insert(
            code, textOf(m_companies->lookup(QStringLiteral("COD_EMPR"), {code}, QStringLiteral("INI_EMPR"))));
    return *found;
}

void DerivedNames::namesOf(db::DataSet &rows, int row, std::vector<QString> &names)
{
    names.resize(m_wanted.size());
    const QVariant person = rows.valueAt(row, *m_person);
    // Stays null when the row has no person or the code is not in the table; the three person
    // sources then give an empty name.
    const Person *who = nullptr;
    if (!isNull(person)) {
        // Any type other than exactly "E", an empty one included, is looked for among the third
        // parties.
        const bool employee = rows.displayTextAt(row, *m_type) == QLatin1String("E");
        const QHash<double, Person> &people = employee ? m_employees : m_thirdParties;
        const auto found = people.constFind(identificationKey(db::valueToFloat(person)));
        who = found == people.cend() ? nullptr : &*found;
    }
    for (size_t i = 0; i < m_wanted.size(); ++i) {
        const Wanted &wanted = m_wanted[i];
        QString name;
        switch (wanted.source) {
        case Source::Company:
            name = companyName(rows.valueAt(row, *m_company));
            break;
        case Source::Branch:
        case Source::Project:
        case Source::Area: {
            // Project is 2 and Branch is 1 in Source, so a project gets kind 1 and reads
            // m_codes[1], which is ARB_CPRO. The cast below relies on TreeKind having the same
            // order from 0.
            const int kind = int(wanted.source) - int(Source::Branch);
            const db::Field &code = *m_codes[kind];
            if (!rows.valueAt(row, code).isNull())
                name = m_tree.nameOf(static_cast<TreeKind>(kind), rows.displayTextAt(row, code));
            break;
        }
        case Source::Names:
            name = who ? who->names : QString();
            break;
        case Source::Surnames:
            name = who ? who->surnames : QString();
            break;
        case Source::InternalCode:
            name = who ? who->internalCode : QString();
            break;
        case Source::CostCentre: {
            const QVariant centre = rows.valueAt(row, *m_costCentre);
            // A centre that is not in the table gives an empty name, not an error.
            if (!isNull(centre))
                name = m_costCentres.value(static_cast<int>(db::valueToInteger(centre)));
            break;
        }
        }
        names[i] = cut(name, wanted.size);
    }
}

} // namespace exchange
