#include "suite/framework/UFormaMaestro.h"
#include "suite/framework/Texts.h"
#include "suite/framework/CompanyCondition.h"
#include "suite/framework/LoginSession.h"
#include "suite/framework/Ugnnorma.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MnemonicKeys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *panel(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *statusLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

// What the close asks about a row being edited, and its buttons.
const QString kGuardarCambios = framework::texts::guardarCambios();
const QMap<QMessageBox::StandardButton, QString> kBotonesGuardar = framework::texts::botonesGuardar();

// The band's commands: flat buttons that show their caption.
void speedButtonLook(QToolButton &button, const QString &text)
{
    button.setText(text);
    button.setToolTip(text);
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.setAutoRaise(true);
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    speedButtonLook(*button, text);
    return button;
}

// The band: the menu panel's width, and the logo's, which stands right after it.
constexpr int kAnchoMenu = 539;
constexpr int kAnchoLogo = 180;

// The scroll box of the editing area asks for the whole height of its editors, so that a
// window of the form's start size shows every one of them; a smaller window makes it scroll.
class EditingScrollBox : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        const QSize area = widget() ? widget()->size() : QSize();
        return {area.width() + frame, area.height() + frame};
    }
};

} // namespace

TfrmFormaMaestro::TfrmFormaMaestro(QObject *owner) : QWidget(nullptr), m_ownerToken(owner, this)
{
    CdsGnEmpre.setName(QStringLiteral("CdsGnEmpre"));
    CdsGnEmpre.setProviderName(QStringLiteral("DtsPGnEmpre"));
    CdsGnEmpre.setRemoteServer(DCOMCnction.server());
    dtsFrm.onDataChange = [this](db::Field *field) { dtsFrmDataChange(field); };

    resize(726, 510);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu();
    layout->setMenuBar(MMnFrm);
    buildBand();
    layout->addWidget(GridPanel1);
    buildMainPanel();
    layout->addWidget(PnlFrmPrncpal, 1);
    // The host embeds the form by its window handle: its captions' accelerators must work
    // while the host's window is the active one.
    new ui::MnemonicKeys(this);
}

TfrmFormaMaestro::~TfrmFormaMaestro() = default;

void TfrmFormaMaestro::buildMenu()
{
    MMnFrm = new QMenuBar(this);
    MMnFrm->setObjectName(QStringLiteral("MMnFrm"));
    Archivo1 = MMnFrm->addMenu(framework::texts::menuArchivo());
    Archivo1->setObjectName(QStringLiteral("Archivo1"));
    Imprimir3 = Archivo1->addAction(framework::texts::menuVistaPreliminar());
    Imprimir3->setObjectName(QStringLiteral("Imprimir3"));
    PrepararPgina1 = Archivo1->addAction(framework::texts::menuPrepararPagina());
    PrepararPgina1->setObjectName(QStringLiteral("PrepararPgina1"));
    Imprimir1 = Archivo1->addAction(framework::texts::menuImprimir());
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
}

