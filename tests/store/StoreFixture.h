#pragma once
// The demo database of its own per test on one engine, the server connected to it the way a
// desktop connects, and the two data modules on that server, owned as the load entry owns them.
// DemoStore runs on SQLite; DemoStoreOn<Param> takes the engine from the test's parameter (an
// Engine, or a tuple of an Engine and a case) and skips PostgreSQL, saying why, without a cluster.
#include "tests/support/QtPrinters.h"
#include "store/DNmDiZem.h"
#include "tests/support/ModuleSession.h"
#include "suite/demo/DemoData.h"
#include "tests/postgres/EngineDatabase.h"
#include "tests/support/Errors.h"
#include "suite/server/AppServer.h"
#include "platform/core/Error.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

namespace storetest {

using enginetest::Engine;

inline Engine engineOf(Engine engine) { return engine; }
template <typename Case>
Engine engineOf(const std::tuple<Engine, Case> &param) { return std::get<0>(param); }

class DemoStoreBase : public ::testing::Test {
protected:
    virtual Engine engine() const = 0;

    // Subclasses that set up more return early when this skipped (IsSkipped()).
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(engine());
        database = std::make_unique<enginetest::EngineDatabase>(engine(), enginetest::EngineDatabase::Contents::DemoData);
        server = server::connectServer(database->connectionParams());
        session = std::make_unique<testsupport::ModuleSession>(*server);
        module = &session->module();
        libre = &session->libre();
        screen = &session->screen();
    }

    // The demo's rows of one company, with the screen's company chosen and its accounting code set.
    void openCompany(int company, int accountingCompany)
    {
        ui::application().setTag(company);
        module->gEmpresaZemar = accountingCompany;
        rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = %1 ORDER BY RMT_DISE").arg(company)});
        rows().open();
    }
    void gotoRow(int runningNumber)
    {
        ASSERT_TRUE(rows().locate(QStringLiteral("RMT_DISE"), {runningNumber})) << runningNumber;
    }
    SClientDataSet &rows() const { return module->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromUtf8(name)); }

    std::unique_ptr<enginetest::EngineDatabase> database;
    std::unique_ptr<server::AppServer> server;
    std::unique_ptr<testsupport::ModuleSession> session; // goes before the server
    TDtmNmDiZem *module = nullptr;
    TDtmGnLibre *libre = nullptr;
    testsupport::StubScreen *screen = nullptr;
};

class DemoStore : public DemoStoreBase {
protected:
    Engine engine() const override { return Engine::SQLite; }
};

template <typename Param>
class DemoStoreOn : public DemoStoreBase, public ::testing::WithParamInterface<Param> {
protected:
    Engine engine() const override { return engineOf(this->GetParam()); }
};

// The cases of a table crossed with the engines, named "<engine>_<case>".
#define INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(fixture, cases)                                                \
    INSTANTIATE_TEST_SUITE_P(Store, fixture,                                                                   \
                             ::testing::Combine(::testing::ValuesIn(::enginetest::kEngines),                   \
                                                ::testing::ValuesIn(cases)),                                   \
                             [](const auto &info) { return ::enginetest::engineCaseName(info); })
#define INSTANTIATE_STORE_ON_BOTH_ENGINES(fixture)                                                             \
    INSTANTIATE_TEST_SUITE_P(Store, fixture, ::testing::ValuesIn(::enginetest::kEngines),                      \
                             ::enginetest::engineOnlyName)


using testsupport::errorOf;

} // namespace storetest
