// The data module's rules: the derived names of a row, the checks of its fields and of the
// row before it is saved, its defaults and stamps, the remainder of its share and the report's
// variables. The datasets they run on are declared in DNmDiZemDataSets.cpp.
#include "store/DNmDiZem.h"
#include "store/Texts.h"
#include "store/Utf8.h"
#include "store/NodeLists.h"
#include "store/ShareRemainder.h"
#include "report/NmDiZemReport.h"
#include "platform/db/DataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"
#include "suite/framework/Ugnlibre.h"

#include <cmath>
#include <initializer_list>

TDtmNmDiZem *DtmNmDiZem = nullptr;

namespace {

using store::utf8;

db::Field &fieldOf(db::DataSet &dataSet, const char *name) { return dataSet.fieldByName(utf8(name)); }

// Empty as the row's text shows it: null or no characters (a stored blank is not empty).
bool isEmpty(const db::Field &field) { return field.asString().isEmpty(); }

// Nothing shown: a fixed-length text of blanks only counts as empty here, as an emptied editor
// leaves it; the required rule refuses such a value on save.
bool showsNothing(const db::Field &field) { return field.displayText().isEmpty(); }

// The company the payroll tables are read for: the one chosen in the screen.
int currentCompany() { return ui::application().tag(); }

// The first row's text of a column of a dataset just re-run; empty when it found no row.
QString firstText(db::DataSet &dataSet, const char *column)
{
    return dataSet.isEmpty() ? QString() : fieldOf(dataSet, column).asString();
}

// Stands for an empty date in a date parameter, as the toolkit passes it.
QDateTime zeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool isEmployee(db::DataSet &row) { return fieldOf(row, "TIP_TERC").asString() == QLatin1String("E"); }

// The share as the user types it. The platform's number reading takes "nan" and "inf" too,
// which no sum of shares survives.
double shareOfText(const QString &text)
{
    const auto refuse = [] {
        return core::ConversionError(QString::fromUtf8(store::texts::kProporcionNoEsNumero));
    };
    double share = 0;
    try {
        share = core::textToFloat(text);
    } catch (const core::ConversionError &) {
        throw refuse();
    }
    if (!std::isfinite(share) || share < 0)
        throw refuse();
    return share;
}

} // namespace

// One kind of node of the accounting tree as the distribution row holds it: a consecutive and
// a code, their editors on the screen, the node list they are checked against.
struct TDtmNmDiZem::TreeKind {
    SClientDataSet TDtmNmDiZem::*nodeList;
    DistributionScreen::TreeEditor consecutiveEditor;
    DistributionScreen::TreeEditor codeEditor;
    const char *consecutiveMissing; // UTF-8
    const char *codeMissing;
    const char *pairMissing;
};

using TreeEditor = DistributionScreen::TreeEditor;

const TDtmNmDiZem::TreeKind TDtmNmDiZem::kBranch = {
    &TDtmNmDiZem::QryIcArbolSucu, TreeEditor::ArbSucu, TreeEditor::ArbCsuc,
    store::texts::kSucursalConsecutivo, store::texts::kSucursalCodigo, store::texts::kSucursalPar};
const TDtmNmDiZem::TreeKind TDtmNmDiZem::kProject = {
    &TDtmNmDiZem::QryArbolProy, TreeEditor::ArbProy, TreeEditor::ArbCpro,
    store::texts::kProyectoConsecutivo, store::texts::kProyectoCodigo, store::texts::kProyectoPar};
const TDtmNmDiZem::TreeKind TDtmNmDiZem::kArea = {
    &TDtmNmDiZem::QryArbolArea, TreeEditor::ArbArea, TreeEditor::ArbCare,
    store::texts::kAreaConsecutivo, store::texts::kAreaCodigo, store::texts::kAreaPar};

TDtmNmDiZem::TDtmNmDiZem(QObject *owner) : ui::DataModule(owner)
{
    DtmNmDiZem = this; // the creation handler and what it calls reach the module by this name
    setObjectName(QStringLiteral("DtmNmDiZem"));
    buildDistribution();
    buildNodeLookups();
    buildNodeLists();
    buildReferences();
    bindHandlers();
    DataModuleCreate();
}

