// What a new row starts with, the stamps of an edit, and the checks before a save: the tree
// pairs, the share, the contract or third party, the cost centre, the running number and the
// share total, all through the data module's own events over the demo database.
#include "tests/store/StoreFixture.h"
#include "platform/db/RemoteServer.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingDialogs.h"

#include <gmock/gmock.h>

namespace {

using TreeEditor = DistributionScreen::TreeEditor;

const QString kWarning = QStringLiteral(u"Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero");
const QString kAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");

// A node of the demo's tree under company 5 for each line of the row.
struct Node {
    int consecutive;
    const char *code;
};
constexpr Node kBranch02{3, "02"}, kProject003{12, "P003"}, kArea02{21, "02"};

using enginetest::Engine;

// The server as the module reaches it, counting the saves sent: the server sums the shares
// again, so only this tells a refusal of the desktop's own from one of the server.
class CountingServer final : public db::RemoteServer {
public:
    explicit CountingServer(db::RemoteServer &server) : m_server(server) {}
    db::ColumnStore open(const QString &provider, const QString &commandText, const db::Params &params) override
    {
        return m_server.open(provider, commandText, params);
    }
    db::StoredRows applyUpdates(const QString &provider, const db::Delta &delta) override
    {
        ++saves;
        return m_server.applyUpdates(provider, delta);
    }
    QVariant call(const QString &method, QVariantList &args) override { return m_server.call(method, args); }

    int saves = 0;

private:
    db::RemoteServer &m_server;
};

template <typename Param>
class PostingRulesOn : public storetest::DemoStoreOn<Param> {
protected:
    using storetest::DemoStoreBase::module;
    using storetest::DemoStoreBase::screen;
    using storetest::DemoStoreBase::server;

    void SetUp() override
    {
        storetest::DemoStoreOn<Param>::SetUp();
        if (this->IsSkipped())
            return;
        module->gStCodUsua = QStringLiteral("NOMINA");
        rows().setApplyOnPost(true); // as the screen's base form sets it
        sent = std::make_unique<CountingServer>(*server);
        module->setRemoteServer(sent.get());
    }

    void TearDown() override
    {
        if (module)
            module->setRemoteServer(server.get()); // the counter goes before the module
    }

    // The company is its own accounting company.
    void openCompany(int company) { storetest::DemoStoreBase::openCompany(company, company); }
    using storetest::DemoStoreBase::rows;
    using storetest::DemoStoreBase::field;

    // The fields in the order the lookups set them: identification, contract, then each tree
    // line's consecutive before its code.
    void fillRow(const char *type, double person, const char *contract, double share)
    {
        if (QLatin1String(type) != QLatin1String("E"))
            field("TIP_TERC").setAsString(QString::fromLatin1(type));
        field("COD_EMPL").setAsFloat(person);
        if (contract)
            field("NRO_CONT").setAsString(QString::fromLatin1(contract));
        for (const auto &[consecutive, code, node] : {std::tuple{"ARB_SUCU", "ARB_CSUC", kBranch02},
                                                      std::tuple{"ARB_PROY", "ARB_CPRO", kProject003},
                                                      std::tuple{"ARB_AREA", "ARB_CARE", kArea02}}) {
            field(consecutive).setAsInteger(node.consecutive);
            field(code).setAsString(QString::fromLatin1(node.code));
        }
        if (share >= 0)
            field("DIS_PORC").setAsFloat(share);
    }

    // A new row of the person saved; the error's message, or empty when it was stored.
    QString save(const char *type, double person, const char *contract, double share)
    {
        rows().append();
        fillRow(type, person, contract, share);
        return postMessage();
    }

    QString postMessage()
    {
        try {
            rows().post();
        } catch (const core::Error &error) {
            return error.message();
        }
        return {};
    }

    double storedShares(double person, const char *contract)
    {
        double total = 0;
        const db::RowSet stored = server->backend().query(
            QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM WHERE COD_EMPR = 5 AND COD_EMPL = %1 AND NRO_CONT = %2")
                .arg(server->backend().placeholder(1), server->backend().placeholder(2)),
            {person, QString::fromLatin1(contract)});
        for (const db::Row &row : stored.rows)
            total += row[0].toDouble();
        return total;
    }

