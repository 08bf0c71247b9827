// Editing on the screen as the user does it: the exit checks of the tree editors, the type
// and cost-centre switches, and the typical road of a contract's distribution saved in rows.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/server/AppServer.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "suite/controls/QbeEntryDialog.h"

#include <QLabel>
#include <QMenu>

#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace screentest;

namespace {

const QString kWarning = QStringLiteral(u"Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero");
const QString kAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");
#define NOT_A_SHARE "El valor de Proporción debe ser un número mayor o igual a cero !!!"

class Editing : public ScreenTest {
protected:
    // The database as another program may have left it before the screen opens.
    void changeDatabase(const char *statement)
    {
        server::ConnectionParams file;
        file.protocol = QStringLiteral("sqlite");
        file.alias = path;
        server::connectServer(file)->backend().execute(QString::fromUtf8(statement), {}, {});
    }

    void open(const char *company)
    {
        ASSERT_NE(load(QStringLiteral("DEMO"), QString::fromLatin1(company)), 0u)
            << dialogs->texts().join(u'\n').toStdString();
        form().show();
        form().activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &form());
        dialogs->clear();
    }

    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)); }
    ui::DBEdit *editor(const char *name) const { return component<ui::DBEdit>(QString::fromLatin1(name)); }
    void press(TQNavegador::Button button) const { form().QNvgdrFrm->button(button)->click(); }
    void gotoRow(int runningNumber) const
    {
        ASSERT_TRUE(rows().locate(QStringLiteral("RMT_DISE"), {runningNumber})) << runningNumber;
    }

    void enter(ui::DBEdit *target) const { target->setFocus(Qt::TabFocusReason); }
    // Replaces the editor's text with keys, as the user types.
    void typeInto(ui::DBEdit *target, const QString &text) const
    {
        enter(target);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
    }
    // Tabs on to the budget editor, outside the tree lines.
    void leave() const { editor("DBEdit3")->setFocus(Qt::TabFocusReason); }
    QWidget *focused() const { return QApplication::focusWidget(); }

    // What the type switch shows, in the switch's order; and the cost-centre controls.
    std::vector<bool> typeControlsShown() const
    {
        std::vector<bool> shown;
        for (const char *name : {"DBEdtNRO_CONT", "LblNRO_CONT", "QPFldCOD_TERC", "QPFldCOD_EMPL", "LblCOD_TERC", "LblCOD_EMPL"})
            shown.push_back(!component(QString::fromLatin1(name))->isHidden());
        return shown;
    }
    std::vector<bool> costCentreShown() const
    {
        std::vector<bool> shown;
        for (const char *name : {"Lblcod_ccos", "DBEdtCOD_CCOS", "DBEdtDtfNmbCodCcos", "QPFldCOD_CCOS"})
            shown.push_back(!component(QString::fromLatin1(name))->isHidden());
        return shown;
    }
    void pickType(int item) const { form().DBRGTIP_TERC->button(item)->click(); }

    // A new row of contract 5-0006 of company 5 as the lookups fill it, the share typed.
    void insertRowTyping(const QString &share)
    {
        press(TQNavegador::nbInsert);
        // The employee lookup writes the identification, then the contract.
        field("COD_EMPL").setAsFloat(1020304050);
        field("NRO_CONT").setAsString(QStringLiteral("5-0006"));
        // Each tree lookup writes the consecutive before the code.
        for (const auto &[consecutive, code, c, k] : {std::tuple{"ARB_SUCU", "ARB_CSUC", 3, "02"},
                                                      std::tuple{"ARB_PROY", "ARB_CPRO", 12, "P003"},
                                                      std::tuple{"ARB_AREA", "ARB_CARE", 21, "02"}}) {
            field(consecutive).setAsInteger(c);
            field(code).setAsString(QString::fromLatin1(k));
        }
        typeInto(editor("DBEdtDIS_PORC"), share);
    }
};

