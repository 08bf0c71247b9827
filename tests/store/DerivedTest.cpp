// The names derived for each distribution row, the contract filled in for an employee, and
// whether the row's process period is marked: all read from the demo database through the server.
#include "tests/store/StoreFixture.h"
#include "platform/core/Convert.h"
#include "platform/ui/Application.h"

#include <gmock/gmock.h>

namespace {

using DistributionRows = storetest::DemoStore;

struct NameCase {
    const char *name;
    int company;
    int accountingCompany;
    int runningNumber; // RMT_DISE of the row within its company
    const char *field;
    const char *expected; // UTF-8, compared without trailing blanks unless exact
    bool exact = false;   // a name cut to its field's size: every character counts
};

void PrintTo(const NameCase &c, std::ostream *out) { *out << c.name; }

class DerivedNames : public DistributionRows, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DerivedNames, FilledFromTheReferenceTables)
{
    const NameCase &c = GetParam();
    openCompany(c.company, c.accountingCompany);
    gotoRow(c.runningNumber);
    const QString text = field(c.field).asString();
    EXPECT_EQ(c.exact ? text : core::trimRight(text), QString::fromUtf8(c.expected));
}

const NameCase nameCases[] = {
    // Row 3 of company 5: contract 5-0003 of employee 100234567890, branch 4, project 11, area 22.
    {"EmployeeFirstNames", 5, 5, 3, "DtfNmbEmple", "Juan Sebastián"},
    {"EmployeeSurnames", 5, 5, 3, "DtfApeEmpl", "Martínez Ospina"},
    {"EmployeeInternalCode", 5, 5, 3, "DtfCodInte", "E00103"},
    {"BranchName", 5, 5, 3, "DtfNmbSucur", "Cali - Granada"},
    {"AreaName", 5, 5, 3, "DtfNmbAreas", "Contabilidad y Finanzas"},
    // Project P002's name has 58 characters; the field holds 40.
    {"ProjectNameCutTo40", 5, 5, 3, "DtfNmbProye", "Renovación del Sistema de Inventarios y ", true},
    {"CostCentreName", 5, 5, 1, "DtfNmbCodCcos", "Administración"},
    // Row 5 of company 5 is third party 800123456, whose names pass 25 characters.
    {"ThirdPartyFirstNamesCutTo25", 5, 5, 5, "DtfNmbEmple", "Servicios Temporales Inte", true},
    {"ThirdPartySurnamesCutTo25", 5, 5, 5, "DtfApeEmpl", "Asociados y Compañía S.A.", true},
    {"ThirdPartyHasNoInternalCode", 5, 5, 5, "DtfCodInte", ""},
    // Company 669 keeps its tree under accounting company 12; its people and cost centres under 669.
    {"TreeOfTheAccountingCompany", 669, 12, 1, "DtfNmbSucur", "Bogotá - Chapinero"},
    {"ProjectOfTheAccountingCompanyCutTo40", 669, 12, 2, "DtfNmbProye", "Outsourcing de Nómina para Clientes Corp", true},
    {"PersonOfTheCurrentCompany", 669, 12, 1, "DtfNmbEmple", "Laura Marcela"},
    {"CostCentreOfTheCurrentCompany", 669, 12, 1, "DtfNmbCodCcos", "Operación de Nómina"},
    // No tree lies under 669 itself: branch "100" names no node there, so the name stays empty.
    {"CodeNamingNoNodeGivesNoName", 669, 669, 1, "DtfNmbSucur", ""},
};

