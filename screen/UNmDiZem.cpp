// The distribution screen's behaviour: its start-up and company context, the editors' exit
// checks and switches, the lookup buttons, the report and check commands. The layout it
// builds is in UNmDiZemLayout.cpp, the exchange with files in UNmDiZemExchange.cpp.
#include "screen/UNmDiZem.h"
#include "screen/RevisionDistribucion.h"
#include "screen/RevisionDialog.h"
#include "screen/RepartoDialog.h"
#include "screen/Texts.h"
#include "capture/DLLUFORM.h"
#include "store/DNmDiZem.h"
#include "store/NodeLists.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Report.h"
#include "platform/ui/Guard.h"
#include "suite/controls/TQInfoAyuda.h"
#include "suite/controls/TQNotas.h"
#include "suite/controls/TQPField.h"
#include "suite/framework/Ugnlibre.h"
#include "suite/framework/Ugnnorma.h"
#include "platform/core/CommaText.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Label.h"

#include <QAction>
#include <QBoxLayout>
#include <QFont>
#include <QMenu>
#include <QProgressDialog>
#include <QStyle>
#include <QToolButton>

// The destructor resets it, but only while it still points at the form being destroyed.
TFrmNmDiZem *FrmNmDiZem = nullptr;

namespace {

const QString kCaption = QString::fromUtf16(screen::texts::kTitulo);
const QString kTituloNotasQuelvo = QString::fromUtf16(screen::texts::kTituloNotasQuelvo);
const QString kForma = QString::fromUtf16(screen::texts::kForma);

// The programs whose paths the four information labels get, in the labels' order.
const QString kProgramas = QStringLiteral(R"("QGnTerce", "QGnCCost","QBiEmple","QNmContr")");
const QString kBuscarPath = QStringLiteral("BuscarPathProgramaArreglo");
const QString kSqlEmpresa = QStringLiteral("Select * from gn_empre where cod_empr = :pcod_empr");
// The company whose accounting tree is kept under another code (its COD_EMSE).
constexpr int kEmpresaConArbolEnCodEmse = 669;

// Runs in the constructor's initialiser list, so a missing data module raises before m_data could
// be bound to a null pointer.
TDtmNmDiZem &requireDataModule()
{
    if (!DtmNmDiZem)
        throw core::Error(QString::fromUtf16(screen::texts::kSinModuloDeDatos));
    return *DtmNmDiZem;
}

TDtmGnLibre &requireGenericDataModule()
{
    if (!DtmGnLibre)
        throw core::Error(QString::fromUtf16(screen::texts::kSinModuloGenerico));
    return *DtmGnLibre;
}

// A company code as the lookup queries write it: plain decimal digits.
QString codigo(int code)
{
    return core::plainDigits(qint64(code));
}

// Preview, printing and the PDF export all get the report here, so a report not yet made ends in a
// message and not in a null dereference.
report::Report &reportOf(const TDtmNmDiZem &data)
{
    if (!data.frxNmDiZem())
        throw core::Error(QString::fromUtf16(screen::texts::kReporteSinEmpresa));
    return *data.frxNmDiZem();
}

// Element 0 of the program-path answer, as text.
QString textOfAnswer(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantList)
        throw core::Error(QString::fromUtf16(screen::texts::kRespuestaNoEsArreglo).arg(kBuscarPath));
    const QVariantList elements = answer.toList();
    // An empty list has no element 0, so emptiness is tested before first() is called. A nested
    // list is refused by its type.
    if (elements.isEmpty() || !elements.first().canConvert<QString>() ||
        elements.first().typeId() == QMetaType::QVariantList)
        throw core::Error(QString::fromUtf16(screen::texts::kRespuestaSinTexto).arg(kBuscarPath));
    return elements.first().toString();
}

} // namespace

