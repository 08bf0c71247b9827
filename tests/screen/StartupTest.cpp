// The load opens the screen: the form found by its window handle, the objects in creation
// order, the form's layout and grid, the start-up's hand-over, the rows of the login company.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/controls/TQNotas.h"
#include "suite/controls/TQPField.h"
#include "suite/framework/Ugnlibre.h"
#include "suite/framework/Ugnnorma.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Label.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>

using namespace screentest;

namespace {

// Loads the payroll distribution screen and compares its live objects with literal expectations
// and with the rows in the database. The ScreenStartup tests load the screen themselves for a
// given user and company, stop if the handle is 0, and then read the form, the two data modules
// and their data sets through the global pointers. ScreenLayout works differently: its suite keeps
// one loaded screen in a static pointer, and a single test body runs once per row of the kLayout
// table. Because that screen is shared, the layout test must not change it.
class ScreenStartup : public ScreenTest {};

TEST_F(ScreenStartup, LoadReturnsTheWindowOfTheForm)
{
    const QpxWindowHandle handle = load(QStringLiteral("DEMO"), QStringLiteral("5"));

    // A zero handle means there is no form to look at, so the assertion ends the test here before
    // FrmNmDiZem is used. The recorded dialog texts are printed with it because they are the best
    // clue to why the load failed.
    ASSERT_NE(handle, 0u) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    // QWidget::find maps a native window id back to the widget in this process and gives null for
    // an unknown id, so this shows that the number handed to the host really identifies the form.
    QWidget *window = QWidget::find(static_cast<WId>(handle));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, FrmNmDiZem);
    EXPECT_EQ(window->objectName(), QStringLiteral("FrmNmDiZem"));
    EXPECT_FALSE(window->isVisible()) << "the host shows the form, not the load";
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral(u"GESTION ADMON. REC. HUMANOS - Nómina - Distribución Interfaz Contable Quelvo - Zemar"));
    EXPECT_EQ(window->size(), QSize(726, 510));
}

TEST_F(ScreenStartup, ObjectsAreCreatedInOrderUnderTheApplication)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);

    // The data module, the generic data module, then the holders through which the owner
    // releases the form and the capture dialog (a widget takes no plain object as parent).
    const QObjectList owned = ui::application().owner()->children();
    // The exact count guards the indexing below and also catches an extra object left under the
    // owner. The four are two modules and two holders.
    ASSERT_EQ(owned.size(), 4);
    // QObject::children() keeps the order in which children were added, so position 0 against
    // position 1 tells which module was created first.
    EXPECT_EQ(owned[0], DtmNmDiZem);
    EXPECT_EQ(owned[1], DtmGnLibre);
    // The form is a widget and is absent from the owner's children, so its link to the owner is
    // read from the form itself.
    EXPECT_EQ(form().owner(), ui::application().owner());
}

TEST_F(ScreenStartup, StartUpHandsTheUserAndCompanyToTheModules)
{
    // A different user and company from the DEMO and 5 of most tests, so a value fixed in the
    // start-up instead of passed through would show up here.
    ASSERT_NE(load(QStringLiteral("NOMINA"), QStringLiteral("20")), 0u);

    EXPECT_EQ(gStNombProg, QStringLiteral("QNmDiZem"));
    EXPECT_EQ(form().getNomProg(), QStringLiteral("QNmDiZem"));
    EXPECT_EQ(gByParametro, 3);
    EXPECT_EQ(form().getCodiUsua(), QStringLiteral("NOMINA"));
    EXPECT_EQ(form().QNotas1->Usuario, QStringLiteral("NOMINA"));
    EXPECT_EQ(DtmNmDiZem->gStCodUsua, QStringLiteral("NOMINA"));
    // The company goes in as the text "20" and must arrive as the number 20.
    EXPECT_EQ(DtmGnLibre->gSmCodEmpr, 20);
    EXPECT_EQ(form().reportHolders(), QList<QObject *>{DtmNmDiZem});
    EXPECT_EQ(form().dtsFrm.dataSet(), &DtmNmDiZem->QryNmDiZem);
    EXPECT_EQ(form().DBQbe1->dataset(), &DtmNmDiZem->QryNmDiZem);
}