const std::vector<bool> kEmployeeControls = {true, true, false, true, false, true};
const std::vector<bool> kThirdPartyControls = {false, false, true, false, true, false};
const std::vector<bool> kCostCentreShown(4, true);
const std::vector<bool> kCostCentreHidden(4, false);

// ---- exit checks ------------------------------------------------------------------------

struct ExitCase {
    const char *name;
    const char *databaseChange; // made before the screen opens; nullptr: none
    int runningNumber;          // the stored row of company 5 shown
    const char *editorName;     // the editor entered and left
    const char *typed;          // nullptr: left without typing
    const char *expected;       // empty: no message
    bool refusedByTheField = false;
    const char *field = "";
};

void PrintTo(const ExitCase &c, std::ostream *out) { *out << c.name; }

class ExitCheck : public Editing, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCheck, LeavingTheEditor)
{
    const ExitCase &c = GetParam();
    if (c.databaseChange)
        changeDatabase(c.databaseChange);
    open("5");
    gotoRow(c.runningNumber);
    ui::DBEdit *target = editor(c.editorName);
    const db::DataSetState state = rows().state();
    const QVariant stored = c.refusedByTheField ? field(c.field).value() : QVariant();
    if (c.typed)
        typeInto(target, QString::fromUtf8(c.typed));
    else
        enter(target);
    const QString text = target->text();

    leave();

    const QString expected = QString::fromUtf8(c.expected);
    EXPECT_EQ(dialogs->texts(), expected.isEmpty() ? QStringList{} : QStringList{expected});
    if (expected.isEmpty()) {
        EXPECT_NE(focused(), target);
    } else {
        EXPECT_EQ(focused(), target) << "the focus goes back to the editor";
        // A failed check keeps the text; a value the field refused is shown back as stored.
        EXPECT_EQ(target->text(), c.refusedByTheField ? field(c.field).displayText() : text);
        if (c.refusedByTheField) {
            EXPECT_EQ(field(c.field).value(), stored) << "a refused text leaves the field as it was";
        }
    }
    if (!c.typed) {
        EXPECT_EQ(rows().state(), state) << "a check of what was stored starts no edit";
    }
}

// Row 1 of company 5: branch 2 "01", project 10 "P001", area 20 "01".
const ExitCase kExitCases[] = {
    {"EmptyEditorRaisesNothing", nullptr, 1, "DBEdtARB_CSUC", "", ""},
    {"StoredPairPasses", nullptr, 1, "DBEdtARB_CSUC", nullptr, ""},
    {"CodeWithItsOwnConsecutivePasses", nullptr, 1, "DBEdtARB_CSUC", "01", ""},
    // The code exists, but as branch 2's; the editor beside it shows 4 after the change.
    {"CodeBesideAnotherConsecutive", "UPDATE NM_DIZEM SET ARB_SUCU = 4 WHERE COD_EMPR = 5 AND RMT_DISE = 1", 1,
     "DBEdtARB_CSUC", nullptr, "Código de Sucursal No Existe En la Base de Datos!!!"},
    // Nothing typed: the stored row's nodes left the tree.
    {"StoredBranchLeftTheTree", "DELETE FROM IC_ARBOL WHERE EMP_CODI = 5 AND TAR_CODI = 2 AND ARB_CONT = 2", 1,
     "DBEdtARB_SUCU", nullptr, "Consecutivo de Sucursal No Existe En la Base de Datos!!!"},
    {"StoredProjectLeftTheTree", "DELETE FROM IC_ARBOL WHERE EMP_CODI = 5 AND TAR_CODI = 4 AND ARB_CONT = 10", 1,
     "DBEdtARB_PROY", nullptr, "Consecutivo de Proyecto No Existe En la Base de Datos!!!"},
    {"StoredProjectCodeRenamed", "UPDATE IC_ARBOL SET ARB_CODI = 'P9' WHERE EMP_CODI = 5 AND TAR_CODI = 4 AND ARB_CONT = 10", 1,
     "DBEdtARB_CPRO", nullptr, "Código del proyecto No Existe En la Base de Datos!!!"},
    {"StoredAreaLeftTheTree", "DELETE FROM IC_ARBOL WHERE EMP_CODI = 5 AND TAR_CODI = 1 AND ARB_CONT = 20", 1,
     "DBEdtARB_AREA", nullptr, "Consecutivo de Área No Existe En la Base de Datos!!!"},
    // The exit check words the area code's refusal its own way; the field's validation says "de Área".
    {"StoredAreaCodeRenamed", "UPDATE IC_ARBOL SET ARB_CODI = '9' WHERE EMP_CODI = 5 AND TAR_CODI = 1 AND ARB_CONT = 20", 1,
     "DBEdtARB_CARE", nullptr, "Código del Área No Existe En la Base de Datos!!!"},
    // The field refuses the text before any check runs.
    {"TypedAreaCodeOfAnotherNode", nullptr, 1, "DBEdtARB_CARE", "02", "Código de Área No Existe En la Base de Datos!!!",
     true, "ARB_CARE"},
    {"ConsecutiveThatIsNoNumber", nullptr, 1, "DBEdtARB_SUCU", "2x", "El valor '2x' no es un número entero válido!!!", true,
     "ARB_SUCU"},
    // The platform's number reading takes these; a share must be a finite number from 0 up.
    {"ShareThatIsNaN", nullptr, 1, "DBEdtDIS_PORC", "nan", NOT_A_SHARE, true, "DIS_PORC"},
    {"ShareThatIsInfinite", nullptr, 1, "DBEdtDIS_PORC", "-inf", NOT_A_SHARE, true, "DIS_PORC"},
    {"NegativeShare", nullptr, 1, "DBEdtDIS_PORC", "-50", NOT_A_SHARE, true, "DIS_PORC"},
    {"ShareThatIsNoNumber", nullptr, 1, "DBEdtDIS_PORC", "doce", NOT_A_SHARE, true, "DIS_PORC"},
};