// Builds the form in dependency order: connection and datasets, base controls, the lines of the
// layout, then the tab order and the handlers, which need the editors to exist. Opening data waits
// for FormCreate.
TFrmNmDiZem::TFrmNmDiZem(QObject *owner) : TfrmFormaMaestro(owner), m_data(requireDataModule())
{
    setObjectName(kForma);
    setWindowTitle(kCaption);
    move(375, 156);
    resize(726, 510);
    // The places and sizes of the layout were drawn for text 14 pixels high: an 11-pixel
    // sans-serif font.
    QFont text(QStringLiteral("Liberation Sans"));
    text.setPixelSize(11);
    setFont(text);

    DCOMCnction.setServerGUID(QStringLiteral("{435B65BB-FA10-4327-A0B4-0B4E7254B973}"));
    DCOMCnction.setServerName(QStringLiteral("QNmDiZem.QNmDiZemDmr"));
    for (auto [dataSet, name, provider] : {std::tuple{&qryError, "qryError", "DtsPError"},
                                           std::tuple{&QryGnUempr, "QryGnUempr", "DtsPGnUempr"}}) {
        dataSet->setName(QString::fromLatin1(name));
        dataSet->setProviderName(QString::fromLatin1(provider));
        dataSet->setRemoteServer(DCOMCnction.server());
        dataSet->setCompany(0);
        dataSet->setSAuditFields(false);
    }

    PnlFrmPrncpal->resize(726, 445);
    ImgQuelvo->setFixedHeight(61);
    PnlMenu->setFixedWidth(539);
    DBQbe1->setSQLUpperCase(true);
    NotasQuelvo->TituloForma = kTituloNotasQuelvo;
    NotasQuelvo->Forma = kForma;
    QNvgdrFrm->setHints({});
    QNvgdrFrm->BeforeAction = [this](TQNavegador::Button button) { QNvgdrFrmBeforeAction(QNvgdrFrm, button); };

    QInfoAyuda1 = new TQInfoAyuda(this);
    QInfoAyuda1->setObjectName(QStringLiteral("QInfoAyuda1"));
    QInfoAyuda1->setDataSet(&m_data.QryNmDiZem);

    QWidget *area = areaEdicion();
    buildTypeLine(area);
    buildPersonLine(area);
    buildTreeLines(area);
    buildCostCentreAndBudget(area);
    buildGrid();
    ordenarTabulacion();
    bindEditingHandlers();
    bindLookupHandlers();
    bindReportCommands();
    bindExchangeCommands();
    // Comes last so that the data module gets the form only when its widgets and handlers are in
    // place.
    m_data.setScreen(this);
}

TFrmNmDiZem::~TFrmNmDiZem()
{
    // The widgets outlive this part of the form: nothing of it may run from their events.
    DBRGTIP_TERC->onChange = nullptr;
    // Qt would drop this connection only in the QObject destructor, after this class's members are
    // gone, so it is cut by its handle here.
    disconnect(m_restanteAlTeclear);
    for (TQPField *button : {QPFldCOD_EMPL, QPFldCOD_TERC, QPFldARB_CSUC, QPFldARB_CPRO, QPFldARB_CARE, QPFldCOD_CCOS})
        button->onClick = nullptr;
    // An editor can lose the focus while the widgets are torn down, and its exit check would then
    // read members that no longer exist.
    for (ui::DBEdit *editor : {DBEdtARB_SUCU, DBEdtARB_CSUC, DBEdtARB_PROY, DBEdtARB_CPRO, DBEdtARB_AREA, DBEdtARB_CARE})
        editor->onExit = nullptr;
    takeBackFromDataModule();
    if (FrmNmDiZem == this)
        FrmNmDiZem = nullptr;
}

// The data module outlives the form at the unload: what the form lent it goes back before the
// form's members go. A module already freed (its owner went first) is not touched.
void TFrmNmDiZem::takeBackFromDataModule()
{
    // Only addresses are compared, so nothing is read through m_data when the module has already
    // gone.
    if (DtmNmDiZem != &m_data)
        return;
    // Each loan is taken back only if it is still this form's; a screen or company dataset set by
    // another form stays.
    if (m_data.screen() == this)
        m_data.setScreen(nullptr);
    if (m_data.companyDataSet() == &CdsGnEmpre)
        m_data.setCompanyDataSet(nullptr); // the name lookup and the report with it
}

// One line of the accounting tree on the screen: its two editors, its node list, and what
// each exit check says when the editor names no node.
struct TFrmNmDiZem::TreeEditors {
    ui::DBEdit *consecutive;
    ui::DBEdit *code;
    // Owned by the data module. The exit checks load it when it is closed, and a change of company
    // closes it again.
    SClientDataSet *nodeList;
    const char16_t *consecutiveMissing;
    const char16_t *codeMissing;
};

// A line is named by its consecutive editor, even when its code is what gets checked. The code
// enumerators, such as ArbCsuc, reach the default and raise.
TFrmNmDiZem::TreeEditors TFrmNmDiZem::treeEditors(TreeEditor consecutive) const
{
    switch (consecutive) {
    case TreeEditor::ArbSucu:
        return {DBEdtARB_SUCU, DBEdtARB_CSUC, &m_data.QryIcArbolSucu,
                screen::texts::kSucursalConsecutivo, screen::texts::kSucursalCodigo};
    case TreeEditor::ArbProy:
        return {DBEdtARB_PROY, DBEdtARB_CPRO, &m_data.QryArbolProy,
                screen::texts::kProyectoConsecutivo, screen::texts::kProyectoCodigo};
    case TreeEditor::ArbArea:
        return {DBEdtARB_AREA, DBEdtARB_CARE, &m_data.QryArbolArea,
                screen::texts::kAreaConsecutivo, screen::texts::kAreaCodigo};
    default:
        throw core::Error(QString::fromUtf16(screen::texts::kLineaDelArbol));
    }
}

