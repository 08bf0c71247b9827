#include "capture/DLLUFORM.h"
#include "capture/Texts.h"
#include "suite/controls/TQNavegador.h"
#include "suite/controls/TQPField.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "suite/controls/TQuelvoDBgrid.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Label.h"

#include <QDate>
#include <QEvent>
#include <QScopeGuard>

#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

TCaptura *Captura = nullptr;

namespace {

// The run in progress: its lookup button and that button's titles; one run at a time, as the
// modal dialog guarantees.
TQPField *g_componente = nullptr;
const QStringList *g_titulos = nullptr;
// What the incremental search goes back to when a key makes its text unconvertible.
QString g_textoBuscado;

constexpr int kTagCaptura = 1000; // raised on a destination field while the capture writes it

// A message box as the toolkit's plain message shows it: the text and an OK button.
void mensaje(const QString &text)
{
    ui::dialogs().information(text);
}

void mensajeError(const QString &text)
{
    ui::MessageBox box;
    box.kind = ui::BoxKind::Error;
    box.text = text;
    box.buttons = QMessageBox::Ok;
    ui::dialogs().showBox(box);
}

QString normalizada(const QString &line) { return line.toUpper().trimmed(); }

bool tieneWhere(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.toUpper().contains(QLatin1String("WHERE")))
            return true;
    return false;
}

// The column whose name, upper-cased and trimmed, is the name; nullptr when none is.
db::Field *columnaLlamada(const db::DataSet &dataSet, const QString &name)
{
    for (db::Field &field : dataSet.fields())
        if (normalizada(field.fieldName()) == name)
            return &field;
    return nullptr;
}

// The typed text in the type of the key column's value; raises core::ConversionError.
QVariant comoValorDe(const db::Field &key, const QString &text)
{
    switch (key.dataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
        return core::textToInteger(text);
    case db::FieldType::Float:
        return core::textToFloat(text);
    case db::FieldType::DateTime:
        return core::textToDateTime(text);
    default:
        return text;
    }
}

constexpr int kEditHeight = 21;
constexpr int kPanelButtonLeft = 26;
constexpr int kPanelButtonWidth = 92;
constexpr int kPanelButtonHeight = 29;
const char *const kModalResult = "modalResult";

// The places were drawn for this font; where it is missing the metric-compatible sans serif
// keeps the text inside them.
QFont dialogFont()
{
    const QString drawn = QStringLiteral("MS Sans Serif");
    QFont font(QFontDatabase::families().contains(drawn) ? drawn : QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    return font;
}

QFrame *loweredPanel(QWidget *parent, const char *name, const QRect &place)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(place);
    return panel;
}

} // namespace

TCaptura::TCaptura(QObject *owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CdsTmp(QStringLiteral("CdsTmp")),
      Datos1(&CdsTmp),
      FVariables(std::make_unique<QStringList>()),
      FDestino(std::make_unique<QStringList>()),
      FValores(std::make_unique<QStringList>()),
      m_ownerToken(owner, this)
{
    setObjectName(QStringLiteral("Captura"));
    setWindowTitle(QStringLiteral(";"));
    setFont(dialogFont());
    setModal(true);
    // A dialog border: the client area keeps its size.
    setFixedSize(721, 409);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place = frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }

    CdsTmp.setProviderName(QStringLiteral("DtsPTemporal"));
    CdsTmp.setCompany(0);
    CdsTmp.setSAuditFields(false);

    buildSearchLine();
    buildRows();
    buildButtonPanel();
    buildBrandingPanel();
    bindHandlers();
}

TCaptura::~TCaptura()
{
    if (Captura == this) {
        Captura = nullptr;
        g_componente = nullptr;
        g_titulos = nullptr;
        g_textoBuscado.clear();
    }
    FValores.reset();
    FDestino.reset();
    FVariables.reset();
}

int TCaptura::modalResult(const QPushButton &button)
{
    const QVariant result = button.property(kModalResult);
    return result.isValid() ? result.toInt() : -1;
}

ui::Label *TCaptura::label(const char *name, const QString &caption, int left, int top)
{
    auto *created = new ui::Label(this, QString::fromLatin1(name), caption);
    created->move(left, top);
    created->adjustSize();
    return created;
}