INSTANTIATE_TEST_SUITE_P(Screen, ExitCheck, ::testing::ValuesIn(kExitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A megabyte pasted into a consecutive (the editor keeps what it can hold): the box quotes the
// first characters, not the whole.
TEST_F(Editing, APastedBadTextIsQuotedShortened)
{
    open("5");
    gotoRow(1);
    ui::DBEdit *target = editor("DBEdtARB_SUCU");
    typeInto(target, QStringLiteral("1"));
    const QString pasted = QStringLiteral("2x").repeated(512 * 1024);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    ASSERT_GT(target->text().size(), 1000);
    leave();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(u"El valor '1%1\u2026' no es un número entero válido!!!")
                                                .arg(pasted.left(199))});
}

TEST_F(Editing, AfterAChangeOfCompanyTheChecksUseItsNodes)
{
    open("5");
    typeInto(editor("DBEdtARB_PROY"), QStringLiteral("11"));
    leave();
    ASSERT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    press(TQNavegador::nbCancel);

    chooseCompany(20);
    dialogs->clear();
    typeInto(editor("DBEdtARB_PROY"), QStringLiteral("11")); // company 5's project
    leave();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Consecutivo de Proyecto No Existe En la Base de Datos!!!")});
    EXPECT_EQ(DtmNmDiZem->QryArbolProy.paramByName(QStringLiteral("CODEMPR")).value(), QVariant(20));
}

// ---- type and cost-centre switches ------------------------------------------------------

TEST_F(Editing, PickingTerceroOnAnEmployeeRowSwitchesAndEmptiesThePerson)
{
    open("5"); // company 5 chooses the cost centre on each row ("S")
    gotoRow(1);
    ASSERT_EQ(typeControlsShown(), kEmployeeControls);

    pickType(1);

    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
    EXPECT_EQ(field("TIP_TERC").asString(), QStringLiteral("T"));
    EXPECT_TRUE(field("COD_EMPL").isNull());
    EXPECT_TRUE(field("NRO_CONT").isNull());
    EXPECT_EQ(typeControlsShown(), kThirdPartyControls);
    EXPECT_EQ(costCentreShown(), kCostCentreShown);
    EXPECT_EQ(field("COD_CCOS").asInteger(), 10);
}