void TfrmFormaMaestro::buildBand()
{
    GridPanel1 = panel(this, "GridPanel1");
    GridPanel1->setFixedHeight(65);
    auto *band = new QHBoxLayout(GridPanel1);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(1);

    // The menu panel keeps its width whatever the window's: the logo stands right after it.
    // Its commands take one line, the filter panel the line under them; that line keeps its
    // place while the panel is hidden, so the commands do not move when a condition comes.
    PnlMenu = panel(GridPanel1, "PnlMenu");
    PnlMenu->setFixedWidth(kAnchoMenu);
    auto *lines = new QVBoxLayout(PnlMenu);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(4);
    lines->addStretch(1);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    spbReporte = speedButton(PnlMenu, "spbReporte", framework::texts::imprimir());
    spbPreview = speedButton(PnlMenu, "spbPreview", framework::texts::vistaPreliminar());
    DBQbe1 = new TQSDBQbe(PnlMenu);
    DBQbe1->setObjectName(QStringLiteral("DBQbe1"));
    DBQbe1->setText(framework::texts::consultar());
    NotasQuelvo = new TQNotas(PnlMenu);
    NotasQuelvo->setObjectName(QStringLiteral("NotasQuelvo"));
    speedButtonLook(*NotasQuelvo, QStringLiteral("Notas"));
    NotasQuelvo->setRemoteServer(DCOMCnction.server());
    PnlFiltQbe = panel(PnlMenu, "PnlFiltQbe");
    QSizePolicy keepsItsLine = PnlFiltQbe->sizePolicy();
    keepsItsLine.setRetainSizeWhenHidden(true);
    PnlFiltQbe->setSizePolicy(keepsItsLine);
    buildFilterPanel();
    QNvgdrFrm = new TQNavegador(PnlMenu);
    QNvgdrFrm->setObjectName(QStringLiteral("QNvgdrFrm"));
    QNvgdrFrm->setDataSource(&dtsFrm);
    for (QWidget *w : {static_cast<QWidget *>(spbReporte), static_cast<QWidget *>(spbPreview),
                       static_cast<QWidget *>(DBQbe1), static_cast<QWidget *>(NotasQuelvo)})
        tools->addWidget(w);
    tools->addSpacing(8);
    tools->addWidget(QNvgdrFrm);
    tools->addStretch(1);
    lines->addLayout(tools);
    lines->addWidget(PnlFiltQbe);
    lines->addStretch(1);
    band->addWidget(PnlMenu);

    PnlQuelvo = panel(GridPanel1, "PnlQuelvo");
    auto *logo = new QHBoxLayout(PnlQuelvo);
    logo->setContentsMargins(0, 2, 0, 2);
    ImgQuelvo = new QLabel(PnlQuelvo);
    ImgQuelvo->setObjectName(QStringLiteral("ImgQuelvo"));
    ImgQuelvo->setFixedSize(kAnchoLogo, 61);
    ImgQuelvo->setText(QStringLiteral("Quelvo"));
    ImgQuelvo->setAlignment(Qt::AlignCenter);
    logo->addWidget(ImgQuelvo);
    band->addWidget(PnlQuelvo);
    // A wider window leaves the band's rest empty: the logo does not wander off to the edge.
    band->addStretch(1);
}

// While a query-by-example condition is in force the grid may show few rows or none: the
// panel says so, and its button brings every row back.
void TfrmFormaMaestro::buildFilterPanel()
{
    auto *filter = new QHBoxLayout(PnlFiltQbe);
    filter->setContentsMargins(7, 0, 2, 0); // the text under the commands' captions
    filter->setSpacing(8);
    LblFiltQbe = new QLabel(PnlFiltQbe);
    LblFiltQbe->setObjectName(QStringLiteral("LblFiltQbe"));
    QFont bold = LblFiltQbe->font();
    bold.setBold(true);
    LblFiltQbe->setFont(bold);
    spbQuitarFiltro = speedButton(PnlFiltQbe, "spbQuitarFiltro", framework::texts::quitarFiltro());
    spbQuitarFiltro->setToolTip(framework::texts::quitarFiltroAyuda());
    spbQuitarFiltro->setAutoRaise(false); // a button that looks like one, as "Consultar" beside it
    filter->addWidget(LblFiltQbe);
    filter->addWidget(spbQuitarFiltro);
    filter->addStretch(1);
    PnlFiltQbe->hide();
    connect(DBQbe1, &TQSDBQbe::condicionCambiada, this, [this] { mostrarFiltro(); });
    connect(spbQuitarFiltro, &QToolButton::clicked, this, [this] { ui::guarded([this] { DBQbe1->quitarCondicion(); }); });
}

void TfrmFormaMaestro::mostrarFiltro()
{
    const QStringList &columnas = DBQbe1->columnasCondicion();
    const QString texto = framework::texts::filtrado(columnas);
    // The line under the commands: a long list of columns is cut, and shown whole as the tooltip.
    constexpr int kAnchoFiltro = 380;
    LblFiltQbe->setText(LblFiltQbe->fontMetrics().elidedText(texto, Qt::ElideRight, kAnchoFiltro));
    LblFiltQbe->setToolTip(texto);
    PnlFiltQbe->setVisible(DBQbe1->condicionActiva());
}