void TCaptura::buildSearchLine()
{
    Label3 = label("Label3", QStringLiteral("Campo"), 13, 7);
    CmbCampos = new TQsCmbCodigo(this);
    CmbCampos->setObjectName(QStringLiteral("CmbCampos"));
    CmbCampos->setGeometry(13, 23, 190, kEditHeight);
    CmbCampos->setMaxVisibleItems(15);

    Label4 = label("Label4", QStringLiteral("Busqueda Incremental"), 203, 7);
    edtBusqueda = new QLineEdit(this);
    edtBusqueda->setObjectName(QStringLiteral("edtBusqueda"));
    edtBusqueda->setGeometry(203, 23, 356, kEditHeight);

    Label5 = label("Label5", QStringLiteral("Busqueda por Valor"), 560, 7);
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setGeometry(560, 23, 121, kEditHeight);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(681, 19, 28, 28);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

void TCaptura::buildRows()
{
    DBGrid1 = new TQuelvoDBgrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(13, 50, 546, 327);
    DBGrid1->setDataSource(&Datos1);
    DBGrid1->setColorFilaA(Qt::white);
    DBGrid1->setColorFilaB(palette().color(QPalette::ToolTipBase));
    DBGrid1->setColorFoco(palette().color(QPalette::Highlight));
    // Titles, the row indicator, resizable columns, lines between cells, Tab within the grid.
    DBGrid1->horizontalHeader()->setVisible(true);
    DBGrid1->verticalHeader()->setVisible(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->setShowGrid(true);
    DBGrid1->setTabKeyNavigation(true);

    QNavegador1 = new TQNavegador(this);
    QNavegador1->setObjectName(QStringLiteral("QNavegador1"));
    QNavegador1->setGeometry(291, 378, 268, 28);
    QNavegador1->setDataSource(&Datos1);
    TQNavegador::Buttons moves{};
    for (TQNavegador::Button b : {TQNavegador::nbFirst, TQNavegador::nbPrior, TQNavegador::nbNext, TQNavegador::nbLast})
        moves[b] = true;
    QNavegador1->setVisibleButtons(moves);
    QNavegador1->setFlat(true);
}

QPushButton *TCaptura::panelButton(const char *name, const QString &caption, int top)
{
    auto *button = new QPushButton(caption, Panel2);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(kPanelButtonLeft, top, kPanelButtonWidth, kPanelButtonHeight);
    return button;
}

// The button's own click handler, connected before this, runs first; then the dialog closes.
void TCaptura::closeWith(QPushButton *button, DialogCode result)
{
    button->setProperty(kModalResult, int(result));
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
}

void TCaptura::buildButtonPanel()
{
    Panel2 = loweredPanel(this, "Panel2", QRect(565, 50, 145, 148));

    BitBtnAceptar = panelButton("BitBtnAceptar", QStringLiteral("Aceptar"), 13);
    BitBtnAceptar->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtnAceptar->setDefault(true);
    // The accept step runs before the close, and the dialog closes also after its messages.
    connect(BitBtnAceptar, &QPushButton::clicked, this, [this] { ui::guarded([this] { BitBtnAceptarClick(); }); });
    closeWith(BitBtnAceptar, Accepted);

    // Escape reaches reject(), the same close as this button's.
    BitBtn2 = panelButton("BitBtn2", QStringLiteral("Cancelar"), 44);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    closeWith(BitBtn2, Rejected);

    QSDBQbe1 = new TQSDBQbe(Panel2);
    QSDBQbe1->setObjectName(QStringLiteral("QSDBQbe1"));
    QSDBQbe1->setGeometry(kPanelButtonLeft, 76, kPanelButtonWidth, kPanelButtonHeight);
    QSDBQbe1->setText(QStringLiteral("Query     "));
    QSDBQbe1->setToolTip(QStringLiteral("Query By Example"));
    QSDBQbe1->setFlat(true);
    QSDBQbe1->setPermiteFiltro(false);
    QSDBQbe1->setRefrescar(true);
    QSDBQbe1->setSQLUpperCase(true);

    BitBtn3 = panelButton("BitBtn3", QStringLiteral("Ayuda"), 107);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
}

void TCaptura::buildBrandingPanel()
{
    sistemas = loweredPanel(this, "sistemas", QRect(565, 199, 145, 117));

    ImgQuelvo = new QLabel(sistemas);
    ImgQuelvo->setObjectName(QStringLiteral("ImgQuelvo"));
    ImgQuelvo->setGeometry(8, 6, 129, 80);
    ImgQuelvo->setScaledContents(true);
    ImgQuelvo->setToolTip(QStringLiteral("Acerca de Quelvo"));
    ImgQuelvo->setText(QStringLiteral("Quelvo"));
    ImgQuelvo->setAlignment(Qt::AlignCenter);

    LblVersion = new ui::Label(sistemas, QStringLiteral("LblVersion"));
    LblVersion->setGeometry(2, 92, 141, 16);
    LblVersion->setAlignment(Qt::AlignCenter);
    QPalette navy = LblVersion->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    LblVersion->setPalette(navy);
}

void TCaptura::bindHandlers()
{
    CdsTmp.afterOpen = [this](db::DataSet &dataSet) { CdsTmpAfterOpen(dataSet); };
    Datos1.onDataChange = [this](db::Field *field) { Datos1DataChange(field); };
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ui::guarded([this] { DBGrid1DblClick(); }); });
    CmbCampos->onClick = [this] { CmbCamposClick(); };
    connect(edtBusqueda, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { edtBusquedaChange(); }); });
    edtBusqueda->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { SpeedButton1Click(); }); });
}