TDtmNmDiZem::~TDtmNmDiZem()
{
    m_report.reset(); // it reads the datasets below
    if (DtmNmDiZem == this)
        DtmNmDiZem = nullptr;
}

std::array<SClientDataSet *, 14> TDtmNmDiZem::dataSets()
{
    return {&QryNmDiZem, &QryIcArbSu, &QryIcArbPr, &QryIcArbAr, &QryIcArbolSucu, &QryArbolProy, &QryArbolArea,
            &QryBiEmple, &QryNmContr, &QryGnTerce, &QryGnCcost, &QryNmParic, &QryNmAcdis, &QryTemporal};
}

void TDtmNmDiZem::setRemoteServer(db::RemoteServer *server)
{
    for (SClientDataSet *dataSet : dataSets())
        dataSet->setRemoteServer(server);
    Restante.setRemoteServer(server);
}

void TDtmNmDiZem::setCompanyDataSet(db::DataSet *companies)
{
    QryNmDiZem.fieldByName(QStringLiteral("DtfNmbEmpresa")).setLookupDataSet(companies);
    m_companies = companies;
    m_report.reset();
    if (companies)
        m_report = std::make_unique<report::Report>(makeNmDiZemReport(
            *companies, QryNmDiZem, [this](const QString &name, QVariant &value) { frxNmDiZemGetValue(name, value); }));
}

void TDtmNmDiZem::frxNmDiZemGetValue(const QString &VarName, QVariant &Value)
{
    const DistributionScreen &screen = requireScreen();
    nmDiZemValueHandler([&screen] { return screen.getNomProg(); }, [&screen] { return screen.getCodiUsua(); })(VarName,
                                                                                                             Value);
}

void TDtmNmDiZem::DataModuleCreate()
{
    QryNmDiZem.afterScroll = [this](db::DataSet &dataSet) { QryNmDiZemAfterScroll(dataSet); };
    // The stored rows are about to change: the remainder's sum is read again even for the
    // same row (before, so that the views' refresh that follows reads it already).
    for (db::DataSet::Event *stored : {&QryNmDiZem.beforeOpen, &QryNmDiZem.beforeDelete})
        *stored = [this](db::DataSet &) { Restante.forget(); };
}

void TDtmNmDiZem::bindHandlers()
{
    QryNmDiZem.onCalcFields = [this](db::DataSet &dataSet) { QryNmDiZemCalcFields(dataSet); };
    QryNmDiZem.onNewRecord = [this](db::DataSet &dataSet) { QryNmDiZemNewRecord(dataSet); };
    QryNmDiZem.afterEdit = [this](db::DataSet &dataSet) { QryNmDiZemAfterEdit(dataSet); };
    QryNmDiZem.beforePost = [this](db::DataSet &dataSet) { QryNmDiZemBeforePost(dataSet); };
    using Handler = void (TDtmNmDiZem::*)(db::Field &);
    const std::pair<const char *, Handler> validations[] = {
        {"COD_EMPL", &TDtmNmDiZem::QryNmDiZemCOD_EMPLValidate},
        {"ARB_CSUC", &TDtmNmDiZem::QryNmDiZemARB_CSUCValidate},
        {"ARB_SUCU", &TDtmNmDiZem::QryNmDiZemARB_SUCUValidate},
        {"ARB_CPRO", &TDtmNmDiZem::QryNmDiZemARB_CPROValidate},
        {"ARB_PROY", &TDtmNmDiZem::QryNmDiZemARB_PROYValidate},
        {"ARB_CARE", &TDtmNmDiZem::QryNmDiZemARB_CAREValidate},
        {"ARB_AREA", &TDtmNmDiZem::QryNmDiZemARB_AREAValidate},
    };
    for (const auto &[name, handler] : validations)
        fieldOf(QryNmDiZem, name).onValidate = [this, handler](db::Field &field) { (this->*handler)(field); };
    fieldOf(QryNmDiZem, "DIS_PORC").onSetText = [this](db::Field &field, const QString &text) {
        QryNmDiZemDIS_PORCSetText(field, text);
    };
}