TEST_F(ScreenStartup, RowsAreThoseOfTheLoginCompanyOnly)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("20")), 0u);

    const std::vector<int> companies = companiesOfRows();
    // The count and the loop below complement each other: the count finds missing rows, the loop
    // finds rows of another company. The cast to qint64 avoids comparing signed with unsigned.
    EXPECT_EQ(qint64(companies.size()), rowsInDatabase(20));
    // If company 20 were alone in the table, a screen that did not filter at all would pass too;
    // this keeps the test meaningful.
    EXPECT_GT(rowsInDatabase(5), 0) << "the other companies have rows too";
    for (int company : companies)
        EXPECT_EQ(company, 20);
}

TEST_F(ScreenStartup, NonVisualComponentsAndInheritedSettings)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    TFrmNmDiZem &f = form();

    EXPECT_EQ(f.DCOMCnction.ServerGUID(), QStringLiteral("{435B65BB-FA10-4327-A0B4-0B4E7254B973}"));
    EXPECT_EQ(f.DCOMCnction.ServerName(), QStringLiteral("QNmDiZem.QNmDiZemDmr"));
    EXPECT_EQ(f.qryError.providerName(), QStringLiteral("DtsPError"));
    EXPECT_EQ(f.QryGnUempr.providerName(), QStringLiteral("DtsPGnUempr"));
    // Both data sets belong to the form and must share its connection's server, with company 0 and
    // no audit fields.
    for (SClientDataSet *dataSet : {&f.qryError, &f.QryGnUempr}) {
        EXPECT_EQ(dataSet->remoteServer(), f.DCOMCnction.server());
        EXPECT_EQ(dataSet->company(), 0);
        EXPECT_FALSE(dataSet->sAuditFields());
    }
    EXPECT_NE(f.findChild<QObject *>(QStringLiteral("QInfoAyuda1")), nullptr);
    EXPECT_TRUE(f.DBQbe1->sqlUpperCase());
    // The dash here is the box-drawing character U+2500 without spaces around it, while the title
    // of QNotas1 further down uses an ordinary hyphen with spaces. The two strings look alike but
    // must not be merged into one constant.
    EXPECT_EQ(f.NotasQuelvo->TituloForma, QStringLiteral(u"Distribución Interfaz Contable Quelvo\u2500Zemar"));
    EXPECT_EQ(f.NotasQuelvo->Forma, QStringLiteral("FrmNmDiZem"));
    for (const QString &hint : f.QNvgdrFrm->hints())
        EXPECT_TRUE(hint.isEmpty());
    // The cast relies on the button enumerators running from 0 to kButtonCount - 1. The stored
    // hints and the tool tips on the buttons are checked separately, since either could be filled
    // without the other.
    for (int b = 0; b < TQNavegador::kButtonCount; ++b)
        EXPECT_TRUE(f.QNvgdrFrm->button(TQNavegador::Button(b))->toolTip().isEmpty()) << "button " << b;

    TQNotas &notes = *f.QNotas1;
    EXPECT_EQ(notes.dataSet(), &DtmNmDiZem->QryNmDiZem);
    EXPECT_EQ(notes.TituloForma, QStringLiteral(u"Distribución Interfaz Contable Quelvo - Zemar"));
    EXPECT_EQ(notes.Forma, QStringLiteral("FrmNmDiZem"));
    EXPECT_EQ(notes.Campo, QStringLiteral("COD_EMPL"));
    EXPECT_EQ(notes.toolTip(), QStringLiteral("Notas Quelvo"));
    EXPECT_TRUE(notes.autoRaise());
}

TEST_F(ScreenStartup, ResizeEntriesReachTheForm)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);

    SCREEN_ENTRY(CambiarTamano)(800, 600);
    EXPECT_EQ(form().size(), QSize(800, 600));
    // This call gives a height alone, so the width of 800 left by the previous call must survive:
    // 800 x 600 becomes 800 x 420. The two calls cannot be swapped without changing the expected
    // sizes.
    SCREEN_ENTRY(CambiarAltura)(420);
    EXPECT_EQ(form().size(), QSize(800, 420));
}