void TCaptura::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

bool TCaptura::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtBusqueda && event->type() == QEvent::KeyPress)
        edtBusquedaKeyPress();
    return QDialog::eventFilter(watched, event);
}

void EjecutarCaptura(TQPField &componente)
{
    if (!Captura)
        throw core::Error(QString::fromUtf16(capture::texts::kSinDialogo));
    TCaptura &dialog = *Captura;
    // What the run borrows from the button and its screen it hands back when it ends, however
    // it ends: the screen goes before the dialog at the unload.
    const auto handBack = qScopeGuard([&dialog] {
        dialog.CdsTmp.setRemoteServer(nullptr);
        dialog.FDataSet = nullptr;
        g_componente = nullptr;
        g_titulos = nullptr;
    });

    dialog.FBoAbrir = componente.tag() == 0;
    g_componente = &componente;
    dialog.FVariables->clear();
    dialog.FValores->clear();
    dialog.FDestino->clear();
    dialog.FVariables->append(componente.Variables);
    dialog.FDestino->append(componente.Destino);
    dialog.FDataSet = componente.dataSet();
    dialog.setWindowTitle(componente.Titulo);

    dialog.CdsTmp.setRemoteServer(componente.remoteServer());
    dialog.CdsTmp.setCommandText(QString());
    dialog.CdsTmp.setSql(componente.SQL);
    dialog.QSDBQbe1->SetDataset(&dialog.CdsTmp);
    g_titulos = &componente.Titulos;

    const bool conWhere = tieneWhere(componente.SQL);
    dialog.QSDBQbe1->setTag(conWhere ? 1 : 0);
    // A process without a short date format gets the usual one, for every screen it runs.
    if (core::shortDateFormat().trimmed().isEmpty())
        core::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    dialog.QSDBQbe1->setFormatoFecha(core::shortDateFormat());
    dialog.QSDBQbe1->setTodosSinCondicion(true);
    dialog.QSDBQbe1->Inicializar(false);
    // The columns without the rows: the titles and the search line need them first.
    dialog.QSDBQbe1->Qquery(conWhere ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));

    dialog.DBGrid1->setEnabled(true);
    ui::dialogs().execModal(dialog);

    if (!dialog.FValores->isEmpty())
        componente.Valores = *dialog.FValores;
    dialog.CdsTmp.close();
}

void TCaptura::CdsTmpAfterOpen(db::DataSet &dataSet)
{
    if (g_titulos && !g_titulos->isEmpty()) {
        if (g_titulos->size() != dataSet.fields().count()) {
            mensaje(QString::fromUtf16(capture::texts::kErrorTitulos));
        } else {
            qsizetype i = 0;
            for (db::Field &field : dataSet.fields())
                field.setDisplayLabel(g_titulos->at(i++));
        }
    }
    // A pixel wider and back: the grid lays its columns out again for the new labels.
    DBGrid1->resize(DBGrid1->width() + 1, DBGrid1->height());
    DBGrid1->resize(DBGrid1->width() - 1, DBGrid1->height());
}

