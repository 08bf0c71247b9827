// Re-running a dataset: values fill the parameters in command order, the dataset is
// reopened on them, and a call that cannot be carried out leaves the dataset as it was.
#include "tests/store/StoreFixture.h"

namespace {

class ReConsultar : public storetest::DemoStore {
protected:
    SClientDataSet &contracts() { return module->QryNmContr; }
    QVariant costCentre() { return contracts().fieldByName(QStringLiteral("COD_CCOS")).value(); }
    void openContract(const char *number)
    {
        libre->ReConsultar(contracts(), {5, 100234567890.0, QString::fromLatin1(number)});
    }
};

TEST_F(ReConsultar, FillsParametersInCommandOrderTypedAsDeclared)
{
    openContract("5-0004");
    const db::Params &params = contracts().params();
    EXPECT_EQ(params[0].value(), QVariant(5));
    EXPECT_EQ(params[1].value(), QVariant(100234567890.0));
    EXPECT_EQ(params[2].value(), QVariant(QStringLiteral("5-0004")));
    EXPECT_EQ(params[2].type(), db::FieldType::String);
    EXPECT_EQ(costCentre(), QVariant(30));
}

TEST_F(ReConsultar, ReopensOnTheNewValues)
{
    openContract("5-0004");
    openContract("5-0003"); // same person, other contract: its own cost centre
    ASSERT_EQ(contracts().recordCount(), 1);
    EXPECT_EQ(costCentre(), QVariant(20));

    openContract("5-9999");
    EXPECT_TRUE(contracts().isActive());
    EXPECT_TRUE(contracts().isEmpty());
}

TEST_F(ReConsultar, UntypedParametersTakeTheTypesOfTheValues)
{
    SClientDataSet &periods = module->QryNmAcdis;
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2024, 1, 31), QTime(0, 0));
    libre->ReConsultar(periods, {from, to, 5});
    EXPECT_EQ(periods.params()[0].type(), db::FieldType::DateTime);
    EXPECT_EQ(periods.params()[2].type(), db::FieldType::Integer);
    EXPECT_EQ(periods.fieldByName(QStringLiteral("IND_ACTU")).asString(), QStringLiteral("N")); // January's
}

struct WrongCount {
    const char *name;
    QVariantList values;
    const char *message;
};

class ReConsultarRefused : public ReConsultar, public ::testing::WithParamInterface<WrongCount> {};

// Short or long, the dataset keeps its open rows and its parameters.
TEST_P(ReConsultarRefused, KeepsTheDataSetAsItWas)
{
    openContract("5-0004");
    EXPECT_EQ(storetest::errorOf([&] { libre->ReConsultar(contracts(), GetParam().values); }),
              QString::fromUtf8(GetParam().message));
    EXPECT_TRUE(contracts().isActive());
    EXPECT_EQ(contracts().params()[2].value(), QVariant(QStringLiteral("5-0004")));
    EXPECT_EQ(costCentre(), QVariant(30));
}

INSTANTIATE_TEST_SUITE_P(
    Store, ReConsultarRefused,
    ::testing::Values(
        // A short list would run with the previous contract number still in place.
        WrongCount{"TooFew", {5, 100234567890.0}, "ReConsultar: QryNmContr tiene 3 parámetros y se dieron 2 valores"},
        WrongCount{"TooMany", {5, 100234567890.0, QStringLiteral("5-0003"), 1},
                   "ReConsultar: QryNmContr tiene 3 parámetros y se dieron 4 valores"},
        WrongCount{"NoneForSome", {}, "ReConsultar: QryNmContr tiene 3 parámetros y se dieron 0 valores"}),
    [](const ::testing::TestParamInfo<WrongCount> &info) { return std::string(info.param.name); });

TEST_F(ReConsultar, ValueThatDoesNotConvertKeepsTheDataSet)
{
    openContract("5-0004");
    EXPECT_THROW(libre->ReConsultar(contracts(), {5, QStringLiteral("no es un número"), QStringLiteral("5-0003")}),
                 core::ConversionError);
    EXPECT_TRUE(contracts().isActive());
    EXPECT_EQ(contracts().params()[2].value(), QVariant(QStringLiteral("5-0004")));
    EXPECT_EQ(costCentre(), QVariant(30));
}

// The server's refusal reaches the caller with the server's text.
TEST_F(ReConsultar, ServerRefusalReachesTheCaller)
{
    module->QryTemporal.setSql({QStringLiteral("DELETE FROM NM_DIZEM WHERE COD_EMPR = :CODEMPR")});
    EXPECT_THROW(libre->ReConsultar(module->QryTemporal, {5}), core::ServerError);
    EXPECT_FALSE(module->QryTemporal.isActive());
}

} // namespace
