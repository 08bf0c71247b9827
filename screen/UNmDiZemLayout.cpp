// The distribution screen's layout: the editing area's lines of labels, editors and lookup
// buttons as the form was drawn, the grid's columns and the editors' tab order. What the
// controls do is in UNmDiZem.cpp.
#include "screen/UNmDiZem.h"
#include "screen/Texts.h"
#include "store/DNmDiZem.h"
#include "suite/controls/TQNotas.h"
#include "suite/controls/TQPField.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Label.h"

#include <QGroupBox>
#include <QStyle>
#include <QToolButton>

namespace {

// Creates the widgets of the editing area at fixed pixel positions and ties them to the current
// row by field name. Each build method makes one band of the area through the small factories
// label, editor, derivedEditor and lookupButton, and leaves the widgets in the form's member
// pointers. Editors follow the form's data source dtsFrm, while the lookup and notes buttons are
// given QryNmDiZem itself. The lookup buttons also get their headings and field lists here, but no
// query. ordenarTabulacion reads the member pointers, so it must run after the build methods.
constexpr int kEditorHeight = 22;
// Equal to the editor height, so a button placed at an editor's top lines up with it.
constexpr int kButtonSize = 22;
// The system's inactive-border colour, which the internal code's editor wears.
const QColor kInactiveBorder(0xD4, 0xD0, 0xC8);

// Without a length, fromUtf16 reads up to a terminating zero, so both texts must end in one.
const QString kTituloNotas = QString::fromUtf16(screen::texts::kTituloNotas);
const QString kForma = QString::fromUtf16(screen::texts::kForma);

// The order here is the order of the columns handed to the grid. It is not the same set as the
// editors: RMT_DISE has a column but no editor, and DIS_FIJA has a check box but no column.
const QStringList kColumnasGrid = {
    QStringLiteral("TIP_TERC"),    QStringLiteral("COD_EMPL"),      QStringLiteral("DtfNmbEmple"),
    QStringLiteral("DtfApeEmpl"),  QStringLiteral("DtfCodInte"),    QStringLiteral("NRO_CONT"),
    QStringLiteral("ARB_SUCU"),    QStringLiteral("ARB_CSUC"),      QStringLiteral("DtfNmbSucur"),
    QStringLiteral("ARB_PROY"),    QStringLiteral("ARB_CPRO"),      QStringLiteral("DtfNmbProye"),
    QStringLiteral("ARB_AREA"),    QStringLiteral("ARB_CARE"),      QStringLiteral("DtfNmbAreas"),
    QStringLiteral("COD_CCOS"),    QStringLiteral("DtfNmbCodCcos"), QStringLiteral("DIS_PORC"),
    QStringLiteral("RMT_DISE"),    QStringLiteral("NRO_PRES"),      QStringLiteral("FEC_INIC"),
    QStringLiteral("FEC_FINA")};

// What each lookup button carries to the capture; its click handler fills the query.
struct LookupSettings {
    int tag;
    const char16_t *titulo;
    QStringList titulos;
    // In each use below, Variables and Destino have the same length and match by position:
    // ARB_CONT goes with ARB_SUCU, and ARB_CODI with ARB_CSUC. Keep both lists in step when
    // changing one. Titulos may be longer, as it also names columns that are only shown.
    QStringList variables;
    QStringList destino;
};

void configure(TQPField &button, const LookupSettings &settings)
{
    button.setTag(settings.tag);
    button.Titulo = QString::fromUtf16(settings.titulo);
    button.Titulos = settings.titulos;
    button.Variables = settings.variables;
    button.Destino = settings.destino;
}

} // namespace

ui::Label *TFrmNmDiZem::label(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *created = new ui::Label(parent, QString::fromLatin1(name), caption);
    created->move(left, top);
    // The size follows the caption at this moment; a label created empty needs a size of its own
    // from the caller.
    created->adjustSize();
    return created;
}