void TFrmNmDiZem::bindEditingHandlers()
{
    using ExitHandler = void (TFrmNmDiZem::*)(QObject *);
    const std::pair<ui::DBEdit *, ExitHandler> exits[] = {
        {DBEdtARB_SUCU, &TFrmNmDiZem::DBEdtARB_SUCUExit}, {DBEdtARB_CSUC, &TFrmNmDiZem::DBEdtARB_CSUCExit},
        {DBEdtARB_PROY, &TFrmNmDiZem::DBEdtARB_PROYExit}, {DBEdtARB_CPRO, &TFrmNmDiZem::DBEdtARB_CPROExit},
        {DBEdtARB_AREA, &TFrmNmDiZem::DBEdtARB_AREAExit}, {DBEdtARB_CARE, &TFrmNmDiZem::DBEdtARB_CAREExit},
    };
    // The lambda copies the member pointer because the table ends with this method. These handlers
    // are not wrapped in ui::guarded: the editor itself has to see the exception to take the focus
    // back.
    for (const auto &[editor, handler] : exits)
        editor->onExit = [this, handler](ui::DBEdit &sender) { (this->*handler)(&sender); };
    DBRGTIP_TERC->onChange = [this](ui::DBRadioGroup &sender) { DBRGTIP_TERCChange(&sender); };
    connect(spbRepartir, &QToolButton::clicked, this, [this] { ui::guarded([this] { spbRepartirClick(spbRepartir); }); });
    // textEdited fires for the user's typing and not for setText, so browsing the rows does not
    // come this way; dtsFrmDataChange covers that. The handle is kept for the destructor.
    m_restanteAlTeclear = connect(DBEdtDIS_PORC, &QLineEdit::textEdited, this, [this] {
        ui::guarded([this] { mostrarRestante(); });
    });
}

// Everything the base start-up relies on is set before calling it: the dataset behind the query
// bar and the data source, the program's name, and the data module's server and company dataset.
// The user's code is copied to the notes and the data module afterwards.
void TFrmNmDiZem::FormCreate()
{
    DBQbe1->SetDataset(&m_data.QryNmDiZem);
    dtsFrm.setDataSet(&m_data.QryNmDiZem);
    gStNombProg = QStringLiteral("QNmDiZem");
    gByParametro = 3;
    // The base start-up opens the rows: the data module must reach the server by then.
    m_data.setRemoteServer(DCOMCnction.server());
    m_data.setCompanyDataSet(&CdsGnEmpre);

    TfrmFormaMaestro::FormCreate();

    QNotas1->Usuario = gStCodiUsua;
    m_data.gStCodUsua = gStCodiUsua;
    // Company codes fit in 16 bits.
    requireGenericDataModule().gSmCodEmpr = static_cast<qint16>(ui::application().tag() & 0xFFFF);
    LxAsignarRptPreview({&m_data});
}

// Brings all that depends on the company into step: program paths, information keys, the company
// row, the tree's code and the node lists. The company row must be loaded before the tree's code
// is settled, and the lists are closed last so that their next load uses the new code.
void TFrmNmDiZem::cmbEmpresaChange()
{
    TfrmFormaMaestro::cmbEmpresaChange();
    pedirPathProgramas();
    crearLlavesInformacion();
    m_data.gEmpresaZemar = ui::application().tag();
    cargarEmpresa();
    // The tree's code is normally the company's own: company 12 uses 12. Company 669 with COD_EMSE
    // 7 uses 7, and keeps 669 if its row was not found.
    if (m_data.gEmpresaZemar == kEmpresaConArbolEnCodEmse && !CdsGnEmpre.isEmpty())
        m_data.gEmpresaZemar = CdsGnEmpre.fieldByName(QStringLiteral("COD_EMSE")).asInteger();
    cerrarListasDeNodos();
}

void TFrmNmDiZem::pedirPathProgramas()
{
    // User and password are each followed by a blank, but the company code and the user type run
    // together without one.
    const QString credenciales =
        gStCodiUsua + QLatin1Char(' ') + gStPassUsua + QLatin1Char(' ') + gStCodiEmpr + gStTipoUsuario;
    // Positions matter: the program names go in 0, the credentials in 1, the user type and code in
    // 2 and 3, and 4 is an empty place for the answer. The call writes back into this same list,
    // which is then read by index.
    QVariantList args{QVariant(QVariantList{kProgramas}), credenciales, gStTipoUsuario, gStCodiUsua, QVariant()};
    DCOMCnction.callMethod(kBuscarPath, args);
    // The user type and code come back by reference.
    gStTipoUsuario = args[2].toString();
    gStCodiUsua = args[3].toString();

    const QStringList paths = core::readCommaText(textOfAnswer(args[4]));
    QVariantList pathArray;
    pathArray.reserve(paths.size());
    for (const QString &path : paths)
        pathArray << path;
    // Labels and paths are paired by position, so this list must keep the order of kProgramas:
    // third party, cost centre, employee, contract.
    QInfoAyuda1->AsignarEventosMouseDown({LblCOD_TERC, Lblcod_ccos, LblCOD_EMPL, LblNRO_CONT}, pathArray);
}

