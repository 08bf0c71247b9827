#pragma once
// The demo database in a file of its own per test, and the application server connected to
// it the way a desktop connects; extra rows go in through a connection of the test's own.
#include "tests/support/QtPrinters.h"
#include "suite/demo/DemoData.h"
#include "tests/support/DemoDatabase.h"
#include "suite/server/AppServer.h"
#include "suite/server/Backend.h"
#include "platform/core/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace controlstest {

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(path, QStringLiteral("x"));
        server::ConnectionParams params;
        params.protocol = QStringLiteral("sqlite");
        params.alias = path;
        server = server::connectServer(params);
    }

    // A statement on a connection of the test's own, values bound by position (?1, ?2, ...).
    void execute(const QString &sql, const std::vector<QVariant> &values = {})
    {
        server::openSqliteBackend(path, server::SqliteOpenMode::OpenExisting)->execute(sql, values, {});
    }
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values = {})
    {
        return server::openSqliteBackend(path, server::SqliteOpenMode::OpenExisting)->query(sql, values);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<server::AppServer> server;
};

} // namespace controlstest