ui::DBEdit *TFrmNmDiZem::editor(QWidget *parent, const char *name, const char *field, int left, int top, int width)
{
    // The parent widget owns the editor, so the member pointers that keep the result must not
    // delete it.
    auto *created = new ui::DBEdit(parent, QString::fromLatin1(name));
    created->setDataSource(&dtsFrm);
    created->setDataField(QString::fromLatin1(field));
    created->setGeometry(left, top, width, kEditorHeight);
    return created;
}

ui::DBEdit *TFrmNmDiZem::derivedEditor(QWidget *parent, const char *name, const char *field, int left, int top,
                                       int width)
{
    ui::DBEdit *created = editor(parent, name, field, left, top, width);
    // Read-only rather than disabled: the text can still be focused, selected and copied, which is
    // why these editors also have a place in the tab order.
    created->setReadOnly(true);
    created->setColor(colorNombreDerivado());
    return created;
}

TQPField *TFrmNmDiZem::lookupButton(QWidget *parent, const char *name, int left, int top)
{
    auto *button = new TQPField(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, kButtonSize, kButtonSize);
    button->setToolTip(QStringLiteral("Lupa"));
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // The button needs the dataset itself and not the data source, because the capture writes the
    // chosen values into the row being edited.
    button->setDataSet(&m_data.QryNmDiZem);
    // The server is asked for once, while the button is being built.
    button->setRemoteServer(DCOMCnction.server());
    button->DataBaseName = QStringLiteral("DBQuelvo");
    return button;
}

void TFrmNmDiZem::buildTypeLine(QWidget *area)
{
    DBRGTIP_TERC = new ui::DBRadioGroup(area, QStringLiteral("DBRGTIP_TERC"));
    DBRGTIP_TERC->setCaption(QStringLiteral("  Tipo  "));
    DBRGTIP_TERC->setColumns(2);
    DBRGTIP_TERC->setItems({QStringLiteral("&Empleado"), QStringLiteral("&Tercero")});
    // Values match the captions by position, so "Empleado" stores E and "Tercero" stores T. The
    // same order serves CambiarTipo, where 0 is employees and 1 third parties; reordering one list
    // alone would store the wrong type.
    DBRGTIP_TERC->setValues({QStringLiteral("E"), QStringLiteral("T")});
    DBRGTIP_TERC->setDataSource(&dtsFrm);
    DBRGTIP_TERC->setDataField(QStringLiteral("TIP_TERC"));
    DBRGTIP_TERC->setGeometry(73, 6, 162, 39);

    DBChkDisFija = new ui::DBCheckBox(area, QStringLiteral("DBChkDisFija"));
    DBChkDisFija->setText(QStringLiteral(u"Distribución Fija"));
    // The field holds the letters S and N, not a boolean.
    DBChkDisFija->setValueChecked(QStringLiteral("S"));
    DBChkDisFija->setValueUnchecked(QStringLiteral("N"));
    DBChkDisFija->setDataSource(&dtsFrm);
    DBChkDisFija->setDataField(QStringLiteral("DIS_FIJA"));
    DBChkDisFija->setGeometry(252, 19, 100, 17);

    // The process period is shown by no code: the group stays hidden.
    GBFechasProceso = new QGroupBox(area);
    GBFechasProceso->setObjectName(QStringLiteral("GBFechasProceso"));
    GBFechasProceso->setGeometry(370, 5, 255, 52);
    // These positions count from the group's corner, not the area's: the editor at 16, 24 stands
    // at 386, 29 in the area. Hiding the group hides its labels and editors with it.
    Label1 = label(GBFechasProceso, "Label1", QStringLiteral("Fecha inicial proceso"), 16, 8);
    DBEdit1 = derivedEditor(GBFechasProceso, "DBEdit1", "FEC_INIC", 16, 24, 112);
    Label7 = label(GBFechasProceso, "Label7", QStringLiteral("Fecha final proceso"), 129, 8);
    DBEdit2 = derivedEditor(GBFechasProceso, "DBEdit2", "FEC_FINA", 129, 24, 112);
    GBFechasProceso->hide();
}