    ui::RecordingDialogs::Scope dialogs;
    std::unique_ptr<CountingServer> sent;
};

using PostingRules = PostingRulesOn<Engine>;

// A table of cases crossed with the engines.
template <typename Case>
class PostingRulesCase : public PostingRulesOn<std::tuple<Engine, Case>> {
protected:
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

struct NewRowCase {
    const char *name;
    int company;
    int accountingCompany;
};

void PrintTo(const NewRowCase &c, std::ostream *out) { *out << c.name; }

class NewRow : public PostingRulesCase<NewRowCase> {};

TEST_P(NewRow, StartsWithItsStampsCompanyAndType)
{
    const NewRowCase &c = testCase();
    storetest::DemoStoreBase::openCompany(c.company, c.accountingCompany);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    rows().append();

    EXPECT_EQ(field("ACT_USUA").asString().trimmed(), QStringLiteral("NOMINA"));
    EXPECT_GE(field("ACT_HORA").asDateTime(), before);
    EXPECT_EQ(field("ACT_ESTA").asString(), QStringLiteral("A"));
    EXPECT_EQ(field("COD_EMPR").asInteger(), c.company);
    EXPECT_EQ(field("TIP_TERC").asString(), QStringLiteral("E"));
    for (const char *empty : {"DIS_PORC", "DIS_FIJA", "COD_CCOS", "RMT_DISE", "COD_EMPL", "NRO_CONT"})
        EXPECT_TRUE(field(empty).isNull()) << empty;
}

const NewRowCase kNewRows[] = {
    {"CompanyOfItsOwnTree", 5, 5},
    // The row belongs to the company chosen, not to the accounting company of its tree.
    {"Company669WithItsTreeUnder12", 669, 12},
};

INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(NewRow, kNewRows);

TEST_P(PostingRules, AnEditStampsTheChangeAndCancelDropsTheStamp)
{
    openCompany(5);
    const QString storedUser = field("ACT_USUA").asString();
    rows().edit();
    EXPECT_EQ(field("ACT_USUA").asString().trimmed(), QStringLiteral("NOMINA"));
    EXPECT_EQ(field("ACT_ESTA").asString(), QStringLiteral("M"));
    rows().cancel();
    EXPECT_EQ(field("ACT_USUA").asString(), storedUser);
    EXPECT_EQ(field("ACT_ESTA").asString(), QStringLiteral("A"));
}

// Shares of one person saved one after another through the module; the last one decides.
struct ShareCase {
    const char *name;
    const char *type;
    double person;
    const char *contract;
    std::vector<double> earlier; // saved first, in order, with their warnings
    double share;
    enum { Silent, Warned, Refused } outcome;
};

void PrintTo(const ShareCase &c, std::ostream *out) { *out << c.name; }

class ShareRule : public PostingRulesCase<ShareCase> {};

TEST_P(ShareRule, LastSaveOfThePerson)
{
    const ShareCase &c = testCase();
    openCompany(5);
    for (double share : c.earlier)
        ASSERT_EQ(save(c.type, c.person, c.contract, share), QString()) << share;
    dialogs->clear();
    const int count = rows().recordCount();
    const int saves = sent->saves;

    const QString message = save(c.type, c.person, c.contract, c.share);

    if (c.outcome == ShareCase::Refused) {
        EXPECT_EQ(message, kAbove);
        EXPECT_EQ(sent->saves, saves) << "refused by the desktop before anything is sent";
        EXPECT_EQ(rows().state(), db::DataSetState::Insert);
        EXPECT_EQ(field("DIS_PORC").asFloat(), c.share);
    } else {
        EXPECT_EQ(message, QString());
        EXPECT_EQ(rows().state(), db::DataSetState::Browse);
        EXPECT_EQ(rows().recordCount(), count + 1);
    }
    EXPECT_EQ(dialogs->texts(), c.outcome == ShareCase::Warned ? QStringList{kWarning} : QStringList{});
}

// Employee 1020304050's contract 5-0006 has no rows in the demo; 100234567890 holds 100 on
// 5-0003 and 60 on 5-0004; third party 800123456 holds 30 + 70.
const ShareCase kShareCases[] = {
    {"SixtyAloneWarnsAndIsStored", "E", 1020304050, "5-0006", {}, 60, ShareCase::Warned},
    {"FortyBesideSixtyIsSilent", "E", 1020304050, "5-0006", {60}, 40, ShareCase::Silent},
    {"AThirdRowOfAHundredthIsRefused", "E", 1020304050, "5-0006", {60, 40}, 0.01, ShareCase::Refused},
    {"AThirdRowOfOneIsRefused", "E", 1020304050, "5-0006", {60, 40}, 1, ShareCase::Refused},
    {"WithinTheToleranceIsSilent", "E", 1020304050, "5-0006", {60}, 40.0005, ShareCase::Silent},
    // The ceiling itself, in one row so that no sum rounds it: "above" is strict.
    {"ExactlyAtTheCeilingIsSilent", "E", 1020304050, "5-0006", {}, 100.001, ShareCase::Silent},
    {"PastTheToleranceIsRefused", "E", 1020304050, "5-0006", {60}, 40.0011, ShareCase::Refused},
    {"JustBelowAHundredWarns", "E", 1020304050, "5-0006", {60}, 39.9999, ShareCase::Warned},
    // 5-0003's full 100 does not count for 5-0004.
    {"ContractsOfOneEmployeeSummedApart", "E", 100234567890, "5-0004", {}, 40, ShareCase::Silent},
    // Whatever NRO_CONT says, a third party's rows are all summed.
    {"ThirdPartySummedOverAllItsRows", "T", 800123456, nullptr, {}, 0.01, ShareCase::Refused},
};

INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(ShareRule, kShareCases);

// A person who is both an employee and a third party of the company (Ana Lucía, employee
// 1020304050, made a third party too): the shares of each kind are summed apart, so the
// employee's contract rows do not count against the third party's, nor the other way round.
TEST_P(PostingRules, APersonWhoIsBothHasEachKindsSharesSummedApart)
{
    database->execute(QStringLiteral("INSERT INTO GN_TERCE (cod_empr, cod_terc, nom_terc, ape_terc) "
                                     "VALUES (5, 1020304050, 'Ana Lucía', 'Restrepo Vélez')"));
    openCompany(5);
    ASSERT_EQ(save("E", 1020304050, "5-0006", 50), QString());
    dialogs->clear();
    EXPECT_EQ(save("T", 1020304050, nullptr, 60), QString()) << "the contract's 50 is not the third party's";
    EXPECT_EQ(dialogs->texts(), QStringList{kWarning}); // 60 alone
    dialogs->clear();
    EXPECT_EQ(save("T", 1020304050, nullptr, 40), QString());
    EXPECT_TRUE(dialogs->texts().isEmpty()); // 60 + 40
    EXPECT_EQ(save("E", 1020304050, "5-0006", 50), QString());
    EXPECT_TRUE(dialogs->texts().isEmpty()); // 50 + 50, whatever the third party holds
    EXPECT_EQ(save("T", 1020304050, nullptr, 1), kAbove);
    EXPECT_EQ(sent->saves, 4) << "the last refused by the desktop before anything was sent";
}

TEST_P(PostingRules, AnEditLeavesItsOwnOldShareOutOfTheSum)
{
    // Rows 1 and 2 of company 5 are contract 5-0001 at 60 and 40.
    openCompany(5);
    ASSERT_TRUE(rows().locate(QStringLiteral("RMT_DISE"), {2}));
    rows().edit();
    field("DIS_PORC").setAsFloat(50);
    EXPECT_EQ(postMessage(), kAbove);
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);