struct EmployeePickCase {
    const char *name;
    const char *company;
    int runningNumber; // a third party's row
    std::vector<bool> costCentre;
    int costCentreAfter; // 0: emptied
    const char *databaseChange = nullptr; // made before the screen opens
};

void PrintTo(const EmployeePickCase &c, std::ostream *out) { *out << c.name; }

class EmployeePick : public Editing, public ::testing::WithParamInterface<EmployeePickCase> {};

TEST_P(EmployeePick, FollowsTheCompanysParameter)
{
    const EmployeePickCase &c = GetParam();
    if (c.databaseChange)
        changeDatabase(c.databaseChange);
    open(c.company);
    gotoRow(c.runningNumber);
    ASSERT_EQ(typeControlsShown(), kThirdPartyControls);

    pickType(0);

    EXPECT_EQ(field("TIP_TERC").asString(), QStringLiteral("E"));
    EXPECT_EQ(typeControlsShown(), kEmployeeControls);
    EXPECT_EQ(costCentreShown(), c.costCentre);
    EXPECT_EQ(field("COD_CCOS").asInteger(), c.costCentreAfter);
    EXPECT_EQ(field("COD_CCOS").isNull(), c.costCentreAfter == 0);
}

INSTANTIATE_TEST_SUITE_P(Screen, EmployeePick,
                         ::testing::Values(
                             // Company 20 takes the cost centre from the contract ("N").
                             EmployeePickCase{"CompanyWithNHidesAndEmpties", "20", 3, kCostCentreHidden, 0},
                             EmployeePickCase{"CompanyWithSKeeps", "5", 5, kCostCentreShown, 30},
                             // Only an exact "S" shows them: the comparison counts case and blanks.
                             EmployeePickCase{"LowerCaseSHidesAndEmpties", "5", 5, kCostCentreHidden, 0,
                                              "UPDATE NM_PARIC SET DIS_CCOS = 's' WHERE COD_EMPR = 5"},
                             EmployeePickCase{"LowerCaseNHidesAndEmpties", "5", 5, kCostCentreHidden, 0,
                                              "UPDATE NM_PARIC SET DIS_CCOS = 'n' WHERE COD_EMPR = 5"},
                             EmployeePickCase{"BlankHidesAndEmpties", "5", 5, kCostCentreHidden, 0,
                                              "UPDATE NM_PARIC SET DIS_CCOS = ' ' WHERE COD_EMPR = 5"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Editing, BrowsingSwitchesTheLayoutWithoutEmptyingAField)
{
    open("20");
    gotoRow(1); // an employee: cost centre hidden in company 20
    EXPECT_EQ(typeControlsShown(), kEmployeeControls);
    EXPECT_EQ(costCentreShown(), kCostCentreHidden);
    EXPECT_EQ(field("COD_CCOS").asInteger(), 100);
    gotoRow(3); // a third party
    EXPECT_EQ(typeControlsShown(), kThirdPartyControls);
    EXPECT_EQ(costCentreShown(), kCostCentreShown);
    EXPECT_EQ(field("COD_EMPL").asFloat(), 890100251.0);
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(Editing, CambiarTipoWithAnotherValueChangesNothing)
{
    open("5");
    gotoRow(5);
    form().CambiarTipo(2);
    EXPECT_EQ(typeControlsShown(), kThirdPartyControls);
}

// The clerk presses insert, then thinks better of it and clicks another row of the grid: the
// new row with only its defaults goes away without a word, the row clicked becomes current and
// its layout is shown; nothing reaches the database. In company 20 (DIS_CCOS "N") the cost-centre
// switch empties the new row's cost centre, which is empty already: that is no change either.
struct UntouchedCase {
    const char *name;
    const char *company;
    int employeeRow;   // running number of an employee's row
    int thirdPartyRow; // running number of a third party's row, below it in the grid
};

void PrintTo(const UntouchedCase &c, std::ostream *out) { *out << c.name; }

class UntouchedNewRow : public Editing, public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(UntouchedNewRow, GoesAwayWhenAnotherRowIsClicked)
{
    const UntouchedCase &c = GetParam();
    open(c.company);
    const int company = QString::fromLatin1(c.company).toInt();
    const qint64 stored = rowsInDatabase(company);
    const int count = rows().recordCount();
    gotoRow(c.employeeRow);
    press(TQNavegador::nbInsert);
    ASSERT_EQ(rows().state(), db::DataSetState::Insert);
    ASSERT_EQ(field("TIP_TERC").asString(), QStringLiteral("E"));
    ui::DBGrid &grid = *form().DBGFrm;
    int thirdParty = -1; // the grid's row of the third party, below the new one
    for (int row = 0; row < grid.gridModel().rowCount() && thirdParty < 0; ++row)
        if (rows().valueAt(row, field("RMT_DISE")).toInt() == c.thirdPartyRow)
            thirdParty = row;
    ASSERT_GT(thirdParty, rows().recNo() - 1);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.gridModel().index(thirdParty, 0)).center());
    QApplication::processEvents();

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(rows().recordCount(), count);
    EXPECT_EQ(field("RMT_DISE").asInteger(), c.thirdPartyRow);
    EXPECT_EQ(typeControlsShown(), kThirdPartyControls);
    EXPECT_EQ(rows().changeCount(), 0);
    EXPECT_EQ(rowsInDatabase(company), stored);
}

INSTANTIATE_TEST_SUITE_P(Companies, UntouchedNewRow,
                         ::testing::Values(UntouchedCase{"CostCentrePerRow", "5", 1, 5},
                                           UntouchedCase{"CostCentreOfTheContract", "20", 1, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- keys ---------------------------------------------------------------------------------

// An accelerator of a caption, pressed while the focus is in the share editor. The form gets
// its keys as an embedded window does: the application's active window is the host's, so
// Qt's own shortcuts do not answer them.
struct AcceleratorCase {
    const char *name;
    int runningNumber;
    Qt::Key key;
    const char *typeAfter; // TIP_TERC after the key
    bool rowEdited;
    bool menuOpen;
};

void PrintTo(const AcceleratorCase &c, std::ostream *out) { *out << c.name; }

class Accelerator : public Editing, public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(Accelerator, WorksWhileTheHostsWindowIsActive)
{
    const AcceleratorCase &c = GetParam();
    open("5");
    gotoRow(c.runningNumber);
    QWidget host;
    host.show();
    host.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &host);
    ui::DBEdit *share = editor("DBEdtDIS_PORC");
    const QString shown = share->text();
    share->setFocus(Qt::TabFocusReason);

    QTest::keyClick(share, c.key, Qt::AltModifier);

    EXPECT_EQ(share->text(), shown) << "the letter is not typed";
    EXPECT_EQ(field("TIP_TERC").asString(), QString::fromLatin1(c.typeAfter));
    EXPECT_EQ(rows().state(), c.rowEdited ? db::DataSetState::Edit : db::DataSetState::Browse);
    EXPECT_EQ(form().Archivo1->isVisible(), c.menuOpen);
    form().Archivo1->close();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screen, Accelerator,
                         ::testing::Values(
                             // Row 1 is an employee's, row 5 a third party's.
                             AcceleratorCase{"AltTPicksTercero", 1, Qt::Key_T, "T", true, false},
                             AcceleratorCase{"AltEPicksEmpleado", 5, Qt::Key_E, "E", true, false},
                             AcceleratorCase{"AltEOnAnEmployeeChangesNothing", 1, Qt::Key_E, "E", false, false},
                             AcceleratorCase{"AltAOpensArchivo", 1, Qt::Key_A, "E", false, true},
                             // No caption has the letter: the key is left to the editor.
                             AcceleratorCase{"AltWIsNoAccelerator", 1, Qt::Key_W, "E", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Typing a wrong value and pressing Escape puts back the stored one: tabbing on checks and
// refuses nothing, and the row keeps its values.
struct EscapeCase {
    const char *name;
    const char *editorName;
    const char *typed;
    const char *fieldName;
};

void PrintTo(const EscapeCase &c, std::ostream *out) { *out << c.name; }

class EscapeKey : public Editing, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeKey, PutsBackTheStoredValue)
{
    const EscapeCase &c = GetParam();
    open("5");
    gotoRow(1);
    ui::DBEdit *target = editor(c.editorName);
    const QString stored = target->text();
    const QVariant value = field(c.fieldName).value();
    typeInto(target, QString::fromUtf8(c.typed));
    ASSERT_EQ(target->text(), QString::fromUtf8(c.typed));

    QTest::keyClick(target, Qt::Key_Escape);

    EXPECT_EQ(target->text(), stored);
    leave();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(field(c.fieldName).value(), value);
    // The row stays in edit: the navigator's cancel ends it, as before.
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
    press(TQNavegador::nbCancel);
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Screen, EscapeKey,
                         ::testing::Values(EscapeCase{"Share", "DBEdtDIS_PORC", "75", "DIS_PORC"},
                                           // Left with this text, the exit check would refuse it.
                                           EscapeCase{"BranchCodeOfNoNode", "DBEdtARB_CSUC", "99", "ARB_CSUC"},
                                           EscapeCase{"ConsecutiveThatIsNoNumber", "DBEdtARB_SUCU", "2x", "ARB_SUCU"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- query by example -------------------------------------------------------------------

// A condition in force is shown above the grid with the way back to every row: a clerk facing
// an empty grid knows why. It stays through a change of company, which reads the rows again
// under it.
TEST_F(Editing, AConditionInForceIsShownWithTheWayToClearIt)
{
    open("5");
    QWidget *panel = component(QStringLiteral("PnlFiltQbe"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    dialogs->pushModalHandler([](QDialog &entry) {
        dynamic_cast<QbeEntryDialog &>(entry).state(QStringLiteral("NRO_CONT"), controls::QbeOperator::Equal,
                                                    QStringLiteral("5-9999"));
        entry.accept();
    });
    form().DBQbe1->click();

    EXPECT_EQ(rows().recordCount(), 0);
    EXPECT_FALSE(panel->isHidden());
    auto *label = component<QLabel>(QStringLiteral("LblFiltQbe"));
    auto *clear = component<QToolButton>(QStringLiteral("spbQuitarFiltro"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Filtrado por Nro. Contrato"));
    EXPECT_EQ(clear->text(), QStringLiteral("Quitar filtro"));

    chooseCompany(20);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(rows().recordCount(), 0);

    clear->click();
    EXPECT_EQ(rows().recordCount(), rowsInDatabase(20));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

// ---- the typical road -------------------------------------------------------------------

TEST_F(Editing, AContractsDistributionSavedRowByRow)
{
    open("5");
    const qint64 before = rowsInDatabase(5);
    const auto newRow = [&](double share) {
        insertRowTyping(QString::number(share));
        dialogs->clear();
        press(TQNavegador::nbPost);
    };

    newRow(60);
    EXPECT_EQ(dialogs->texts(), QStringList{kWarning});
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(editor("DBEdtDtfNmbEmple")->text(), QStringLiteral(u"Ana Lucía"));
    EXPECT_EQ(editor("DBEdtDtfNmbSucur")->text().trimmed(), QStringLiteral(u"Medellín - El Poblado"));
    EXPECT_EQ(field("RMT_DISE").asInteger(), 8);
    EXPECT_EQ(field("COD_CCOS").isNull(), true); // company 5 keeps what the user set: nothing

    newRow(40);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(rowsInDatabase(5), before + 2);

    newRow(1);
    EXPECT_EQ(dialogs->texts(), QStringList{kAbove});
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(field("DIS_PORC").asFloat(), 1.0);
    EXPECT_EQ(rowsInDatabase(5), before + 2);
}

// ---- the grid's highlight ----------------------------------------------------------------

// The grid highlights the row the editors and the counter show, after every press of the
// navigator (each insert used to leave the highlight one row further down).
TEST_F(Editing, TheGridHighlightsTheRowOfTheEditorsAfterInsertSaveAndCancel)
{
    open("5");
    TQuelvoDBgrid &grid = *form().DBGFrm;
    QStringList missed;
    const auto check = [&](const char *step) {
        QApplication::processEvents();
        const int row = rows().recNo() - 1;
        const QModelIndexList selected = grid.selectionModel()->selectedRows();
        const QString counter = QStringLiteral("%1 / %2").arg(rows().recNo()).arg(rows().recordCount());
        if (grid.currentIndex().row() != row || selected.size() != 1 || selected.front().row() != row
            || form().StbRegistro->text() != counter)
            missed << QStringLiteral("%1: the cursor's row %2, the grid's %3, counter %4")
                          .arg(QLatin1String(step))
                          .arg(row)
                          .arg(grid.currentIndex().row())
                          .arg(form().StbRegistro->text());
    };
    rows().next();
    check("second row");
    for (const char *step : {"first insert", "second insert", "third insert"}) {
        insertRowTyping(QStringLiteral("30"));
        check(step);
        press(TQNavegador::nbPost);
        check("saved");
    }
    press(TQNavegador::nbInsert);
    check("insert");
    press(TQNavegador::nbCancel);
    check("cancelled");
    rows().last();
    press(TQNavegador::nbEdit);
    typeInto(editor("DBEdtDIS_PORC"), QStringLiteral("5"));
    press(TQNavegador::nbCancel);
    check("edit cancelled");
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
    EXPECT_EQ(rowsInDatabase(5), 10);
}

// Ana Lucía is an employee of company 5 and, here, a third party of it too: her contract's 50
// does not count against her shares as a third party (they used to, and 60 was refused).
TEST_F(Editing, APersonWhoIsBothGetsAThirdPartyRowBesideHerContractsRow)
{
    changeDatabase("INSERT INTO GN_TERCE (cod_empr, cod_terc, nom_terc, ape_terc) "
                   "VALUES (5, 1020304050, 'Ana Lucía', 'Restrepo Vélez')");
    open("5");
    insertRowTyping(QStringLiteral("50"));
    press(TQNavegador::nbPost);
    ASSERT_EQ(dialogs->texts(), QStringList{kWarning});
    dialogs->clear();

    insertRowTyping(QStringLiteral("60"));
    pickType(1); // the third-party lookup then writes her code
    field("COD_EMPL").setAsFloat(1020304050);
    press(TQNavegador::nbPost);

    EXPECT_EQ(dialogs->texts(), QStringList{kWarning}); // 60 of 100 as a third party
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(field("TIP_TERC").asString(), QStringLiteral("T"));
    EXPECT_EQ(rowsInDatabase(5), 9);
}

// The share typed and saved at once: the save writes the editor's text first.
struct TypedShareCase {
    const char *name;
    const char *typed;
    const char *expected;
};

void PrintTo(const TypedShareCase &c, std::ostream *out) { *out << c.name; }

class TypedShareOnSave : public Editing, public ::testing::WithParamInterface<TypedShareCase> {};

TEST_P(TypedShareOnSave, IsRefusedAndNothingIsStored)
{
    const TypedShareCase &c = GetParam();
    open("5");
    const qint64 before = rowsInDatabase(5);
    insertRowTyping(QString::fromLatin1(c.typed));

    press(TQNavegador::nbPost);

    EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.expected)});
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(rowsInDatabase(5), before);
}

INSTANTIATE_TEST_SUITE_P(Screen, TypedShareOnSave,
                         ::testing::Values(TypedShareCase{"NaN", "nan", NOT_A_SHARE},
                                           TypedShareCase{"Infinity", "inf", NOT_A_SHARE},
                                           TypedShareCase{"Negative", "-50", NOT_A_SHARE},
                                           // A finite number: the share rule refuses it.
                                           TypedShareCase{"FarAboveTheCeiling", "1e300", "El Porcentaje de Proporción "
                                                                                        "Sobrepasa el 100% para este Tercero"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