TEST_F(ScreenStartup, GridShowsTheColumnsInOrderTitledByDisplayLabels)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    const QStringList expected = {
        QStringLiteral("TIP_TERC"),   QStringLiteral("COD_EMPL"),    QStringLiteral("DtfNmbEmple"),
        QStringLiteral("DtfApeEmpl"), QStringLiteral("DtfCodInte"),  QStringLiteral("NRO_CONT"),
        QStringLiteral("ARB_SUCU"),   QStringLiteral("ARB_CSUC"),    QStringLiteral("DtfNmbSucur"),
        QStringLiteral("ARB_PROY"),   QStringLiteral("ARB_CPRO"),    QStringLiteral("DtfNmbProye"),
        QStringLiteral("ARB_AREA"),   QStringLiteral("ARB_CARE"),    QStringLiteral("DtfNmbAreas"),
        QStringLiteral("COD_CCOS"),   QStringLiteral("DtfNmbCodCcos"), QStringLiteral("DIS_PORC"),
        QStringLiteral("RMT_DISE"),   QStringLiteral("NRO_PRES"),    QStringLiteral("FEC_INIC"),
        QStringLiteral("FEC_FINA")};

    // The names are compared first, in order; the titles are then read from the grid's model,
    // which is what the view paints.
    TQuelvoDBgrid &grid = *form().DBGFrm;
    EXPECT_EQ(grid.columnNames(), expected);
    const QAbstractItemModel &model = *grid.model();
    // Must hold before the loop, which uses one index for both the 22 expected names and the
    // model's columns.
    ASSERT_EQ(model.columnCount(), expected.size());
    // The expected title is taken from the field's display label and not written out, so rewording
    // a label needs no change here, but a grid that stops following the labels fails.
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  DtmNmDiZem->QryNmDiZem.fieldByName(expected[c]).displayLabel())
            << expected[c].toStdString();
}

TEST_F(ScreenStartup, TabOrderFollowsTheLinesOfTheEditingArea)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    // The 21 editors in tab order. The focus chain also holds widgets that are not visible, so
    // editors out of view still have to be listed in their place.
    const QStringList expected = {
        QStringLiteral("DBChkDisFija"),     QStringLiteral("DBEdit1"),          QStringLiteral("DBEdit2"),
        QStringLiteral("DBEdtNRO_CONT"),    QStringLiteral("DBEdtCOD_EMPL"),    QStringLiteral("DBEdtDtfNmbEmple"),
        QStringLiteral("DBEdtDtfApeEmpl"),  QStringLiteral("DBEdtDtfCodInte"),  QStringLiteral("DBEdtARB_SUCU"),
        QStringLiteral("DBEdtARB_CSUC"),    QStringLiteral("DBEdtDtfNmbSucur"), QStringLiteral("DBEdtDIS_PORC"),
        QStringLiteral("DBEdtARB_PROY"),    QStringLiteral("DBEdtARB_CPRO"),    QStringLiteral("DBEdtDtfNmbProye"),
        QStringLiteral("DBEdtARB_AREA"),    QStringLiteral("DBEdtARB_CARE"),    QStringLiteral("DBEdtDtfNmbAreas"),
        QStringLiteral("DBEdtCOD_CCOS"),    QStringLiteral("DBEdtDtfNmbCodCcos"), QStringLiteral("DBEdit3")};

    // From the type selector's first button round the focus chain, the editors in order.
    QWidget *start = form().DBRGTIP_TERC->button(0);
    ASSERT_NE(start, nullptr);
    QStringList seen;
    // The focus chain is circular, so the walk ends when it comes back to the start. Widgets whose
    // names are not in the list, such as labels and lookup buttons, are passed over, so they may
    // sit between two editors without failing the test.
    for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain())
        if (expected.contains(w->objectName()))
            seen << w->objectName();
    // Compares the first 21 matches. If an editor is missing from the chain, the list is shorter
    // and the comparison fails.
    EXPECT_EQ(seen.mid(0, expected.size()), expected);
}

