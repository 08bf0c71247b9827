#pragma once
// The demo database in a folder of its own per test, the server connected to it the way a
// desktop connects, and the two data modules on that server, owned as the load entry owns them.
#include "tests/support/QtPrinters.h"
#include "store/DNmDiZem.h"
#include "tests/support/StubScreen.h"
#include "suite/framework/Ugnlibre.h"
#include "suite/demo/DemoData.h"
#include "tests/support/DemoDatabase.h"
#include "suite/server/AppServer.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

namespace storetest {


class DemoStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(path, QStringLiteral("x"));
        server::ConnectionParams connection;
        connection.protocol = QStringLiteral("sqlite");
        connection.alias = path;
        server = server::connectServer(connection);
        module = new TDtmNmDiZem(&owner);
        libre = new TDtmGnLibre(&owner);
        module->setRemoteServer(server.get());
        screen = std::make_unique<testsupport::StubScreen>(*module);
        module->setScreen(screen.get());
    }

    QTemporaryDir dir;
    std::unique_ptr<server::AppServer> server;
    QObject owner; // goes before the server: the modules never outlive it
    TDtmNmDiZem *module = nullptr;
    TDtmGnLibre *libre = nullptr;
    std::unique_ptr<testsupport::StubScreen> screen;
};

// The message of the core::Error the call raises; fails the test when it raises none.
template <typename Call>
QString errorOf(Call &&call)
{
    try {
        call();
    } catch (const core::Error &error) {
        return error.message();
    }
    ADD_FAILURE() << "no core::Error was raised";
    return {};
}

} // namespace storetest