void TfrmFormaMaestro::buildMainPanel()
{
    PnlFrmPrncpal = panel(this, "PnlFrmPrncpal");
    PnlFrmPrncpal->resize(726, 445);
    auto *main = new QVBoxLayout(PnlFrmPrncpal);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    Panel2 = panel(PnlFrmPrncpal, "Panel2");
    auto *inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(9, 2, 9, 2);
    PnlGrdFrm = panel(Panel2, "PnlGrdFrm");
    auto *gridAndEditors = new QVBoxLayout(PnlGrdFrm);
    gridAndEditors->setContentsMargins(0, 0, 0, 0);
    gridAndEditors->setSpacing(2);
    DBGFrm = new TQuelvoDBgrid(PnlGrdFrm, QStringLiteral("DBGFrm"));
    DBGFrm->setDataSource(&dtsFrm);
    DBGFrm->setMinimumWidth(708);
    // The editors come first: the grid takes the height they leave, at least a few rows.
    DBGFrm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ScBFrm = new EditingScrollBox(PnlGrdFrm);
    ScBFrm->setObjectName(QStringLiteral("ScBFrm"));
    ScBFrm->setMinimumWidth(708);
    ScBFrm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_areaEdicion = new QWidget;
    m_areaEdicion->setObjectName(QStringLiteral("ScBFrmArea"));
    m_areaEdicion->resize(700, 320);
    ScBFrm->setWidget(m_areaEdicion); // the scroll area owns it
    gridAndEditors->addWidget(DBGFrm, 1);
    gridAndEditors->addWidget(ScBFrm);
    inner->addWidget(PnlGrdFrm);
    main->addWidget(Panel2, 1);

    pnlAuditor = panel(PnlFrmPrncpal, "pnlAuditor");
    auto *audit = new QHBoxLayout(pnlAuditor);
    audit->setContentsMargins(9, 0, 9, 0);
    LblAuditor = new QLabel(pnlAuditor);
    LblAuditor->setObjectName(QStringLiteral("LblAuditor"));
    audit->addWidget(LblAuditor);
    main->addWidget(pnlAuditor);

    PnlStatus = panel(PnlFrmPrncpal, "PnlStatus");
    auto *status = new QHBoxLayout(PnlStatus);
    status->setContentsMargins(2, 1, 2, 1);
    status->setSpacing(2);
    cmbEmpresa = new TQsCmbCodigo(PnlStatus);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setMinimumWidth(240);
    cmbEmpresa->onChange = [this] { empresaSeleccionada(); };
    StbEmpresa = statusLabel(PnlStatus, "StbEmpresa");
    StbUsuario = statusLabel(PnlStatus, "StbUsuario");
    StbRegistro = statusLabel(PnlStatus, "StbRegistro");
    status->addWidget(cmbEmpresa);
    status->addWidget(StbEmpresa, 1);
    status->addWidget(StbUsuario);
    status->addWidget(StbRegistro);
    main->addWidget(PnlStatus);
}

void TfrmFormaMaestro::FormCreate()
{
    DCOMCnction.open();
    iniciarSesion(DCOMCnction.AppServer());
    StbUsuario->setText(gStCodiUsua);
    NotasQuelvo->Usuario = gStCodiUsua;

    db::ClientDataSet &principal = bindDatasetPrincipal();
    llenarEmpresas();
    prepararDatasetPrincipal(principal);
    ajustarAreaEdicion();

    // The screen's company context comes first: its handlers read it as soon as rows exist.
    cmbEmpresaChange();
    if (gByParametro & kParametroAbrirFilas)
        DBQbe1->Qquery(QString());
}

db::ClientDataSet &TfrmFormaMaestro::bindDatasetPrincipal()
{
    db::ClientDataSet *principal = DBQbe1->dataset();
    if (!principal)
        principal = dynamic_cast<db::ClientDataSet *>(dtsFrm.dataSet());
    if (!principal)
        throw core::Error(framework::texts::sinDatasetPrincipal(objectName()));
    if (!dtsFrm.dataSet())
        dtsFrm.setDataSet(principal);
    if (!DBQbe1->dataset())
        DBQbe1->SetDataset(principal);
    if (!principal->remoteServer())
        principal->setRemoteServer(DCOMCnction.server());
    return *principal;
}

void TfrmFormaMaestro::llenarEmpresas()
{
    std::vector<CompanyItem> companies = companiesOfUser(*DCOMCnction.server(), gStCodiUsua);
    const int start = startCompanyIndex(companies, gStCodiEmpr, gStCodiUsua);
    m_empresas = std::move(companies);
    m_llenandoEmpresas = true;
    cmbEmpresa->clearAll();
    for (const CompanyItem &company : m_empresas)
        cmbEmpresa->addItem(company.text(), core::plainDigits(static_cast<qint64>(company.code)));
    m_llenandoEmpresas = false;
    asignarEmpresa(start);
    // The login names this company from here on (also when none was given).
    gStCodiEmpr = core::plainDigits(static_cast<qint64>(m_empresas[static_cast<size_t>(start)].code));
}

void TfrmFormaMaestro::asignarEmpresa(int index)
{
    m_llenandoEmpresas = true;
    cmbEmpresa->setItemIndex(index);
    m_llenandoEmpresas = false;
    m_indiceEmpresa = index;
    const int code = m_empresas[static_cast<size_t>(index)].code;
    ui::application().setTag(code);
    if (m_filtraEmpresa && m_principal)
        m_principal->paramByName(QString::fromLatin1(kCompanyParam)).setAsInteger(code);
}