// One component of the form's resource as the screen places it.
enum class Look { Plain, Grey, Hidden };
// An aggregate, so a table row can be written as a braced list and leave out the last member when
// the look is Plain. The caption is UTF-16 to carry accented letters such as those in
// "Distribución Fija".
struct LayoutRow {
    const char *name;
    const char *className;
    const char *field; // editors: the field shown
    QRect place;       // left, top, width, height; labels: size as their text needs (-1)
    const char16_t *caption;
    Look look = Look::Plain;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutRow. Without it a failure would print the raw bytes of the row instead of the component's
// name.
void PrintTo(const LayoutRow &row, std::ostream *os)
{
    *os << row.name;
}

// Negative, so it cannot be mistaken for a real width. The test looks for it in the width alone; a
// row that uses it has its position checked but not its size.
constexpr int kAuto = -1;

// The layout is only read: one loaded screen serves every row.
class ScreenLayout : public ::testing::TestWithParam<LayoutRow> {
protected:
    // Runs once before the first row of the suite, and TearDownTestSuite once after the last. The
    // suite owns the screen, hence the plain new and delete.
    static void SetUpTestSuite() { screen = new SharedScreen; }
    static void TearDownTestSuite()
    {
        delete screen;
        screen = nullptr;
    }
    static TFrmNmDiZem &form() { return *FrmNmDiZem; }
    static SharedScreen *screen;
};

SharedScreen *ScreenLayout::screen = nullptr;

TEST_P(ScreenLayout, ComponentAtItsPlace)
{
    // A failed shared load is reported by each row here, before form() dereferences the global
    // pointer.
    ASSERT_NE(screen->handle(), 0u);
    ASSERT_NE(FrmNmDiZem, nullptr);
    const LayoutRow &row = GetParam();
    // The search goes through all levels, so a component inside a group box is found by name as
    // well.
    QWidget *widget = form().findChild<QWidget *>(QString::fromLatin1(row.name));
    ASSERT_NE(widget, nullptr);

    // The meta-object gives the class name with its namespace, which is why the table says
    // "ui::Label" and not "Label". It names the most derived class that declares Q_OBJECT.
    EXPECT_STREQ(widget->metaObject()->className(), row.className);
    // The position is relative to the parent widget, so the table's coordinates depend on which
    // container holds the component.
    EXPECT_EQ(widget->pos(), row.place.topLeft());
    if (row.place.width() != kAuto) {
        EXPECT_EQ(widget->size(), row.place.size());
    }
    // isHidden reports a hide set on the widget itself. Unlike isVisible, it is not affected by a
    // hidden parent or a window that has not been shown.
    EXPECT_EQ(widget->isHidden(), row.look == Look::Hidden);

    const QString caption = QString::fromUtf16(row.caption);
    // Labels and group boxes must match even an empty caption, as GBFechasProceso does. For
    // buttons an empty caption in the table means that the text is not compared, which suits the
    // picture buttons.
    if (auto *label = qobject_cast<ui::Label *>(widget)) {
        EXPECT_EQ(label->caption(), caption);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        EXPECT_EQ(group->title(), caption);
    } else if (auto *check = qobject_cast<QAbstractButton *>(widget); check && !caption.isEmpty()) {
        EXPECT_EQ(check->text(), caption);
    }

    if (auto *edit = qobject_cast<ui::DBEdit *>(widget)) {
        EXPECT_EQ(edit->dataField(), QString::fromLatin1(row.field));
        EXPECT_EQ(edit->dataSource(), &form().dtsFrm);
        // Grey stands for both the colour and the read-only state. A Plain row makes no statement
        // about either.
        if (row.look == Look::Grey) {
            EXPECT_EQ(edit->color(), QColor(0xE9, 0xE9, 0xE9));
            EXPECT_TRUE(edit->isReadOnly());
        }
    }
    // The lookup buttons share these settings, so they are written here once instead of in the
    // table.
    if (auto *button = qobject_cast<TQPField *>(widget)) {
        EXPECT_EQ(button->toolTip(), QStringLiteral("Lupa"));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->dataSet(), &DtmNmDiZem->QryNmDiZem);
        EXPECT_EQ(button->remoteServer(), form().DCOMCnction.server());
        EXPECT_EQ(button->DataBaseName, QStringLiteral("DBQuelvo"));
    }
}