void TFrmNmDiZem::crearLlavesInformacion()
{
    // Rows of type "T" keep the third party's code in COD_EMPL.
    QInfoAyuda1->CrearLlavesInformacion(QStringLiteral("cod_empl"), QStringLiteral("COD_EMPL"), LblCOD_EMPL);
    // Key fields and row columns are paired by position across the semicolons. A contract number
    // is looked up together with its employee's code.
    QInfoAyuda1->CrearLlavesInformacion(QStringLiteral("cod_empl;nro_cont"), QStringLiteral("COD_EMPL;NRO_CONT"),
                                        LblNRO_CONT);
    QInfoAyuda1->CrearLlavesInformacion(QStringLiteral("cod_terc"), QStringLiteral("COD_EMPL"), LblCOD_TERC);
    QInfoAyuda1->CrearLlavesInformacion(QStringLiteral("cod_ccos"), QStringLiteral("COD_CCOS"), Lblcod_ccos);
}

// Closed first because the command and its parameter are set anew. The data module holds a pointer
// to this same dataset, so it sees the new company's row without being told.
void TFrmNmDiZem::cargarEmpresa()
{
    CdsGnEmpre.close();
    CdsGnEmpre.setCommandText(kSqlEmpresa);
    CdsGnEmpre.paramByName(QStringLiteral("pcod_empr")).setAsInteger(ui::application().tag());
    CdsGnEmpre.open();
}

// The exit checks load a list only when it is closed; one left open would go on validating against
// the previous company's tree.
void TFrmNmDiZem::cerrarListasDeNodos()
{
    for (SClientDataSet *dataSet : {&m_data.QryIcArbolSucu, &m_data.QryArbolProy, &m_data.QryArbolArea,
                                    &m_data.QryIcArbPr, &m_data.QryIcArbSu, &m_data.QryIcArbAr})
        dataSet->close();
}

void TFrmNmDiZem::dtsFrmDataChange(db::Field *field)
{
    TfrmFormaMaestro::dtsFrmDataChange(field);
    // What the other rows' sum depends on, and the share itself once written.
    static const QStringList kCamposDelRestante = {QStringLiteral("COD_EMPR"), QStringLiteral("COD_EMPL"),
                                                   QStringLiteral("NRO_CONT"), QStringLiteral("TIP_TERC"),
                                                   QStringLiteral("DIS_PORC"), QStringLiteral("RMT_DISE")};
    // A null field means that the row as a whole may have changed, so the balance is worked out
    // again. For a single field it is done only when the balance depends on it.
    if (!field || kCamposDelRestante.contains(field->fieldName(), Qt::CaseInsensitive))
        mostrarRestante();
}

namespace {

QString proporcion(double value) { return QString::number(value, 'f', 3); }

// With 60 in the other rows, 50 typed and a remainder of -10 at level Over, the lines read "Otras:
// 60.000 + Esta: 50.000" and "Excede: 10.000". A share that is not there shows as "?". Below Over,
// a slightly negative remainder such as -0.0004 is raised to zero, so no minus sign appears.
QString textoRestante(const store::ShareBalance &balance)
{
    const QString esta = balance.typed ? proporcion(*balance.typed) : QStringLiteral("?");
    const QString resto = balance.level == store::ShareLevel::Over
                              ? QStringLiteral("Excede: %1").arg(proporcion(-balance.remaining()))
                              : QStringLiteral("Resta: %1").arg(proporcion(std::max(balance.remaining(), 0.0)));
    return QStringLiteral("Otras: %1 + Esta: %2\n%3").arg(proporcion(balance.others), esta, resto);
}

} // namespace

void TFrmNmDiZem::mostrarRestante()
{
    const db::DataSet &rows = m_data.QryNmDiZem;
    // A row being inserted counts even when the dataset holds no other rows.
    const bool hayFila = rows.isActive() && (!rows.isEmpty() || rows.state() == db::DataSetState::Insert);
    if (!hayFila) {
        LblRestante->setCaption(QString());
        return;
    }
    // Takes the editor's text and not the field's value, so the balance follows the typing before
    // the share is written to the row.
    const store::ShareBalance balance = m_data.RestanteProporcion(DBEdtDIS_PORC->text());
    LblRestante->setCaption(textoRestante(balance));
    QPalette palette = LblRestante->palette();
    // The normal colour comes from the form's palette, since the label's own may still carry the
    // warning colour of the previous row.
    const QColor color = balance.level == store::ShareLevel::Over    ? colorProporcionExcedida()
                         : balance.level == store::ShareLevel::Short ? colorProporcionMenor()
                                                                     : QWidget::palette().color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, color);
    LblRestante->setPalette(palette);
}