void TCaptura::FormShow()
{
    startAsFirstOpened();
    QSDBQbe1->setFlat(false);
    const QDate today = QDate::currentDate();
    LblVersion->setText(QString::fromUtf16(capture::texts::kVersion)
                            .arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("yyyy"))));
    if (FBoAbrir)
        QSDBQbe1->Qquery(QString());
    else
        QSDBQbe1->click();

    CmbCampos->clearAll();
    const bool conTitulos = g_titulos && !g_titulos->isEmpty();
    qsizetype i = 0;
    for (const db::Field &field : CdsTmp.fields()) {
        const QString title = conTitulos && i < g_titulos->size() ? g_titulos->at(i) : field.fieldName();
        CmbCampos->addItem(title, field.fieldName());
        ++i;
    }
    CmbCampos->setItemIndex(CmbCampos->count() > 0 ? 0 : -1);
    edtBusqueda->clear();
    edtValor->clear();
}

// The one dialog serves every lookup and keeps its focus widget from the last run: a button
// pressed to end it, or Aceptar moved off when the empty opening disabled it, would take the
// focus and, being pressed with Enter, the default. Each run starts where the first one did.
void TCaptura::startAsFirstOpened()
{
    BitBtnAceptar->setDefault(true);
    CmbCampos->setFocus(Qt::OtherFocusReason);
}

void TCaptura::BitBtnAceptarClick()
{
    for (qsizetype i = 0; i < FVariables->size(); ++i) {
        const QString variable = normalizada(FVariables->at(i));
        if (variable.isEmpty()) {
            mensaje(QString::fromUtf16(capture::texts::kVariableVacia).arg(i + 1));
            return;
        }
        (*FVariables)[i] = variable;
        const db::Field *column = columnaLlamada(CdsTmp, variable);
        if (FDataSet && !column) {
            mensaje(QString::fromUtf16(capture::texts::kVariableNoExiste).arg(variable));
            return;
        }
        // Without a destination the column is only looked up by name, as the dataset does.
        const QString value = column ? column->asString() : CdsTmp.fieldByName(variable).asString();
        FValores->append(value);
        if (!FDataSet)
            continue;

        const QString destino = i < FDestino->size() ? normalizada(FDestino->at(i)) : QString();
        if (destino.isEmpty()) {
            mensaje(QString::fromUtf16(capture::texts::kDestinoVacio).arg(i + 1));
            return;
        }
        (*FDestino)[i] = destino;
        const db::DataSetState state = FDataSet->state();
        if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
            continue;
        if (g_componente)
            writeDestination(*g_componente, i, value);
    }
}

void TCaptura::writeDestination(TQPField &component, qsizetype line, const QString &value)
{
    if (component.LookUpField.isEmpty()) {
        component.LookUpValue.clear();
    } else if (const db::Field *lookUp = CdsTmp.findField(component.LookUpField.trimmed())) {
        component.LookUpValue = lookUp->asString();
    } else {
        mensajeError(QString::fromUtf16(capture::texts::kLookUpFieldNoExiste)
                         .arg(component.objectName(), component.LookUpField));
    }

    db::Field &destination = FDataSet->fieldByName(FDestino->at(line));
    const int tag = destination.tag();
    // The field's handlers see the raised Tag: the value comes from a capture.
    destination.setTag(tag + kTagCaptura);
    const auto restore = qScopeGuard([&destination, tag] { destination.setTag(tag); });
    destination.setAsString(value);
}

void TCaptura::Datos1DataChange(db::Field *)
{
    BitBtnAceptar->setEnabled(CdsTmp.isActive() && !CdsTmp.isEmpty());
}

void TCaptura::DBGrid1DblClick()
{
    if (!CdsTmp.isActive() || CdsTmp.isEmpty())
        return;
    BitBtnAceptarClick();
    done(Accepted);
}

void TCaptura::CmbCamposClick()
{
    edtBusqueda->clear();
    edtValor->clear();
}

void TCaptura::edtBusquedaKeyPress()
{
    g_textoBuscado = edtBusqueda->text();
}

void TCaptura::edtBusquedaChange()
{
    const QString text = edtBusqueda->text();
    if (text.isEmpty() || !CdsTmp.isActive())
        return;
    const QString keyName = CmbCampos->codigo();
    const db::Field &key = CdsTmp.fieldByName(keyName);
    QVariant value;
    try {
        value = comoValorDe(key, text);
    } catch (const core::ConversionError &) {
        // A key that makes the text unreadable for the column is taken back, silently.
        edtBusqueda->setText(g_textoBuscado);
        edtValor->clear();
        return;
    }
    CdsTmp.locate(keyName, {value}, db::LocateOption::CaseInsensitive | db::LocateOption::PartialKey);
}

void TCaptura::SpeedButton1Click()
{
    g_textoBuscado = edtBusqueda->text();
    edtBusqueda->setText(edtValor->text());
}
