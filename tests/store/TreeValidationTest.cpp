// The field validations of the accounting tree and the row-change handler, through the data
// module's own events over the demo database.
#include "tests/store/StoreFixture.h"
#include "platform/ui/Application.h"

namespace {

using TreeEditor = DistributionScreen::TreeEditor;

class TreeFields : public storetest::DemoStore {
protected:

    // The value set on the field; the message of its refusal, or empty when it was taken.
    QString setField(const char *name, const QString &value)
    {
        try {
            field(name).setAsString(value);
        } catch (const core::Error &error) {
            return error.message();
        }
        return {};
    }
};

struct ValidationCase {
    const char *name;
    // Fields set in order before the one checked, each expected to be taken.
    std::vector<std::pair<const char *, const char *>> before;
    const char *fieldName;
    const char *value;
    const char *expected; // empty: taken
};

void PrintTo(const ValidationCase &c, std::ostream *out) { *out << c.name; }

class TreeValidation : public TreeFields, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(TreeValidation, OnANewRowOfCompany5)
{
    const ValidationCase &c = GetParam();
    openCompany(5, 5);
    rows().append();
    for (const auto &[name, value] : c.before)
        ASSERT_EQ(setField(name, QString::fromUtf8(value)), QString()) << name;
    const QVariant old = field(c.fieldName).value();

    const QString message = setField(c.fieldName, QString::fromUtf8(c.value));

