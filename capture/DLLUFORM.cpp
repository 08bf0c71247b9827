#include "capture/DLLUFORM.h"
#include "suite/controls/TQNavegador.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "suite/controls/TQuelvoDBgrid.h"
#include "platform/ui/Label.h"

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

// A QDialog cannot have a plain QObject as Qt parent, so the owner holds this token instead:
// releasing the token releases the dialog, and a dialog deleted first takes its token along.
class TCaptura::Ownership final : public QObject {
public:
    Ownership(QObject *owner, TCaptura *dialog) : QObject(owner), m_dialog(dialog) {}
    ~Ownership() override
    {
        if (TCaptura *dialog = m_dialog) {
            dialog->m_ownership = nullptr;
            delete dialog;
        }
    }
    void forget() { m_dialog = nullptr; }

private:
    TCaptura *m_dialog;
};

TCaptura::TCaptura(QObject *owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CdsTmp(QStringLiteral("CdsTmp")),
      Datos1(&CdsTmp),
      FVariables(std::make_unique<QStringList>()),
      FDestino(std::make_unique<QStringList>()),
      FValores(std::make_unique<QStringList>()),
      m_owner(owner)
{
    if (owner)
        m_ownership = new Ownership(owner, this);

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
}

TCaptura::~TCaptura()
{
    if (Captura == this)
        Captura = nullptr;
    FValores.reset();
    FDestino.reset();
    FVariables.reset();
    if (m_ownership) {
        m_ownership->forget();
        delete m_ownership;
    }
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
