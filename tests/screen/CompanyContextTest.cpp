// What a change of company sets: the accounting company code (669 takes its COD_EMSE), the
// company row, the armed information labels with their keys, and the node lists closed.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/server/AppServer.h"
#include "suite/controls/TQInfoAyuda.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <QCoreApplication>
#include <QMouseEvent>

using namespace screentest;

namespace {

struct CompanyCase {
    const char *name;
    int company;
    int accountingCode;
};

void PrintTo(const CompanyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CompanyContext : public ScreenTest, public ::testing::WithParamInterface<CompanyCase> {};

TEST_P(CompanyContext, LoginCompanySetsItsContext)
{
    const CompanyCase &c = GetParam();
    ASSERT_NE(load(QStringLiteral("DEMO"), QString::number(c.company)), 0u)
        << dialogs->texts().join(u'\n').toStdString();

    EXPECT_EQ(ui::application().tag(), c.company);
    EXPECT_EQ(DtmNmDiZem->gEmpresaZemar, c.accountingCode);
    // The payroll rows stay those of the company itself.
    for (int company : companiesOfRows())
        EXPECT_EQ(company, c.company);
    SClientDataSet &row = form().CdsGnEmpre;
    ASSERT_TRUE(row.isActive());
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), c.company);
}

INSTANTIATE_TEST_SUITE_P(Demo, CompanyContext,
                         ::testing::Values(
                             // 669 keeps its accounting tree under its COD_EMSE.
                             CompanyCase{"Company669TakesCodEmse", 669, 12},
                             // 5's row names 20's tree in COD_EMSE: only 669 follows it.
                             CompanyCase{"Company5IgnoresItsCodEmse", 5, 5},
                             // No COD_EMSE at all.
                             CompanyCase{"Company20KeepsItsCode", 20, 20}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanyContext, ChangeOfCompanyClosesTheNodeListsAndLoadsTheNewRow)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    TDtmNmDiZem &data = *DtmNmDiZem;
    const std::vector<SClientDataSet *> nodeSets = {&data.QryIcArbolSucu, &data.QryArbolProy, &data.QryArbolArea,
                                                    &data.QryIcArbPr,     &data.QryIcArbSu,   &data.QryIcArbAr};
    for (SClientDataSet *nodes : nodeSets) {
        nodes->paramByName(QStringLiteral("CODEMPR")).setAsInteger(data.gEmpresaZemar);
        if (nodes->params().count() > 1)
            nodes->paramByName(QStringLiteral("ARBCODI")).setAsString(QStringLiteral("01"));
        nodes->open();
    }

    chooseCompany(669);

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(ui::application().tag(), 669);
    EXPECT_EQ(data.gEmpresaZemar, 12);
    // The node lists stay closed until a validation needs them; the name lookups were closed
    // too, and the derived names of the new company's rows ran them again, for its tree.
    for (SClientDataSet *nodes : {&data.QryIcArbolSucu, &data.QryArbolProy, &data.QryArbolArea})
        EXPECT_FALSE(nodes->isActive()) << nodes->name().toStdString();
    for (SClientDataSet *names : {&data.QryIcArbPr, &data.QryIcArbSu, &data.QryIcArbAr}) {
        if (names->isActive()) {
            EXPECT_EQ(names->paramByName(QStringLiteral("CODEMPR")).asInteger(), 12) << names->name().toStdString();
        }
    }
    EXPECT_EQ(form().CdsGnEmpre.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), 669);
    EXPECT_EQ(form().CdsGnEmpre.fieldByName(QStringLiteral("COD_EMSE")).asInteger(), 12);
    const std::vector<int> companies = companiesOfRows();
    EXPECT_EQ(qint64(companies.size()), rowsInDatabase(669));
    for (int company : companies)
        EXPECT_EQ(company, 669);

    chooseCompany(5);
    EXPECT_EQ(data.gEmpresaZemar, 5) << "the accounting code follows the company back";
    EXPECT_EQ(form().CdsGnEmpre.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), 5);
}