DistributionScreen &TDtmNmDiZem::requireScreen() const
{
    if (!m_screen)
        throw core::Error(utf8(store::texts::kSinPantalla));
    return *m_screen;
}

void TDtmNmDiZem::fillNodeName(db::DataSet &row, const char *codeField, SClientDataSet &lookup, const char *nameField)
{
    db::Field &name = fieldOf(row, nameField);
    const db::Field &code = fieldOf(row, codeField);
    if (!isEmpty(name) || isEmpty(code))
        return;
    DtmGnLibre->ReConsultar(lookup, {gEmpresaZemar, code.asString()});
    name.setAsString(firstText(lookup, "ARB_NOMB"));
}

void TDtmNmDiZem::fillPerson(db::DataSet &row)
{
    const db::Field &person = fieldOf(row, "COD_EMPL");
    if (isEmpty(person))
        return;
    db::Field &names = fieldOf(row, "DtfNmbEmple");
    db::Field &surnames = fieldOf(row, "DtfApeEmpl");
    db::Field &internalCode = fieldOf(row, "DtfCodInte");
    const QVariantList values = {currentCompany(), person.asFloat()};
    if (fieldOf(row, "TIP_TERC").asString() == QLatin1String("E")) {
        DtmGnLibre->ReConsultar(QryBiEmple, values);
        names.setAsString(firstText(QryBiEmple, "nom_empl"));
        surnames.setAsString(firstText(QryBiEmple, "ape_empl"));
        internalCode.setAsString(firstText(QryBiEmple, "cod_inte"));
    } else {
        DtmGnLibre->ReConsultar(QryGnTerce, values);
        names.setAsString(firstText(QryGnTerce, "nom_terc"));
        surnames.setAsString(firstText(QryGnTerce, "ape_terc"));
        internalCode.setAsString(QString());
    }
}

void TDtmNmDiZem::fillCostCentreName(db::DataSet &row)
{
    const db::Field &costCentre = fieldOf(row, "COD_CCOS");
    db::Field &name = fieldOf(row, "DtfNmbCodCcos");
    if (!isEmpty(name) || isEmpty(costCentre))
        return;
    DtmGnLibre->ReConsultar(QryGnCcost, {currentCompany(), costCentre.asInteger()});
    name.setAsString(firstText(QryGnCcost, "nom_ccos"));
}

void TDtmNmDiZem::QryNmDiZemCalcFields(db::DataSet &dataSet)
{
    fillNodeName(dataSet, "ARB_CSUC", QryIcArbSu, "DtfNmbSucur");
    fillNodeName(dataSet, "ARB_CPRO", QryIcArbPr, "DtfNmbProye");
    fillNodeName(dataSet, "ARB_CARE", QryIcArbAr, "DtfNmbAreas");
    fillPerson(dataSet);
    fillCostCentreName(dataSet);
}

void TDtmNmDiZem::QryNmDiZemCOD_EMPLValidate(db::Field &sender)
{
    db::Field &contract = fieldOf(sender.dataSet(), "NRO_CONT");
    if (!isEmpty(contract) || isEmpty(sender))
        return;
    QryTemporal.close();
    QryTemporal.clearSql();
    // Both values are numbers of our own, written as plain digits: nothing the user typed
    // reaches the text as anything but a number.
    QryTemporal.addSqlLine(QStringLiteral("select nro_cont from nm_contr"));
    QryTemporal.addSqlLine(QStringLiteral("where cod_empr = ") + core::plainDigits(qint64(currentCompany())));
    QryTemporal.addSqlLine(QStringLiteral("  and cod_empl = ") + core::plainDigits(sender.asFloat()));
    QryTemporal.addSqlLine(QStringLiteral("  and ind_acti = 'A'"));
    QryTemporal.open();
    const QString number = firstText(QryTemporal, "nro_cont");
    if (!number.isEmpty())
        contract.setAsString(number);
}