    EXPECT_EQ(message, QString::fromUtf8(c.expected));
    if (!message.isEmpty()) {
        EXPECT_EQ(field(c.fieldName).value(), old); // the field keeps what it had
    }
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
}

// Company 5's branches: 1 "0", 2 "01", 3 "02", 4 "03"; projects 10-13 "P001".."000"; areas 20-24 "01".."05".
const ValidationCase kValidations[] = {
    {"BranchPairOfOneNode", {{"ARB_SUCU", "3"}}, "ARB_CSUC", "02", ""},
    {"BranchCodeOfAnotherNode", {{"ARB_SUCU", "4"}}, "ARB_CSUC", "01",
     "Código de Sucursal No Existe En la Base de Datos!!!"},
    {"BranchCodeWithTheConsecutiveEmpty", {}, "ARB_CSUC", "01", "El valor '' no es un número entero válido!!!"},
    {"BranchConsecutiveMissing", {}, "ARB_SUCU", "9", "Consecutivo de Sucursal No Existe En la Base de Datos!!!"},
    // A project's consecutive is no branch's.
    {"ProjectConsecutiveAlone", {}, "ARB_PROY", "11", ""},
    {"ProjectConsecutiveOfABranch", {}, "ARB_PROY", "3", "Consecutivo de Proyecto No Existe En la Base de Datos!!!"},
    {"ProjectCodeInOtherLetterCase", {{"ARB_PROY", "10"}}, "ARB_CPRO", "p001",
     "Código del proyecto No Existe En la Base de Datos!!!"},
    {"AreaPairOfOneNode", {{"ARB_AREA", "24"}}, "ARB_CARE", "05", ""},
    {"AreaCodeOfAnotherNode", {{"ARB_AREA", "24"}}, "ARB_CARE", "04", "Código de Área No Existe En la Base de Datos!!!"},
    {"AreaConsecutiveMissing", {}, "ARB_AREA", "2", "Consecutivo de Área No Existe En la Base de Datos!!!"},
    // Emptying is accepted here; the required rule refuses the save later.
    {"EmptiedCodeAccepted", {{"ARB_SUCU", "3"}, {"ARB_CSUC", "02"}}, "ARB_CSUC", "", ""},
    {"EmptiedConsecutiveAccepted", {{"ARB_PROY", "11"}}, "ARB_PROY", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Store, TreeValidation, ::testing::ValuesIn(kValidations),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TreeFields, BranchCodeIsCheckedWithTheConsecutiveItsEditorShows)
{
    openCompany(5, 5);
    rows().append();
    field("ARB_SUCU").setAsInteger(4);
    screen->type(TreeEditor::ArbSucu, QStringLiteral("3")); // typed, not yet written
    EXPECT_EQ(setField("ARB_CSUC", QStringLiteral("02")), QString());
    screen->type(TreeEditor::ArbSucu, QStringLiteral("tres"));
    EXPECT_EQ(setField("ARB_CSUC", QStringLiteral("02")), QStringLiteral(u"El valor 'tres' no es un número entero válido!!!"));
}

TEST_F(TreeFields, AnEmptiedTreeFieldIsRefusedByTheRequiredRuleOnSave)
{
    openCompany(5, 5);
    rows().edit();
    field("ARB_CPRO").clear();
    EXPECT_EQ(storetest::errorOf([&] { rows().post(); }), QStringLiteral("El campo 'Proyecto' debe tener un valor!!!"));
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
}

TEST_F(TreeFields, NodesComeFromTheAccountingCompany)
{
    // Company 669's tree lies under 12: branch 2 "100" is there, not under 669.
    openCompany(669, 12);
    rows().append();
    EXPECT_EQ(setField("ARB_SUCU", QStringLiteral("2")), QString());
    EXPECT_EQ(setField("ARB_CSUC", QStringLiteral("100")), QString());
    EXPECT_EQ(module->QryIcArbolSucu.paramByName(QStringLiteral("CODEMPR")).value(), QVariant(12));
}

TEST_F(TreeFields, ANodeListIsLoadedOnceAndSearchedInMemory)
{
    openCompany(5, 5);
    rows().append();
    ASSERT_EQ(setField("ARB_SUCU", QStringLiteral("3")), QString());
    // Gone from the database, still in the list loaded for the company.
    server->backend().execute(QStringLiteral("DELETE FROM IC_ARBOL WHERE EMP_CODI = 5 AND TAR_CODI = 2"), {}, {});
    EXPECT_EQ(setField("ARB_CSUC", QStringLiteral("02")), QString());
    // The change of company closes it: the next check loads it again.
    module->QryIcArbolSucu.close();
    EXPECT_EQ(setField("ARB_SUCU", QStringLiteral("4")), QStringLiteral("Consecutivo de Sucursal No Existe En la Base de Datos!!!"));
}

struct ScrollCase {
    const char *name;
    const char *condition;
    int runningNumber; // 0: stay on the first row
    QStringList calls;
};

void PrintTo(const ScrollCase &c, std::ostream *out) { *out << c.name; }

class RowChange : public TreeFields, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(RowChange, SwitchesTheScreenToTheRowsType)
{
    const ScrollCase &c = GetParam();
    ui::application().setTag(5);
    rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE %1 ORDER BY RMT_DISE").arg(QLatin1String(c.condition))});
    rows().open();
    if (c.runningNumber) {
        screen->calls.clear();
        ASSERT_TRUE(rows().locate(QStringLiteral("RMT_DISE"), {c.runningNumber}));
    }
    EXPECT_EQ(screen->calls, c.calls);
}

const QStringList kEmployeeLayout = {QStringLiteral("CambiarTipo(0)"), QStringLiteral("ActivarCentrodeCosto(false)")};
const QStringList kThirdPartyLayout = {QStringLiteral("CambiarTipo(1)"), QStringLiteral("ActivarCentrodeCosto(true)")};

const ScrollCase kScrolls[] = {
    {"OpenOnAnEmployee", "COD_EMPR = 5", 0, kEmployeeLayout},
    {"MoveToAThirdParty", "COD_EMPR = 5", 5, kThirdPartyLayout},
    // No row, no "E": the layout for third parties.
    {"OpenEmpty", "COD_EMPR = 99", 0, kThirdPartyLayout},
};

INSTANTIATE_TEST_SUITE_P(Store, RowChange, ::testing::ValuesIn(kScrolls),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TreeFields, WithoutAScreenTheRowsCannotBeShown)
{
    module->setScreen(nullptr);
    ui::application().setTag(5);
    rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5")});
    EXPECT_EQ(storetest::errorOf([&] { rows().open(); }),
              QStringLiteral(u"DtmNmDiZem: no existe la pantalla de la distribución FrmNmDiZem"));
}

} // namespace