INSTANTIATE_TEST_SUITE_P(Store, DerivedNames, ::testing::ValuesIn(nameCases),
                         [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// The name follows a change of its code while the row is edited, and goes with the code.
TEST_F(DistributionRows, CostCentreNameFollowsItsCode)
{
    openCompany(5, 5);
    gotoRow(1);
    rows().edit();
    field("COD_CCOS").setAsInteger(40);
    EXPECT_EQ(core::trimRight(field("DtfNmbCodCcos").asString()), QStringLiteral("Servicio al Cliente"));
    field("COD_CCOS").clear();
    EXPECT_EQ(field("DtfNmbCodCcos").asString(), QString());
}

class ContractOfEmployee : public DistributionRows {
protected:
    void appendRowFor(int company, double person)
    {
        openCompany(company, company);
        rows().append();
        field("COD_EMPL").setAsFloat(person);
    }
    QString contract() { return core::trimRight(field("NRO_CONT").asString()); }
};

TEST_F(ContractOfEmployee, TakesTheOnlyActiveContract)
{
    appendRowFor(5, 79456123);
    EXPECT_EQ(contract(), QStringLiteral("5-0001"));
    EXPECT_EQ(module->QryTemporal.sql(), QStringList({"select nro_cont from nm_contr", "where cod_empr = 5",
                                                      "  and cod_empl = 79456123", "  and ind_acti = 'A'"}));
}

TEST_F(ContractOfEmployee, LooksInTheCurrentCompany)
{
    appendRowFor(669, 1098765432);
    EXPECT_EQ(contract(), QStringLiteral("669-001"));
}

// Twelve digits must reach the command as digits, not in exponent form.
TEST_F(ContractOfEmployee, TwelveDigitIdentificationTakesOneOfItsActiveContracts)
{
    appendRowFor(5, 100234567890.0);
    EXPECT_EQ(module->QryTemporal.sql().value(2), QStringLiteral("  and cod_empl = 100234567890"));
    EXPECT_THAT(contract(), ::testing::AnyOf(QStringLiteral("5-0003"), QStringLiteral("5-0004")));
}

TEST_F(ContractOfEmployee, LeftEmptyWithoutAnActiveContract)
{
    appendRowFor(5, 52789456); // an inactive contract only
    EXPECT_TRUE(field("NRO_CONT").isNull());
    field("NRO_CONT").clear();
    field("COD_EMPL").setAsFloat(80123456); // no contract at all
    EXPECT_TRUE(field("NRO_CONT").isNull());
    EXPECT_EQ(field("COD_EMPL").asFloat(), 80123456.0);
}

TEST_F(ContractOfEmployee, KeepsAContractAlreadySet)
{
    openCompany(5, 5);
    rows().append();
    field("NRO_CONT").setAsString(QStringLiteral("5-0009"));
    field("COD_EMPL").setAsFloat(79456123);
    EXPECT_EQ(contract(), QStringLiteral("5-0009"));
    EXPECT_TRUE(module->QryTemporal.sql().isEmpty()); // no lookup ran
}

TEST_F(ContractOfEmployee, EmptyingTheIdentificationLooksNothingUp)
{
    openCompany(5, 5);
    rows().append();
    field("COD_EMPL").clear();
    EXPECT_TRUE(field("NRO_CONT").isNull());
    EXPECT_TRUE(module->QryTemporal.sql().isEmpty());
}

struct PeriodCase {
    const char *name;
    int company;
    int runningNumber;
    bool marked;
};

void PrintTo(const PeriodCase &c, std::ostream *out) { *out << c.name; }

class ProcessPeriodMark : public DistributionRows, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(ProcessPeriodMark, MarkedOnlyWhenTheCompanysPeriodSaysS)
{
    const PeriodCase &c = GetParam();
    openCompany(c.company, c.company == 669 ? 12 : c.company);
    gotoRow(c.runningNumber);
    EXPECT_EQ(module->property("MostrarFechasProceso").toBool(), c.marked);
    EXPECT_EQ(module->QryNmAcdis.paramByName(QStringLiteral("cod_empr")).value(), QVariant(c.company));
}

const PeriodCase periodCases[] = {
    {"FebruaryIsMarked", 5, 1, true},
    {"JanuaryIsNot", 5, 4, false},
    // No dates: the zero date-time names no period.
    {"RowWithoutPeriod", 5, 3, false},
    {"MarkedForTheCurrentCompany", 669, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Store, ProcessPeriodMark, ::testing::ValuesIn(periodCases),
                         [](const ::testing::TestParamInfo<PeriodCase> &info) { return std::string(info.param.name); });

TEST_F(DistributionRows, EmptyDatesPassAsTheZeroDateTime)
{
    openCompany(5, 5);
    gotoRow(3);
    EXPECT_FALSE(module->GetMostrarFechasProceso());
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    EXPECT_EQ(module->QryNmAcdis.paramByName(QStringLiteral("fec_desd")).asDateTime(), zero);
    EXPECT_EQ(module->QryNmAcdis.paramByName(QStringLiteral("fec_hast")).asDateTime(), zero);
}

} // namespace