// Stops the navigator's Insert and Edit while a row is already being inserted or edited, by
// raising before the action takes place. The other buttons pass through.
void TFrmNmDiZem::QNvgdrFrmBeforeAction(QObject *, TQNavegador::Button button)
{
    if (button != TQNavegador::nbInsert && button != TQNavegador::nbEdit)
        return;
    const db::DataSetState state = m_data.QryNmDiZem.state();
    if (state == db::DataSetState::Insert || state == db::DataSetState::Edit)
        throw core::SilentAbort();
}

void TFrmNmDiZem::bindLookupHandlers()
{
    using ClickHandler = void (TFrmNmDiZem::*)(QObject *);
    const std::pair<TQPField *, ClickHandler> clicks[] = {
        {QPFldCOD_EMPL, &TFrmNmDiZem::QPFldCOD_EMPLClick}, {QPFldCOD_TERC, &TFrmNmDiZem::QPFldCOD_TERCClick},
        {QPFldARB_CSUC, &TFrmNmDiZem::QPFldARB_CSUCClick}, {QPFldARB_CPRO, &TFrmNmDiZem::QPFldARB_CPROClick},
        {QPFldARB_CARE, &TFrmNmDiZem::QPFldARB_CAREClick}, {QPFldCOD_CCOS, &TFrmNmDiZem::QPFldCOD_CCOSClick},
    };
    for (const auto &[button, handler] : clicks)
        button->onClick = [this, button, handler] { (this->*handler)(button); };
}

// Outside editing the click does nothing, as there is no row open to take the choice. The button
// keeps its SQL between clicks, so it is emptied first; otherwise the new query would be added to
// the old one.
void TFrmNmDiZem::capturar(TQPField &button, const QStringList &lines)
{
    if (!rowIsBeingEdited())
        return;
    button.SQL.clear();
    button.SQL.append(lines);
    EjecutarCaptura(button);
}

// Filters by gEmpresaZemar and not by the application's company, because the tree may be kept
// under another code. The text ends inside the WHERE clause, so a caller can add further AND
// conditions, as the branch lookup does.
QStringList TFrmNmDiZem::consultaArbol(int tarCodi) const
{
    return {QStringLiteral("SELECT ARB_CONT, ARB_CODI, ARB_NOMB FROM IC_ARBOL"),
            QStringLiteral("WHERE EMP_CODI = ") + codigo(m_data.gEmpresaZemar),
            QStringLiteral("  AND TAR_CODI = ") + QString::number(tarCodi)};
}

// The join gives one line per contract: an employee with two contracts appears twice, and one
// without a contract not at all. People belong to the application's company, so the tree's code is
// not used here.
void TFrmNmDiZem::QPFldCOD_EMPLClick(QObject *)
{
    capturar(*QPFldCOD_EMPL, {QStringLiteral("SELECT A.COD_EMPL, A.NOM_EMPL, A.APE_EMPL, B.NRO_CONT, A.COD_INTE"),
                              QStringLiteral("FROM BI_EMPLE A, NM_CONTR B"),
                              QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"),
                              QStringLiteral("  AND A.COD_EMPL = B.COD_EMPL"),
                              QStringLiteral("  AND A.COD_EMPR = ") + codigo(ui::application().tag())});
}

void TFrmNmDiZem::QPFldCOD_TERCClick(QObject *)
{
    capturar(*QPFldCOD_TERC, {QStringLiteral("select cod_terc, nom_terc, ape_terc from gn_terce"),
                              QStringLiteral("where cod_empr = ") + codigo(ui::application().tag())});
}

void TFrmNmDiZem::QPFldCOD_CCOSClick(QObject *)
{
    capturar(*QPFldCOD_CCOS, {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost"),
                              QStringLiteral("where cod_empr = ") + codigo(ui::application().tag())});
}

void TFrmNmDiZem::QPFldARB_CSUCClick(QObject *)
{
    QStringList lines = consultaArbol(2);
    // EXC_SUSE as the cost-centre switch last loaded it; only "S" keeps branch "0" out.
    const SClientDataSet &parameters = m_data.QryNmParic;
    // The row is tested before its field is read. With no parameters loaded, nothing is excluded
    // and branch "0" stays in the list.
    const bool excluirSinSucursal = parameters.isActive() && !parameters.isEmpty() &&
                                    parameters.fieldByName(QStringLiteral("EXC_SUSE")).asString() == QLatin1String("S");
    if (excluirSinSucursal)
        lines << QStringLiteral("AND ARB_CODI <> '0' ");
    capturar(*QPFldARB_CSUC, lines);
}