bool TDtmNmDiZem::GetMostrarFechasProceso()
{
    const auto dateOrZero = [this](const char *name) {
        const db::Field &field = fieldOf(QryNmDiZem, name);
        return field.isNull() ? zeroDateTime() : field.asDateTime();
    };
    QryNmAcdis.close();
    QryNmAcdis.paramByName(QStringLiteral("cod_empr")).setAsInteger(currentCompany());
    QryNmAcdis.paramByName(QStringLiteral("fec_desd")).setAsDateTime(dateOrZero("FEC_INIC"));
    QryNmAcdis.paramByName(QStringLiteral("fec_hast")).setAsDateTime(dateOrZero("FEC_FINA"));
    QryNmAcdis.open();
    return !QryNmAcdis.isEmpty() && QryNmAcdis.fields()[0].asString() == QLatin1String("S");
}

void TDtmNmDiZem::QryNmDiZemAfterScroll(db::DataSet &dataSet)
{
    DistributionScreen &screen = requireScreen();
    const bool employee = isEmployee(dataSet);
    screen.CambiarTipo(employee ? 0 : 1);
    screen.ActivarCentrodeCosto(!employee);
}

void TDtmNmDiZem::validateCode(const TreeKind &kind, db::Field &sender)
{
    if (showsNothing(sender))
        return;
    SClientDataSet &list = this->*kind.nodeList;
    store::loadNodeListIfClosed(list, gEmpresaZemar);
    const qint64 consecutive = core::textToInteger(requireScreen().treeEditorText(kind.consecutiveEditor));
    if (!store::findNode(list, consecutive, sender.asString()))
        throw core::Error(utf8(kind.codeMissing));
}

void TDtmNmDiZem::validateConsecutive(const TreeKind &kind, db::Field &sender)
{
    if (showsNothing(sender))
        return;
    SClientDataSet &list = this->*kind.nodeList;
    store::loadNodeListIfClosed(list, gEmpresaZemar);
    if (!store::findConsecutive(list, sender.value()))
        throw core::Error(utf8(kind.consecutiveMissing));
}

void TDtmNmDiZem::QryNmDiZemARB_CSUCValidate(db::Field &sender) { validateCode(kBranch, sender); }
void TDtmNmDiZem::QryNmDiZemARB_SUCUValidate(db::Field &sender) { validateConsecutive(kBranch, sender); }
void TDtmNmDiZem::QryNmDiZemARB_CPROValidate(db::Field &sender) { validateCode(kProject, sender); }
void TDtmNmDiZem::QryNmDiZemARB_PROYValidate(db::Field &sender) { validateConsecutive(kProject, sender); }
void TDtmNmDiZem::QryNmDiZemARB_CAREValidate(db::Field &sender) { validateCode(kArea, sender); }
void TDtmNmDiZem::QryNmDiZemARB_AREAValidate(db::Field &sender) { validateConsecutive(kArea, sender); }

void TDtmNmDiZem::QryNmDiZemDIS_PORCSetText(db::Field &sender, const QString &text)
{
    // An emptied editor leaves the share empty, for the save to refuse as before.
    if (text.isEmpty())
        sender.clear();
    else
        sender.setAsFloat(shareOfText(text));
}

void TDtmNmDiZem::stamp(db::DataSet &row, const char *operation)
{
    fieldOf(row, "ACT_USUA").setAsString(gStCodUsua);
    fieldOf(row, "ACT_HORA").setAsDateTime(QDateTime::currentDateTime());
    fieldOf(row, "ACT_ESTA").setAsString(utf8(operation));
}

void TDtmNmDiZem::QryNmDiZemNewRecord(db::DataSet &dataSet)
{
    stamp(dataSet, "A");
    fieldOf(dataSet, "COD_EMPR").setAsInteger(currentCompany());
    fieldOf(dataSet, "TIP_TERC").setAsString(QStringLiteral("E"));
}

void TDtmNmDiZem::QryNmDiZemAfterEdit(db::DataSet &dataSet)
{
    stamp(dataSet, "M");
}