void TfrmFormaMaestro::prepararDatasetPrincipal(db::ClientDataSet &principal)
{
    principal.close();
    // Saved and deleted rows reach the server at once; a refusal keeps the row as it was.
    principal.setApplyOnPost(true);
    m_sqlPrincipal = DBQbe1->sqlBase();
    m_filtraEmpresa = (gByParametro & kParametroFiltrarEmpresa) != 0;
    if (m_filtraEmpresa) {
        principal.setCommandText(withCompanyCondition(m_sqlPrincipal));
        principal.paramByName(QString::fromLatin1(kCompanyParam)).setAsInteger(ui::application().tag());
        DBQbe1->setTag(1); // the user's conditions join the company's with AND
    } else {
        principal.setCommandText(m_sqlPrincipal);
        DBQbe1->setTag(hasTopLevelWhere(m_sqlPrincipal) ? 1 : 0);
    }
    DBQbe1->Inicializar(false);
    m_principal = &principal;
    if (!NotasQuelvo->dataSet())
        NotasQuelvo->setDataSet(&principal);
}

void TfrmFormaMaestro::empresaSeleccionada()
{
    if (m_llenandoEmpresas)
        return;
    const int index = cmbEmpresa->itemIndex();
    if (index < 0 || index == m_indiceEmpresa || index >= static_cast<int>(m_empresas.size()))
        return;
    const int previous = m_indiceEmpresa;
    try {
        cambiarEmpresa(index);
    } catch (...) {
        // The selector shows the company the screen really is in.
        m_llenandoEmpresas = true;
        cmbEmpresa->setItemIndex(m_indiceEmpresa >= 0 ? m_indiceEmpresa : previous);
        m_llenandoEmpresas = false;
        throw;
    }
}

void TfrmFormaMaestro::cambiarEmpresa(int index)
{
    // A row being edited belongs to the company it was started in: save it first, or stay.
    if (m_principal && (m_principal->state() == db::DataSetState::Edit ||
                        m_principal->state() == db::DataSetState::Insert))
        m_principal->post();

    const int previous = m_indiceEmpresa;
    asignarEmpresa(index);
    try {
        cmbEmpresaChange();
    } catch (...) {
        volverAEmpresa(previous, std::current_exception());
    }
    // From here the screen is in the new company; a failed read leaves it with no rows.
    reconsultarPrincipal();
}

// Back to the previous company, and its context for the screen. Going back may fail as the
// change did (the same server away): the user is told of the failure once, in one box, and of
// a different failure on the way back in that same box.
[[noreturn]] void TfrmFormaMaestro::volverAEmpresa(int index, std::exception_ptr failure)
{
    asignarEmpresa(index);
    try {
        cmbEmpresaChange();
    } catch (...) {
        const QString first = ui::errorText(failure);
        const QString back = ui::errorText(std::current_exception());
        if (!back.isEmpty() && back != first) {
            const QString company = core::plainDigits(static_cast<qint64>(m_empresas[static_cast<size_t>(index)].code));
            const QString vuelta = framework::texts::alVolverAEmpresa(company, back);
            throw core::Error(first.isEmpty() ? vuelta : first + QStringLiteral("\n\n") + vuelta);
        }
    }
    std::rethrow_exception(failure);
}

void TfrmFormaMaestro::reconsultarPrincipal()
{
    if (!m_principal || !m_filtraEmpresa || !m_principal->isActive())
        return;
    m_principal->close();
    m_principal->open();
}

void TfrmFormaMaestro::cmbEmpresaChange()
{
    if (m_indiceEmpresa >= 0 && m_indiceEmpresa < static_cast<int>(m_empresas.size()))
        StbEmpresa->setText(m_empresas[static_cast<size_t>(m_indiceEmpresa)].text());
}

void TfrmFormaMaestro::dtsFrmDataChange(db::Field *field)
{
    if (field == nullptr)
        mostrarRegistro();
}

void TfrmFormaMaestro::mostrarRegistro()
{
    const db::DataSet *shown = dtsFrm.dataSet();
    if (!shown || !shown->isActive()) {
        StbRegistro->clear();
        LblAuditor->clear();
        return;
    }
    StbRegistro->setText(framework::texts::registroDe(shown->recNo(), shown->recordCount()));
    const db::Field *user = shown->findField(QStringLiteral("ACT_USUA"));
    const db::Field *moment = shown->findField(QStringLiteral("ACT_HORA"));
    if (user && moment && !shown->isEmpty() && !user->isNull())
        LblAuditor->setText(framework::texts::actualizadoPor(core::trimRight(user->asString()),
                                                             core::dateTimeToText(moment->asDateTime())));
    else
        LblAuditor->clear();
}