void TFrmNmDiZem::QPFldARB_CPROClick(QObject *)
{
    capturar(*QPFldARB_CPRO, consultaArbol(4));
}

void TFrmNmDiZem::QPFldARB_CAREClick(QObject *)
{
    capturar(*QPFldARB_CARE, consultaArbol(1));
}

void TFrmNmDiZem::bindReportCommands()
{
    const QString revisar = QStringLiteral(u"Revisar Distribución");
    RevisarDistribucion1 = Archivo1->addAction(QStringLiteral(u"Re&visar Distribución"));
    RevisarDistribucion1->setObjectName(QStringLiteral("RevisarDistribucion1"));
    spbRevisar = new QToolButton(PnlMenu);
    spbRevisar->setObjectName(QStringLiteral("spbRevisar"));
    spbRevisar->setText(revisar);
    spbRevisar->setToolTip(revisar);
    spbRevisar->setAutoRaise(true);
    // An icon beside "Vista Preliminar": the commands' line has no room for another caption.
    spbRevisar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    spbRevisar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button row is a layout nested in the menu panel's layout, so the one that holds the
    // preview button is searched for. indexOf gives -1 in the others; at index 3, the new button
    // goes to 4.
    for (QBoxLayout *tools : PnlMenu->layout()->findChildren<QBoxLayout *>())
        if (const int preview = tools->indexOf(spbPreview); preview >= 0)
            tools->insertWidget(preview + 1, spbRevisar);
    // Exceptions must not leave a Qt slot, so each command runs inside ui::guarded.
    connect(spbRevisar, &QToolButton::clicked, this, [this] { ui::guarded([this] { RevisarDistribucionClick(spbRevisar); }); });
    connect(RevisarDistribucion1, &QAction::triggered, this,
            [this] { ui::guarded([this] { RevisarDistribucionClick(RevisarDistribucion1); }); });
    // One handler serves buttons and menu items alike; the captured sender tells it whether to
    // preview or to print.
    for (QToolButton *button : {spbReporte, spbPreview})
        connect(button, &QToolButton::clicked, this, [this, button] { ui::guarded([this, button] { BitBtnReporte(button); }); });
    for (QAction *item : {Imprimir3, Imprimir1})
        connect(item, &QAction::triggered, this, [this, item] { ui::guarded([this, item] { BitBtnReporte(item); }); });
    connect(PrepararPgina1, &QAction::triggered, this,
            [this] { ui::guarded([this] { PrepararPgina1Click(PrepararPgina1); }); });
}

void TFrmNmDiZem::BitBtnReporte(QObject *sender)
{
    report::Report &frxNmDiZem = reportOf(m_data);
    // The preview button and Imprimir3 show the report on screen; spbReporte and Imprimir1 fall
    // through to the printer.
    if (sender == spbPreview || sender == Imprimir3) {
        frxNmDiZem.showPreview(this);
        return;
    }
    // Printed from the rows as they are now, a page at a time.
    frxNmDiZem.print(report::defaultPrinter());
}

void TFrmNmDiZem::PrepararPgina1Click(QObject *)
{
    // Sets up the same default printer that BitBtnReporte prints to.
    report::execPrinterSetup(report::defaultPrinter(), this);
}

void TFrmNmDiZem::exportarReportePdf(const QString &file, const ReportProgress &progress)
{
    report::Report &frxNmDiZem = reportOf(m_data);
    // Makes a callback that puts a fixed step name before the counts. The caller may pass an empty
    // progress, so it is tested at each call.
    const auto step = [&progress](const char *name) {
        return [&progress, name](int done, int total) {
            if (progress)
                progress(QString::fromLatin1(name), done, total);
        };
    };
    frxNmDiZem.exportToPdf(file, step("rows"));
}

int TFrmNmDiZem::exportarRevision(const QString &file, const ReportProgress &progress)
{
    // Two company codes go along: the application's for the rows and gEmpresaZemar for the tree.
    // The company dataset may be null, which matters only to the PDF, where it raises. The number
    // of lines found is returned.
    return screen::escribirRevision(*DCOMCnction.server(), ui::application().tag(), m_data.gEmpresaZemar,
                                    {m_data.companyDataSet(), getNomProg(), getCodiUsua()}, file, progress);
}