void TFrmNmDiZem::buildPersonLine(QWidget *area)
{
    LblNRO_CONT = label(area, "LblNRO_CONT", QStringLiteral("Contrato"), 17, 58);
    DBEdtNRO_CONT = editor(area, "DBEdtNRO_CONT", "NRO_CONT", 17, 74, 89);

    QNotas1 = new TQNotas(area);
    QNotas1->setObjectName(QStringLiteral("QNotas1"));
    // The contract editor ends at 17 + 89 = 106, so the button starts one pixel to its right.
    QNotas1->setGeometry(107, 74, kButtonSize, kButtonSize);
    QNotas1->setToolTip(QStringLiteral("Notas Quelvo"));
    // Flat as the lookup buttons, and like them drawn with its picture.
    QNotas1->setAutoRaise(true);
    QNotas1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QNotas1->setDataSet(&m_data.QryNmDiZem);
    QNotas1->setRemoteServer(DCOMCnction.server());
    QNotas1->TituloForma = kTituloNotas;
    QNotas1->Forma = kForma;
    // The notes go by the identification, although the button stands beside the contract.
    QNotas1->Campo = QStringLiteral("COD_EMPL");

    const QString identificacion = QStringLiteral(u"Identificación");
    LblCOD_EMPL = label(area, "LblCOD_EMPL", identificacion, 136, 58);
    LblCOD_TERC = label(area, "LblCOD_TERC", identificacion, 136, 58);
    // The area starts in the employee layout: the label and the button for third parties share the
    // place of their employee twins and stay hidden until the type switches. The identification
    // editor below has no twin, as COD_EMPL holds the identification for both types.
    LblCOD_TERC->hide();
    DBEdtCOD_EMPL = editor(area, "DBEdtCOD_EMPL", "COD_EMPL", 137, 74, 96);
    Label2 = label(area, "Label2", QStringLiteral("Nombres Empleado"), 240, 58);
    DBEdtDtfNmbEmple = derivedEditor(area, "DBEdtDtfNmbEmple", "DtfNmbEmple", 240, 74, 154);
    Label3 = label(area, "Label3", QStringLiteral("Apellidos Empleado"), 392, 58);
    DBEdtDtfApeEmpl = derivedEditor(area, "DBEdtDtfApeEmpl", "DtfApeEmpl", 393, 74, 177);
    Label4 = label(area, "Label4", QStringLiteral(u"Código"), 568, 58);
    DBEdtDtfCodInte = editor(area, "DBEdtDtfCodInte", "DtfCodInte", 568, 74, 90);
    DBEdtDtfCodInte->setColor(kInactiveBorder);

    // One place for both: the type switch shows one of them.
    QPFldCOD_EMPL = lookupButton(area, "QPFldCOD_EMPL", 659, 74);
    // Five columns are listed but only two are taken over: choosing an employee fills the
    // identification and the contract together.
    configure(*QPFldCOD_EMPL, {1, u" Lista de Empleados",
                               {QStringLiteral(u"Identificación"), QStringLiteral("Nombres"),
                                QStringLiteral("Apellidos"), QStringLiteral("Nro. Contrato"),
                                QStringLiteral(u"Código Interno")},
                               {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")},
                               {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")}});
    QPFldCOD_TERC = lookupButton(area, "QPFldCOD_TERC", 659, 74);
    // Only the identification is taken over, so choosing a third party does not write a contract.
    // Its column cod_terc goes into COD_EMPL, the field both types share.
    configure(*QPFldCOD_TERC, {1, u" Lista de Terceros",
                               {QStringLiteral(u"Identificación"), QStringLiteral("Nombres"),
                                QStringLiteral("Apellidos")},
                               {QStringLiteral("cod_terc")},
                               {QStringLiteral("COD_EMPL")}});
    QPFldCOD_TERC->hide();
}

void TFrmNmDiZem::buildTreeLines(QWidget *area)
{
    const QString consecutivo = QStringLiteral("Consecutivo");
    // The branch, project and area lists show the same three columns and return the same two
    // values, so the three buttons share these lists and differ only in their title and in the
    // fields they fill.
    const QStringList titulosArbol = {consecutivo, QStringLiteral(u"Código"), QStringLiteral("Nombre")};
    const QStringList variablesArbol = {QStringLiteral("ARB_CONT"), QStringLiteral("ARB_CODI")};

    Label6 = label(area, "Label6", consecutivo, 17, 111);
    DBEdtARB_SUCU = editor(area, "DBEdtARB_SUCU", "ARB_SUCU", 17, 126, 64);
    Label5 = label(area, "Label5", QStringLiteral("Sucursal"), 89, 111);
    DBEdtARB_CSUC = editor(area, "DBEdtARB_CSUC", "ARB_CSUC", 89, 126, 94);
    Label17 = label(area, "Label17", QStringLiteral("Nombre Sucursal"), 201, 111);
    DBEdtDtfNmbSucur = derivedEditor(area, "DBEdtDtfNmbSucur", "DtfNmbSucur", 201, 126, 244);
    QPFldARB_CSUC = lookupButton(area, "QPFldARB_CSUC", 446, 126);
    // The consecutive and the code are written together, since the exit checks accept a code only
    // along with its consecutive.
    configure(*QPFldARB_CSUC, {0, u" Lista de Sucursales", titulosArbol, variablesArbol,
                               {QStringLiteral("ARB_SUCU"), QStringLiteral("ARB_CSUC")}});
    Label13 = label(area, "Label13", QStringLiteral(u"Proporción"), 481, 111);
    DBEdtDIS_PORC = editor(area, "DBEdtDIS_PORC", "DIS_PORC", 481, 126, 64);
    // Under the share, within the width the other lines take, so the area needs no scrolling
    // at the form's start size.
    LblRestante = label(area, "LblRestante", QString(), 491, 146);
    // Created empty, the label gets a fixed size that leaves room for the text set later. Its
    // right edge, 491 + 190 = 681, is also where the person line's lookup button ends (659 + 22).
    LblRestante->resize(190, 32);
    LblRestante->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    spbRepartir = new QToolButton(area);
    spbRepartir->setObjectName(QStringLiteral("spbRepartir"));
    spbRepartir->setText(QStringLiteral("Repartir..."));
    spbRepartir->setToolTip(QStringLiteral("Repartir un valor entre las filas del contrato"));
    // The project line ends with its lookup button at 446 + 22 = 468, so this column from 491 on
    // is free beside it. The remainder label above ends at 146 + 32 = 178, two pixels higher.
    spbRepartir->setGeometry(491, 180, 64, 18);

    Label9 = label(area, "Label9", consecutivo, 17, 155);
    DBEdtARB_PROY = editor(area, "DBEdtARB_PROY", "ARB_PROY", 17, 170, 64);
    Label10 = label(area, "Label10", QStringLiteral("Proyecto"), 89, 155);
    DBEdtARB_CPRO = editor(area, "DBEdtARB_CPRO", "ARB_CPRO", 89, 170, 94);
    Label15 = label(area, "Label15", QStringLiteral("Nombre Proyecto"), 201, 155);
    DBEdtDtfNmbProye = derivedEditor(area, "DBEdtDtfNmbProye", "DtfNmbProye", 201, 170, 244);
    QPFldARB_CPRO = lookupButton(area, "QPFldARB_CPRO", 446, 170);
    // As for the branch, ARB_CONT goes to the consecutive, here ARB_PROY, and ARB_CODI to the
    // code, here ARB_CPRO.
    configure(*QPFldARB_CPRO, {0, u" Lista de Proyectos", titulosArbol, variablesArbol,
                               {QStringLiteral("ARB_PROY"), QStringLiteral("ARB_CPRO")}});

    Label11 = label(area, "Label11", consecutivo, 17, 197);
    DBEdtARB_AREA = editor(area, "DBEdtARB_AREA", "ARB_AREA", 17, 212, 64);
    Label12 = label(area, "Label12", QStringLiteral("Area"), 89, 197);
    DBEdtARB_CARE = editor(area, "DBEdtARB_CARE", "ARB_CARE", 89, 212, 94);
    Label18 = label(area, "Label18", QStringLiteral("Nombre Area"), 201, 197);
    DBEdtDtfNmbAreas = derivedEditor(area, "DBEdtDtfNmbAreas", "DtfNmbAreas", 201, 212, 244);
    QPFldARB_CARE = lookupButton(area, "QPFldARB_CARE", 446, 212);
    // The pair is ARB_AREA for the consecutive and ARB_CARE for the code; swapping them would put
    // each value in the other's field.
    configure(*QPFldARB_CARE, {0, u" Lista de Areas", titulosArbol, variablesArbol,
                               {QStringLiteral("ARB_AREA"), QStringLiteral("ARB_CARE")}});
}

void TFrmNmDiZem::buildCostCentreAndBudget(QWidget *area)
{
    // The cost-centre controls are built visible. Whether they stay so is decided later by
    // ActivarCentrodeCosto, which also empties COD_CCOS where it hides them.
    Lblcod_ccos = label(area, "Lblcod_ccos", QStringLiteral("Centro de Costo"), 17, 240);
    DBEdtCOD_CCOS = editor(area, "DBEdtCOD_CCOS", "COD_CCOS", 17, 256, 64);
    // With no consecutive on this line, the name starts where the codes of the tree lines do. It
    // ends at 89 + 356 = 445 like their names (201 + 244), which keeps the lookup buttons in one
    // column at 446.
    DBEdtDtfNmbCodCcos = derivedEditor(area, "DBEdtDtfNmbCodCcos", "DtfNmbCodCcos", 89, 256, 356);
    QPFldCOD_CCOS = lookupButton(area, "QPFldCOD_CCOS", 446, 256);
    // A cost centre is a single code, so one value comes back instead of the tree lines' pair.
    configure(*QPFldCOD_CCOS, {0, u" Lista de Centros de Costo",
                               {QStringLiteral(u"Código"), QStringLiteral("Nombre")},
                               {QStringLiteral("cod_ccos")},
                               {QStringLiteral("COD_CCOS")}});

    Label8 = label(area, "Label8", QStringLiteral(u"Número Presupuesto"), 17, 283);
    DBEdit3 = editor(area, "DBEdit3", "NRO_PRES", 17, 298, 121);
}

void TFrmNmDiZem::buildGrid()
{
    // The grid belongs to the base form and must exist by now; only its columns are set here.
    DBGFrm->setColumns(kColumnasGrid);
}

void TFrmNmDiZem::ordenarTabulacion()
{
    // The period group takes its place in the order with its two editors.
    const QList<QWidget *> order = {DBRGTIP_TERC,     DBChkDisFija,      DBEdit1,          DBEdit2,
                                    DBEdtNRO_CONT,    DBEdtCOD_EMPL,     DBEdtDtfNmbEmple, DBEdtDtfApeEmpl,
                                    DBEdtDtfCodInte,  DBEdtARB_SUCU,     DBEdtARB_CSUC,    DBEdtDtfNmbSucur,
                                    DBEdtDIS_PORC,    DBEdtARB_PROY,     DBEdtARB_CPRO,    DBEdtDtfNmbProye,
                                    DBEdtARB_AREA,    DBEdtARB_CARE,     DBEdtDtfNmbAreas, DBEdtCOD_CCOS,
                                    DBEdtDtfNmbCodCcos, DBEdit3};
    // Each call links one neighbour to the next, so the 22 widgets take 21 calls and must all have
    // been created. A new editor has to be added to the list at its place, or it keeps the
    // position Qt gave it on creation. Hidden widgets, such as the two period editors, are passed
    // over by the Tab key. The lookup buttons, the notes button and spbRepartir are not part of
    // this chain.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}