void TfrmFormaMaestro::CambiarTamano(int width, int height)
{
    resize(width, height);
}

void TfrmFormaMaestro::CambiarAltura(int height)
{
    resize(width(), height);
}

void TfrmFormaMaestro::LxAsignarRptPreview(const QList<QObject *> &holders)
{
    m_reportHolders.clear();
    for (QObject *holder : holders)
        m_reportHolders << QPointer<QObject>(holder);
}

void TfrmFormaMaestro::exportarReportePdf(const QString &, const ReportProgress &)
{
    throw core::Error(framework::texts::sinReporte(objectName()));
}

int TfrmFormaMaestro::exportarRevision(const QString &, const ReportProgress &)
{
    throw core::Error(framework::texts::sinRevision(objectName()));
}

void TfrmFormaMaestro::exportarFilas(const QString &, char, const ReportProgress &)
{
    throw core::Error(QStringLiteral("The screen %1 has no export of its rows").arg(objectName()));
}

TfrmFormaMaestro::ImportAnswer TfrmFormaMaestro::importarFilas(const QString &, const ImportOptions &,
                                                               const ReportProgress &)
{
    throw core::Error(QStringLiteral("The screen %1 has no import of rows").arg(objectName()));
}

QList<QObject *> TfrmFormaMaestro::reportHolders() const
{
    QList<QObject *> holders;
    for (const QPointer<QObject> &holder : m_reportHolders)
        if (holder)
            holders << holder.data();
    return holders;
}

void TfrmFormaMaestro::ajustarAreaEdicion()
{
    // The screen placed its editors at absolute positions: the area must reach the last one,
    // and the scroll box asks for the area's new height.
    constexpr int kMargenDerecho = 8;
    constexpr int kMargenInferior = 4;
    const QRect used = m_areaEdicion->childrenRect();
    m_areaEdicion->resize(qMax(m_areaEdicion->width(), used.x() + used.width() + kMargenDerecho),
                          qMax(m_areaEdicion->height(), used.y() + used.height() + kMargenInferior));
    ScBFrm->updateGeometry();
}

bool TfrmFormaMaestro::filaEnEdicion() const
{
    const db::DataSetState state = dtsFrm.state();
    return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

// A row in edit or insert that nobody changed holds no typed work: it goes without a
// question, as it does when the user moves to another row.
bool TfrmFormaMaestro::descartarFilaSinCambios()
{
    if (filaEnEdicion() && dtsFrm.dataSet() && !dtsFrm.dataSet()->isModified())
        descartarFila();
    return !filaEnEdicion();
}

QMessageBox::StandardButton TfrmFormaMaestro::preguntarGuardar(QMessageBox::StandardButtons buttons) const
{
    return ui::dialogs().question(kGuardarCambios, buttons, QMessageBox::Save, windowTitle(), kBotonesGuardar);
}

// Through the navigator, as the user's own press: its guard of the screen, the checks before
// the save, the server's apply; a refusal is shown and the row stays in edit or insert.
void TfrmFormaMaestro::guardarFila()
{
    ui::guarded([this] { QNvgdrFrm->btnClick(TQNavegador::nbPost); });
}

void TfrmFormaMaestro::descartarFila()
{
    ui::guarded([this] { QNvgdrFrm->btnClick(TQNavegador::nbCancel); });
}

bool TfrmFormaMaestro::FormCloseQuery()
{
    if (descartarFilaSinCambios())
        return true;
    switch (preguntarGuardar(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        guardarFila();
        break;
    case QMessageBox::Discard:
        descartarFila();
        break;
    default:
        return false;
    }
    return !filaEnEdicion();
}

void TfrmFormaMaestro::cerrarAlDescargar()
{
    descartarFilaSinCambios();
    while (filaEnEdicion()) {
        if (preguntarGuardar(QMessageBox::Save | QMessageBox::Discard) != QMessageBox::Save) {
            // What the user chose to drop goes with the form, also if the cancel failed.
            descartarFila();
            break;
        }
        guardarFila();
    }
    m_cerrandoAlDescargar = true;
    const auto reset = qScopeGuard([this] { m_cerrandoAlDescargar = false; });
    close();
}

void TfrmFormaMaestro::closeEvent(QCloseEvent *event)
{
    bool puedeCerrar = m_cerrandoAlDescargar;
    if (!puedeCerrar)
        ui::guarded([this, &puedeCerrar] { puedeCerrar = FormCloseQuery(); });
    event->setAccepted(puedeCerrar);
}