// Places are exact pixels, and neighbours may touch or overlap: DBEdtNRO_CONT ends at 17 + 89 =
// 106 and QNotas1 starts at 107, while DBEdtDtfNmbEmple ends at 240 + 154 = 394 although the next
// editor starts at 393.
const LayoutRow kLayout[] = {
    {"DBRGTIP_TERC", "ui::DBRadioGroup", "", {73, 6, 162, 39}, u"  Tipo  "},
    {"DBChkDisFija", "ui::DBCheckBox", "", {252, 19, 100, 17}, u"Distribución Fija"},
    {"GBFechasProceso", "QGroupBox", "", {370, 5, 255, 52}, u"", Look::Hidden},
    {"DBEdit1", "ui::DBEdit", "FEC_INIC", {16, 24, 112, 22}, u"", Look::Grey},
    {"DBEdit2", "ui::DBEdit", "FEC_FINA", {129, 24, 112, 22}, u"", Look::Grey},
    {"LblNRO_CONT", "ui::Label", "", {17, 58, kAuto, kAuto}, u"Contrato"},
    {"DBEdtNRO_CONT", "ui::DBEdit", "NRO_CONT", {17, 74, 89, 22}, u""},
    {"QNotas1", "TQNotas", "", {107, 74, 22, 22}, u""},
    {"LblCOD_EMPL", "ui::Label", "", {136, 58, kAuto, kAuto}, u"Identificación"},
    // The third parties' label shares the employees' place until the type switch shows it.
    {"LblCOD_TERC", "ui::Label", "", {136, 58, kAuto, kAuto}, u"Identificación", Look::Hidden},
    {"DBEdtCOD_EMPL", "ui::DBEdit", "COD_EMPL", {137, 74, 96, 22}, u""},
    {"Label2", "ui::Label", "", {240, 58, kAuto, kAuto}, u"Nombres Empleado"},
    {"DBEdtDtfNmbEmple", "ui::DBEdit", "DtfNmbEmple", {240, 74, 154, 22}, u"", Look::Grey},
    {"Label3", "ui::Label", "", {392, 58, kAuto, kAuto}, u"Apellidos Empleado"},
    {"DBEdtDtfApeEmpl", "ui::DBEdit", "DtfApeEmpl", {393, 74, 177, 22}, u"", Look::Grey},
    {"Label4", "ui::Label", "", {568, 58, kAuto, kAuto}, u"Código"},
    {"DBEdtDtfCodInte", "ui::DBEdit", "DtfCodInte", {568, 74, 90, 22}, u""},
    {"QPFldCOD_EMPL", "TQPField", "", {659, 74, 22, 22}, u""},
    {"QPFldCOD_TERC", "TQPField", "", {659, 74, 22, 22}, u"", Look::Hidden},
    {"Label6", "ui::Label", "", {17, 111, kAuto, kAuto}, u"Consecutivo"},
    {"DBEdtARB_SUCU", "ui::DBEdit", "ARB_SUCU", {17, 126, 64, 22}, u""},
    {"Label5", "ui::Label", "", {89, 111, kAuto, kAuto}, u"Sucursal"},
    {"DBEdtARB_CSUC", "ui::DBEdit", "ARB_CSUC", {89, 126, 94, 22}, u""},
    {"Label17", "ui::Label", "", {201, 111, kAuto, kAuto}, u"Nombre Sucursal"},
    {"DBEdtDtfNmbSucur", "ui::DBEdit", "DtfNmbSucur", {201, 126, 244, 22}, u"", Look::Grey},
    {"QPFldARB_CSUC", "TQPField", "", {446, 126, 22, 22}, u""},
    {"Label13", "ui::Label", "", {481, 111, kAuto, kAuto}, u"Proporción"},
    {"DBEdtDIS_PORC", "ui::DBEdit", "DIS_PORC", {481, 126, 64, 22}, u""},
    {"Label9", "ui::Label", "", {17, 155, kAuto, kAuto}, u"Consecutivo"},
    {"DBEdtARB_PROY", "ui::DBEdit", "ARB_PROY", {17, 170, 64, 22}, u""},
    {"Label10", "ui::Label", "", {89, 155, kAuto, kAuto}, u"Proyecto"},
    {"DBEdtARB_CPRO", "ui::DBEdit", "ARB_CPRO", {89, 170, 94, 22}, u""},
    {"Label15", "ui::Label", "", {201, 155, kAuto, kAuto}, u"Nombre Proyecto"},
    {"DBEdtDtfNmbProye", "ui::DBEdit", "DtfNmbProye", {201, 170, 244, 22}, u"", Look::Grey},
    {"QPFldARB_CPRO", "TQPField", "", {446, 170, 22, 22}, u""},
    {"Label11", "ui::Label", "", {17, 197, kAuto, kAuto}, u"Consecutivo"},
    {"DBEdtARB_AREA", "ui::DBEdit", "ARB_AREA", {17, 212, 64, 22}, u""},
    {"Label12", "ui::Label", "", {89, 197, kAuto, kAuto}, u"Area"},
    {"DBEdtARB_CARE", "ui::DBEdit", "ARB_CARE", {89, 212, 94, 22}, u""},
    {"Label18", "ui::Label", "", {201, 197, kAuto, kAuto}, u"Nombre Area"},
    {"DBEdtDtfNmbAreas", "ui::DBEdit", "DtfNmbAreas", {201, 212, 244, 22}, u"", Look::Grey},
    {"QPFldARB_CARE", "TQPField", "", {446, 212, 22, 22}, u""},
    {"Lblcod_ccos", "ui::Label", "", {17, 240, kAuto, kAuto}, u"Centro de Costo"},
    {"DBEdtCOD_CCOS", "ui::DBEdit", "COD_CCOS", {17, 256, 64, 22}, u""},
    {"DBEdtDtfNmbCodCcos", "ui::DBEdit", "DtfNmbCodCcos", {89, 256, 356, 22}, u"", Look::Grey},
    {"QPFldCOD_CCOS", "TQPField", "", {446, 256, 22, 22}, u""},
    {"Label8", "ui::Label", "", {17, 283, kAuto, kAuto}, u"Número Presupuesto"},
    {"DBEdit3", "ui::DBEdit", "NRO_PRES", {17, 298, 121, 22}, u""},
};