void TFrmNmDiZem::RevisarDistribucionClick(QObject *)
{
    // Declared outside the block below because the list dialog keeps a reference to it; the block
    // itself ends the progress dialog before any message or list opens.
    store::CheckResult result;
    {
        // The range 0 to 0 shows a busy bar until the first callback brings the real total. There
        // is no cancel button, since the check offers no way to stop it here.
        QProgressDialog progress(QStringLiteral(u"Revisando la distribución..."), QString(), 0, 0, this);
        progress.setObjectName(QStringLiteral("RevisionProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        progress.setCancelButton(nullptr);
        result = store::runDistributionCheck(*DCOMCnction.server(), ui::application().tag(), m_data.gEmpresaZemar,
                                             [&progress](int done, int total) {
                                                 progress.setMaximum(total);
                                                 // On a modal progress dialog setValue also processes
                                                 // pending events, which keeps the window painted
                                                 // during the check.
                                                 progress.setValue(done);
                                             });
    }
    if (result.clean()) {
        ui::dialogs().information(QStringLiteral(u"La distribución de la empresa no tiene problemas."));
        return;
    }
    // The dialog holds this by reference too, so it has to be a named variable that outlives the
    // modal run, not a temporary in the call.
    const screen::RevisionContext context{m_data.companyDataSet(), getNomProg(), getCodiUsua()};
    // Copied so that the CSV splits amounts over the company that was checked.
    const int company = ui::application().tag();
    TFrmRevision dialog(
        this, result, context, [this](const store::CheckLine &line) { irAFilaDeRevision(line); },
        [this, company](qint64 cents) { return store::costSplitCsv(*DCOMCnction.server(), company, cents); });
    ui::dialogs().execModal(dialog);
}

void TFrmNmDiZem::spbRepartirClick(QObject *)
{
    SClientDataSet &rows = m_data.QryNmDiZem;
    // The same test as in mostrarRestante, turned round: an insert in an empty dataset still
    // counts as a row to split.
    if (!rows.isActive() || (rows.isEmpty() && rows.state() != db::DataSetState::Insert))
        throw core::Error(QStringLiteral("No hay una fila para repartir"));
    // The share goes in as the editor shows it, so one typed but not yet written to the row is
    // taken into account.
    TFrmReparto dialog(this, m_data.Restante.sharesOf(rows, DBEdtDIS_PORC->text()));
    ui::dialogs().execModal(dialog);
}

// Each refusal is an exception, which makes the list dialog show the message and stay open;
// returning normally closes it.
void TFrmNmDiZem::irAFilaDeRevision(const store::CheckLine &line)
{
    if (line.kind == store::CheckKind::SinDistribucion)
        throw core::Error(QStringLiteral(u"El contrato %1 no tiene filas de distribución").arg(line.contract));
    // Moving to another row would leave the one being edited and could save it unasked.
    if (rowIsBeingEdited())
        throw core::Error(QStringLiteral(u"Guarde o cancele la fila en edición antes de ir a otra"));
    SClientDataSet &rows = m_data.QryNmDiZem;
    // The running number names a row by itself: 815 looks for RMT_DISE 815. When it is 0 the
    // search is by person and contract for an employee, and by person and type "T" for a third
    // party, whose code is also kept in COD_EMPL.
    const bool found =
        line.running ? rows.locate(QStringLiteral("RMT_DISE"), {line.running})
        : line.employee
            ? rows.locate(QStringLiteral("COD_EMPL;NRO_CONT"), {line.person, line.contract})
            : rows.locate(QStringLiteral("COD_EMPL;TIP_TERC"), {line.person, QStringLiteral("T")});
    if (!found)
        throw core::Error(QStringLiteral(u"La fila no está entre las filas consultadas: quite el filtro y vuelva a intentarlo"));
}

bool TFrmNmDiZem::rowIsBeingEdited() const
{
    const db::DataSetState state = m_data.QryNmDiZem.state();
    return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

QString TFrmNmDiZem::treeEditorText(TreeEditor editor) const
{
    switch (editor) {
    case TreeEditor::ArbSucu: return DBEdtARB_SUCU->text();
    case TreeEditor::ArbCsuc: return DBEdtARB_CSUC->text();
    case TreeEditor::ArbProy: return DBEdtARB_PROY->text();
    case TreeEditor::ArbCpro: return DBEdtARB_CPRO->text();
    case TreeEditor::ArbArea: return DBEdtARB_AREA->text();
    case TreeEditor::ArbCare: return DBEdtARB_CARE->text();
    }
    // Reached only by a value outside the enumeration. Leaving out a default lets the compiler
    // warn when an enumerator is added and not handled.
    return {};
}

// The editor takes the focus back itself when its exit check raises.
void TFrmNmDiZem::checkConsecutiveEditor(TreeEditor consecutive)
{
    const TreeEditors line = treeEditors(consecutive);
    const QString text = line.consecutive->text();
    // An empty editor is accepted without loading the list, so the line can be left blank.
    if (text.isEmpty())
        return;
    store::loadNodeListIfClosed(*line.nodeList, m_data.gEmpresaZemar);
    if (!store::findConsecutive(*line.nodeList, core::textToInteger(text)))
        throw core::Error(QString::fromUtf16(line.consecutiveMissing));
}

void TFrmNmDiZem::checkCodeEditor(TreeEditor consecutive)
{
    const TreeEditors line = treeEditors(consecutive);
    const QString code = line.code->text();
    if (code.isEmpty())
        return;
    store::loadNodeListIfClosed(*line.nodeList, m_data.gEmpresaZemar);
    // The code is looked up together with the consecutive as it stands in the other editor, so the
    // two must name the same node.
    if (!store::findNode(*line.nodeList, line.consecutive->text(), code))
        throw core::Error(QString::fromUtf16(line.codeMissing));
}

void TFrmNmDiZem::DBEdtARB_SUCUExit(QObject *) { checkConsecutiveEditor(TreeEditor::ArbSucu); }
// The code editors pass the consecutive's enumerator as well, since treeEditors names a line only
// by that one.
void TFrmNmDiZem::DBEdtARB_CSUCExit(QObject *) { checkCodeEditor(TreeEditor::ArbSucu); }
void TFrmNmDiZem::DBEdtARB_PROYExit(QObject *) { checkConsecutiveEditor(TreeEditor::ArbProy); }
void TFrmNmDiZem::DBEdtARB_CPROExit(QObject *) { checkCodeEditor(TreeEditor::ArbProy); }
void TFrmNmDiZem::DBEdtARB_AREAExit(QObject *) { checkConsecutiveEditor(TreeEditor::ArbArea); }
void TFrmNmDiZem::DBEdtARB_CAREExit(QObject *) { checkCodeEditor(TreeEditor::ArbArea); }

void TFrmNmDiZem::DBRGTIP_TERCChange(QObject *)
{
    // The selector also follows the rows as they are browsed: only a pick while editing counts.
    if (!rowIsBeingEdited())
        return;
    const bool employee = DBRGTIP_TERC->itemIndex() == 0;
    // COD_EMPL holds an employee's or a third party's code depending on the type, so the old value
    // would belong to the wrong kind of person after the switch. The contract goes with it.
    m_data.QryNmDiZem.fieldByName(QStringLiteral("COD_EMPL")).clear();
    m_data.QryNmDiZem.fieldByName(QStringLiteral("NRO_CONT")).clear();
    CambiarTipo(employee ? 0 : 1);
    ActivarCentrodeCosto(!employee);
}

// Shows the contract and the employee's label and lookup for 0, the third party's for 1. Any other
// value leaves the controls as they are.
void TFrmNmDiZem::CambiarTipo(qint16 pSmtipo)
{
    if (pSmtipo != 0 && pSmtipo != 1)
        return;
    const bool employee = pSmtipo == 0;
    DBEdtNRO_CONT->setVisible(employee);
    LblNRO_CONT->setVisible(employee);
    QPFldCOD_TERC->setVisible(!employee);
    QPFldCOD_EMPL->setVisible(employee);
    LblCOD_TERC->setVisible(!employee);
    LblCOD_EMPL->setVisible(employee);
}

// With true the cost centre is shown without asking the server. With false, the case of an
// employee, the company's DIS_CCOS decides, and only "S" shows it. Loading that parameter row has
// a second use: the branch lookup reads EXC_SUSE from it.
void TFrmNmDiZem::ActivarCentrodeCosto(bool pBoActivar)
{
    bool shown = pBoActivar;
    if (!shown) {
        // The parameter row is fetched only when missing or of another company.
        SClientDataSet &parameters = m_data.QryNmParic;
        const int company = ui::application().tag();
        // The order of the tests matters: COD_EMPR is read only once the dataset is known to be
        // open and to hold a row.
        if (!parameters.isActive() || parameters.isEmpty() ||
            parameters.fieldByName(QStringLiteral("COD_EMPR")).asInteger() != company)
            requireGenericDataModule().ReConsultar(parameters, {company});
        // A company without a parameter row counts as not using cost centres.
        shown = !parameters.isEmpty() &&
                parameters.fieldByName(QStringLiteral("DIS_CCOS")).asString() == QLatin1String("S");
    }
    for (QWidget *control : std::initializer_list<QWidget *>{Lblcod_ccos, DBEdtCOD_CCOS, DBEdtDtfNmbCodCcos, QPFldCOD_CCOS})
        control->setVisible(shown);
    // Emptying an empty cost centre is left out: it would count as a change of the row, and a
    // new row with only its defaults would then be saved, not dropped, when the user moves away.
    db::Field &costCentre = m_data.QryNmDiZem.fieldByName(QStringLiteral("COD_CCOS"));
    // A value the user can no longer see must not be saved with the row. While browsing, the
    // controls are only hidden and the stored value stays.
    if (!shown && rowIsBeingEdited() && !costCentre.isNull())
        costCentre.clear();
}

QString TFrmNmDiZem::getCodiUsua() const
{
    return gStCodiUsua;
}

QString TFrmNmDiZem::getNomProg() const
{
    return gStNombProg;
}