    field("DIS_PORC").setAsFloat(40);
    EXPECT_EQ(postMessage(), QString());
    EXPECT_EQ(field("RMT_DISE").asInteger(), 2); // an edit keeps its number
    EXPECT_EQ(storedShares(79456123, "5-0001"), 100.0);
}

TEST_P(PostingRules, RunningNumberIsOneMoreThanTheCompanysHighest)
{
    openCompany(5); // rows 1 to 7
    ASSERT_EQ(save("E", 1020304050, "5-0006", 60), QString());
    EXPECT_EQ(field("RMT_DISE").asInteger(), 8);
    ASSERT_EQ(save("E", 1020304050, "5-0006", 40), QString());
    EXPECT_EQ(field("RMT_DISE").asInteger(), 9);
}

TEST_P(PostingRules, ACompanysFirstRowGetsNumberOne)
{
    server->backend().execute(QStringLiteral("DELETE FROM NM_DIZEM WHERE COD_EMPR = 5"), {}, {});
    openCompany(5);
    ASSERT_EQ(save("E", 1020304050, "5-0006", 100), QString());
    EXPECT_EQ(field("RMT_DISE").asInteger(), 1);
}

// A refused save keeps the row in insert with what the handler wrote; corrected, it saves.
TEST_P(PostingRules, AFailedSaveKeepsWhatTheHandlerWrote)
{
    openCompany(5);
    EXPECT_EQ(save("T", 123456, nullptr, 10), QStringLiteral("Tercero No Existe en Base de Datos"));
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(field("NRO_CONT").asString().trimmed(), QString());
    EXPECT_FALSE(field("NRO_CONT").isNull()); // the blank of a third party
    EXPECT_TRUE(field("RMT_DISE").isNull());  // the number comes after the person

    field("COD_EMPL").setAsFloat(900555111); // holds 50 already
    field("DIS_PORC").setAsFloat(60);
    EXPECT_EQ(postMessage(), kAbove);
    EXPECT_EQ(field("RMT_DISE").asInteger(), 8);

    field("DIS_PORC").setAsFloat(50);
    EXPECT_EQ(postMessage(), QString());
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(field("RMT_DISE").asInteger(), 8);
}

struct RefusalCase {
    const char *name;
    const char *type;
    double person;
    const char *contract;
    double share; // negative: left empty
    const char *expected;
};

void PrintTo(const RefusalCase &c, std::ostream *out) { *out << c.name; }

class BeforePostRefusal : public PostingRulesCase<RefusalCase> {};

TEST_P(BeforePostRefusal, StopsTheSave)
{
    const RefusalCase &c = testCase();
    openCompany(5);
    const qint64 stored = server->backend().query(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM"), {}).rows[0][0].toLongLong();

    EXPECT_EQ(save(c.type, c.person, c.contract, c.share), QString::fromUtf8(c.expected));
    EXPECT_EQ(sent->saves, 0) << "refused by the desktop before anything is sent";
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(server->backend().query(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM"), {}).rows[0][0].toLongLong(), stored);
}

const RefusalCase kRefusals[] = {
    // Refused before the required rule would name the field.
    {"EmptyShare", "E", 1020304050, "5-0006", -1, "El valor de Proporción NO puede ser Nulo !!!"},
    {"ContractOfAnotherEmployee", "E", 1020304050, "5-0001", 50, "Empleado y Nro. Contrato No Existe en Base de Datos"},
    // An inactive contract passes: only existence counts. 5-0005 is inactive; 100 + 60 are taken.
    {"InactiveContractPassesToTheShareRule", "E", 100234567890, "5-0005", 101, "El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"},
    {"EmptyIdentificationIsLookedUpAsZero", "E", 0, "5-0006", 50, "Empleado y Nro. Contrato No Existe en Base de Datos"},
    // An employee of the company who is no third party of it.
    {"ThirdPartyMissing", "T", 1020304050, nullptr, 50, "Tercero No Existe en Base de Datos"},
};

INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(BeforePostRefusal, kRefusals);

// The pair checks search the node lists that the field validations loaded.
TEST_P(PostingRules, APairFromTwoNodesIsRefusedBeforeTheSave)
{
    openCompany(5);
    rows().append();
    fillRow("E", 1020304050, "5-0006", 50);
    field("ARB_SUCU").setAsInteger(4); // a branch of its own, but not the one of code 02
    EXPECT_EQ(postMessage(), QStringLiteral(u"Consecutivo o Código de Sucursal No Existe En la Base de Datos!!!"));

    field("ARB_SUCU").setAsInteger(3);
    field("ARB_PROY").setAsInteger(10);
    EXPECT_EQ(postMessage(), QStringLiteral(u"Consecutivo o Código del proyecto No Existe En la Base de Datos!!!"));

    field("ARB_PROY").setAsInteger(12);
    field("ARB_AREA").setAsInteger(24);
    EXPECT_EQ(postMessage(), QStringLiteral(u"Consecutivo o Código de Área No Existe En la Base de Datos!!!"));

    screen->type(TreeEditor::ArbArea, QStringLiteral("2l"));
    EXPECT_EQ(postMessage(), QStringLiteral(u"El valor '2l' no es un número entero válido!!!"));
    screen->forgetTyped();
    field("ARB_AREA").setAsInteger(21);
    EXPECT_EQ(postMessage(), QString());
}

TEST_P(PostingRules, ClosedNodeListsSkipThePairChecks)
{
    // Nothing of the tree was checked since the company was chosen: the lists are closed.
    openCompany(5);
    ASSERT_FALSE(module->QryIcArbolSucu.isActive());
    rows().edit();
    screen->type(TreeEditor::ArbSucu, QStringLiteral("999"));
    field("NRO_PRES").setAsString(QStringLiteral("PRES-1"));
    EXPECT_EQ(postMessage(), QString());
}

struct CostCentreCase {
    const char *name;
    int company;
    double person;
    const char *contract;
    Node branch, project, area;
    int typed;
    int stored;
    const char *disCcos = nullptr; // the company's DIS_CCOS put in its place; nullptr: the demo's
};

void PrintTo(const CostCentreCase &c, std::ostream *out) { *out << c.name; }

class CostCentreOnSave : public PostingRulesCase<CostCentreCase> {};

TEST_P(CostCentreOnSave, TakenFromTheContractWhenTheCompanySaysN)
{
    const CostCentreCase &c = testCase();
    if (c.disCcos)
        database->execute(QStringLiteral("UPDATE NM_PARIC SET DIS_CCOS = ?1 WHERE COD_EMPR = ?2"),
                          {QString::fromLatin1(c.disCcos), c.company});
    // The company's parameter row as the screen's cost-centre switch loads it.
    DtmGnLibre->ReConsultar(module->QryNmParic, {c.company});
    ui::application().setTag(c.company);
    module->gEmpresaZemar = c.company;
    rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = %1").arg(c.company)});
    rows().open();
    rows().append();
    field("COD_EMPL").setAsFloat(c.person);
    field("NRO_CONT").setAsString(QString::fromLatin1(c.contract));
    for (const auto &[consecutive, code, node] : {std::tuple{"ARB_SUCU", "ARB_CSUC", c.branch},
                                                  std::tuple{"ARB_PROY", "ARB_CPRO", c.project},
                                                  std::tuple{"ARB_AREA", "ARB_CARE", c.area}}) {
        field(consecutive).setAsInteger(node.consecutive);
        field(code).setAsString(QString::fromLatin1(node.code));
    }
    field("DIS_PORC").setAsFloat(10);
    field("COD_CCOS").setAsInteger(c.typed);

    EXPECT_EQ(postMessage(), QString());
    EXPECT_EQ(field("COD_CCOS").asInteger(), c.stored);
}

const CostCentreCase kCostCentres[] = {
    // Company 20's DIS_CCOS is "N": contract 20-01 of 1143222333 is in cost centre 200.
    {"CompanyWithNTakesTheContracts", 20, 1143222333, "20-01", {101, "0"}, {201, "PR-01"}, {301, "10"}, 300, 200},
    // Company 5's is "S": contract 5-0006 is in cost centre 40, the typed 10 stays.
    {"CompanyWithSKeepsTheTypedOne", 5, 1020304050, "5-0006", kBranch02, kProject003, kArea02, 10, 10},
    // Only an exact "N" takes the contract's: the comparison counts case and blanks.
    {"LowerCaseNKeepsTheTypedOne", 20, 1143222333, "20-01", {101, "0"}, {201, "PR-01"}, {301, "10"}, 300, 300, "n"},
    {"LowerCaseSKeepsTheTypedOne", 20, 1143222333, "20-01", {101, "0"}, {201, "PR-01"}, {301, "10"}, 300, 300, "s"},
    {"BlankKeepsTheTypedOne", 20, 1143222333, "20-01", {101, "0"}, {201, "PR-01"}, {301, "10"}, 300, 300, " "},
};

INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(CostCentreOnSave, kCostCentres);

} // namespace

namespace {

// A second desktop on the same database: its own server connection and data module,
// saving while the first one is between its checks and its save.
class TwoDesktops : public PostingRules {
protected:
    void SetUp() override
    {
        PostingRules::SetUp();
        if (IsSkipped())
            return;
        otherServer = server::connectServer(database->connectionParams());
        otherSession = std::make_unique<testsupport::ModuleSession>(*otherServer);
        other = &otherSession->module();
        otherSession->actAsDesktop(5);
        openCompany(5);
        other->QryNmDiZem.setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5")});
        other->QryNmDiZem.open();
    }

    // The other desktop saves its row of the contract right after this one's checks passed.
    void otherSavesDuringTheChecks(double share)
    {
        auto checks = rows().beforePost;
        rows().beforePost = [this, checks, share, done = false](db::DataSet &dataSet) mutable {
            checks(dataSet);
            if (std::exchange(done, true))
                return;
            SClientDataSet &theirs = other->QryNmDiZem;
            theirs.append();
            theirs.fieldByName(QStringLiteral("COD_EMPL")).setAsFloat(1020304050);
            theirs.fieldByName(QStringLiteral("NRO_CONT")).setAsString(QStringLiteral("5-0006"));
            for (const auto &[name, value] : {std::pair{"ARB_SUCU", "3"}, std::pair{"ARB_CSUC", "02"},
                                              std::pair{"ARB_PROY", "12"}, std::pair{"ARB_CPRO", "P003"},
                                              std::pair{"ARB_AREA", "21"}, std::pair{"ARB_CARE", "02"}})
                theirs.fieldByName(QString::fromLatin1(name)).setAsString(QString::fromLatin1(value));
            theirs.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(share);
            theirs.post();
        };
    }

    // Both go before the fixture's server and module; the other module before its server.
    std::unique_ptr<server::AppServer> otherServer;
    std::unique_ptr<testsupport::ModuleSession> otherSession;
    TDtmNmDiZem *other = nullptr;
};

TEST_P(TwoDesktops, TheSaveThatLosesTheRunningNumberIsStoredUnderTheNextOneAtOnce)
{
    otherSavesDuringTheChecks(40); // stores number 8, the one this desktop worked out
    rows().append();
    fillRow("E", 1020304050, "5-0006", 60);

    EXPECT_EQ(postMessage(), QString());
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(field("RMT_DISE").asInteger(), 9);
    EXPECT_EQ(other->QryNmDiZem.fieldByName(QStringLiteral("RMT_DISE")).asInteger(), 8);
    EXPECT_EQ(storedShares(1020304050, "5-0006"), 100.0);
}

TEST_P(TwoDesktops, TwoSixtiesForOneContractAtOnceStoreOnlyOne)
{
    // The other desktop's 60 arrives after this one summed the shares: the server's own sum
    // refuses this one, and so does the desktop's on the next try.
    otherSavesDuringTheChecks(60);
    rows().append();
    fillRow("E", 1020304050, "5-0006", 60);

    EXPECT_EQ(postMessage(), kAbove);
    EXPECT_EQ(postMessage(), kAbove);
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(storedShares(1020304050, "5-0006"), 60.0);
}

} // namespace

namespace {

// Two edits that each leave the contract at 100 alone: only the server, summing again after
// the write lock, sees both.
TEST_P(TwoDesktops, TwoEditsThatTogetherPassTheCeilingStoreOnlyTheFirst)
{
    ASSERT_EQ(save("E", 1020304050, "5-0006", 40), QString()); // number 8
    ASSERT_EQ(save("E", 1020304050, "5-0006", 40), QString()); // number 9
    other->QryNmDiZem.close();
    other->QryNmDiZem.open();

    auto checks = rows().beforePost;
    rows().beforePost = [this, checks, done = false](db::DataSet &dataSet) mutable {
        checks(dataSet);
        if (std::exchange(done, true))
            return;
        SClientDataSet &theirs = other->QryNmDiZem;
        ASSERT_TRUE(theirs.locate(QStringLiteral("RMT_DISE"), {9}));
        theirs.edit();
        theirs.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(60);
        theirs.post();
    };
    ASSERT_TRUE(rows().locate(QStringLiteral("RMT_DISE"), {8}));
    rows().edit();
    field("DIS_PORC").setAsFloat(60);

    EXPECT_EQ(postMessage(), kAbove);
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
    EXPECT_EQ(field("DIS_PORC").asFloat(), 60.0);
    EXPECT_EQ(storedShares(1020304050, "5-0006"), 100.0);
}

INSTANTIATE_STORE_ON_BOTH_ENGINES(PostingRules);
INSTANTIATE_STORE_ON_BOTH_ENGINES(TwoDesktops);

} // namespace