// The component's name becomes the last part of the test's name, so names in the table must be
// unique and made of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(EditingArea, ScreenLayout, ::testing::ValuesIn(kLayout),
                         [](const ::testing::TestParamInfo<LayoutRow> &info) { return std::string(info.param.name); });

TEST_F(ScreenStartup, TypeSelectorAndCheckBoxStoreTheSystemsValues)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    const ui::DBRadioGroup &type = *form().DBRGTIP_TERC;
    // Captions and stored values pair by index: the first button, Empleado, stores E and the
    // second, Tercero, stores T. Reordering one list without the other would store the wrong type.
    // The ampersand marks the keyboard shortcut, and the outer parentheses keep the macro from
    // splitting at the commas.
    EXPECT_EQ(type.items(), (QStringList{QStringLiteral("&Empleado"), QStringLiteral("&Tercero")}));
    EXPECT_EQ(type.values(), (QStringList{QStringLiteral("E"), QStringLiteral("T")}));
    EXPECT_EQ(type.columns(), 2);
    EXPECT_EQ(type.dataField(), QStringLiteral("TIP_TERC"));
    const ui::DBCheckBox &fixed = *form().DBChkDisFija;
    EXPECT_EQ(fixed.valueChecked(), QStringLiteral("S"));
    EXPECT_EQ(fixed.valueUnchecked(), QStringLiteral("N"));
    EXPECT_EQ(fixed.dataField(), QStringLiteral("DIS_FIJA"));
}

} // namespace