void TDtmNmDiZem::checkPair(const TreeKind &kind)
{
    // A closed list means no tree field was checked since the company was chosen.
    SClientDataSet &list = this->*kind.nodeList;
    if (!list.isActive())
        return;
    const DistributionScreen &screen = requireScreen();
    const qint64 consecutive = core::textToInteger(screen.treeEditorText(kind.consecutiveEditor));
    if (!store::findNode(list, consecutive, screen.treeEditorText(kind.codeEditor)))
        throw core::Error(utf8(kind.pairMissing));
}

void TDtmNmDiZem::checkPersonAndContract(db::DataSet &row)
{
    const double person = fieldOf(row, "COD_EMPL").asFloat();
    if (isEmployee(row)) {
        DtmGnLibre->ReConsultar(QryNmContr, {currentCompany(), person, fieldOf(row, "NRO_CONT").asString()});
        if (QryNmContr.isEmpty())
            throw core::Error(utf8(store::texts::kContratoNoExiste));
        // The parameter row is the one the cost-centre switch loaded for this company.
        const bool fromContract = QryNmParic.isActive() && !QryNmParic.isEmpty() &&
                                  fieldOf(QryNmParic, "DIS_CCOS").asString() == QLatin1String("N");
        if (fromContract)
            fieldOf(row, "COD_CCOS").setValue(fieldOf(QryNmContr, "COD_CCOS").value());
    } else {
        fieldOf(row, "NRO_CONT").setAsString(QStringLiteral(" "));
        DtmGnLibre->ReConsultar(QryGnTerce, {currentCompany(), person});
        if (QryGnTerce.isEmpty())
            throw core::Error(utf8(store::texts::kTerceroNoExiste));
    }
}

void TDtmNmDiZem::QryNmDiZemBeforePost(db::DataSet &dataSet)
{
    Restante.forget();
    checkPair(kBranch);
    checkPair(kProject);
    checkPair(kArea);
    if (isEmpty(fieldOf(dataSet, "DIS_PORC")))
        throw core::Error(utf8(store::texts::kProporcionNula));
    checkPersonAndContract(dataSet);
    // Worked out again at every attempt, and once more by the server after its lock (another
    // desktop may have stored this one meanwhile): the row then holds the number stored.
    if (dataSet.state() == db::DataSetState::Insert)
        fieldOf(dataSet, "RMT_DISE").setAsInteger(MaximoConsecutivo() + 1);
    VerificarProporcion();
}

qint32 TDtmNmDiZem::MaximoConsecutivo()
{
    QryTemporal.close();
    QryTemporal.clearSql();
    QryTemporal.addSqlLine(QStringLiteral("SELECT MAX(RMT_DISE) AS MAXIMO FROM NM_DIZEM"));
    QryTemporal.addSqlLine(QStringLiteral("WHERE COD_EMPR = ") + core::plainDigits(qint64(currentCompany())));
    QryTemporal.open();
    if (QryTemporal.isEmpty())
        return 0;
    const db::Field &highest = fieldOf(QryTemporal, "MAXIMO");
    return highest.isNull() ? 0 : highest.asInteger();
}

void TDtmNmDiZem::VerificarProporcion()
{
    // Read afresh: the remainder's sum may be older than another desktop's save.
    store::prepareOtherShares(QryTemporal, QryNmDiZem);
    const double total = fieldOf(QryNmDiZem, "DIS_PORC").asFloat() + store::readOtherShares(QryTemporal);
    switch (store::levelOfShares(total)) {
    case store::ShareLevel::Over:
        throw core::Error(utf8(store::texts::kProporcionSobrepasa));
    case store::ShareLevel::Short:
        ui::dialogs().warning(utf8(store::texts::kProporcionMenor));
        break;
    case store::ShareLevel::Complete:
        break;
    }
}

store::ShareBalance TDtmNmDiZem::RestanteProporcion(const QString &typedShare)
{
    return Restante.balance(QryNmDiZem, typedShare);
}