// A change of company that fails where the server fails: the screen goes back to the company
// it was in, whose context is set again, and the one failure is shown once (going back used to
// run the failing request again and show its own box).
struct FailedChangeCase {
    const char *name;
    const char *databaseChange;
    const char *shown; // what the one box names
};

void PrintTo(const FailedChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailedCompanyChange : public ScreenTest, public ::testing::WithParamInterface<FailedChangeCase> {};

TEST_P(FailedCompanyChange, ShowsOneBoxAndStaysInThePreviousCompany)
{
    const FailedChangeCase &c = GetParam();
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    const qint64 rows = DtmNmDiZem->QryNmDiZem.recordCount();
    server::ConnectionParams file;
    file.protocol = QStringLiteral("sqlite");
    file.alias = path;
    server::connectServer(file)->backend().execute(QString::fromLatin1(c.databaseChange), {}, {});

    chooseCompany(669);

    ASSERT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs->texts().front().contains(QString::fromLatin1(c.shown))) << dialogs->texts().front().toStdString();
    EXPECT_EQ(ui::application().tag(), 5);
    EXPECT_EQ(form().cmbEmpresa->codigos().at(form().cmbEmpresa->itemIndex()), QStringLiteral("5"));
    EXPECT_EQ(DtmNmDiZem->gEmpresaZemar, 5);
    EXPECT_EQ(DtmNmDiZem->QryNmDiZem.recordCount(), rows);
    for (int company : companiesOfRows())
        EXPECT_EQ(company, 5);
}

INSTANTIATE_TEST_SUITE_P(Server, FailedCompanyChange,
                         ::testing::Values(
                             // The program-path request, the first thing the change asks.
                             FailedChangeCase{"ProgramPathsUnreadable", "DROP TABLE GN_PROGR", "GN_PROGR"},
                             // The company row, read after the accounting code is set.
                             FailedChangeCase{"CompanyRowUnreadable", "DROP TABLE GN_EMPRE", "gn_empre"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A label armed with its program's path and given its keys from the current row.
struct LabelCase {
    const char *label;
    const char *program;
    QStringList fields; // of the current row, in the order of the keys
    QStringList keys;
};

void PrintTo(const LabelCase &c, std::ostream *os)
{
    *os << c.label;
}

class InformationLabel : public ScreenTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(InformationLabel, PressShowsTheProgramPathAndTheKeys)
{
    const LabelCase &c = GetParam();
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    ui::Label *label = component<ui::Label>(QString::fromLatin1(c.label));
    ASSERT_NE(label, nullptr);
    SClientDataSet &rows = DtmNmDiZem->QryNmDiZem;
    ASSERT_FALSE(rows.isEmpty());
    ASSERT_TRUE(form().QInfoAyuda1->isArmed(label));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);

    QStringList expected{QStringLiteral("Programa: /opt/quelvo/programas/") + QString::fromLatin1(c.program)};
    for (int i = 0; i < c.keys.size(); ++i)
        expected << c.keys[i] + QStringLiteral(" = ") + rows.fieldByName(c.fields[i]).displayText();
    EXPECT_EQ(dialogs->texts(), QStringList{expected.join(u'\n')});
}

// Label i takes program i of the request: third parties, cost centres, employees, contracts.
// The third parties' label reads its key from COD_EMPL, where rows of type "T" keep the code.
INSTANTIATE_TEST_SUITE_P(
    FourLabels, InformationLabel,
    ::testing::Values(LabelCase{"LblCOD_TERC", "CGnTerce.qpx", {QStringLiteral("COD_EMPL")}, {QStringLiteral("cod_terc")}},
                      LabelCase{"Lblcod_ccos", "CGnCCost.qpx", {QStringLiteral("COD_CCOS")}, {QStringLiteral("cod_ccos")}},
                      LabelCase{"LblCOD_EMPL", "CBiEmple.qpx", {QStringLiteral("COD_EMPL")}, {QStringLiteral("cod_empl")}},
                      LabelCase{"LblNRO_CONT", "CNmContr.qpx",
                                {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")},
                                {QStringLiteral("cod_empl"), QStringLiteral("nro_cont")}}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
