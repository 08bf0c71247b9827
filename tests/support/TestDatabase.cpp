/*
 * Creates the project's tables in a new SQLite file and keeps one connection open on it. The row
 * count and the user helper go through the same query and execute calls as a test's own
 * statements. Other connections reach the file through its path, handed out as connection
 * parameters.
 */
#include "tests/support/TestDatabase.h"
#include "suite/demo/Schema.h"
#include "tests/support/TestPasswords.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

namespace testsupport {

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        throw core::Error(QStringLiteral("Cannot make a temporary folder for the test database"));
    m_path = m_dir.filePath(QStringLiteral("quelvo.db"));
    // Members are destroyed in reverse order, so this connection closes before its folder is
    // removed.
    m_connection = server::openSqliteBackend(m_path, server::SqliteOpenMode::CreateIfMissing);
    for (const QString &statement : demo::createStatements(demo::Dialect::SQLite))
        m_connection->execute(statement, {}, {});
}

server::ConnectionParams TestDatabase::connectionParams() const
{
    server::ConnectionParams params;
    params.protocol = QStringLiteral("sqlite");
    params.alias = m_path;
    return params;
}

void TestDatabase::execute(const QString &sql, const std::vector<QVariant> &values)
{
    m_connection->execute(sql, values, {});
}

db::RowSet TestDatabase::query(const QString &sql, const std::vector<QVariant> &values)
{
    return m_connection->query(sql, values);
}

qint64 TestDatabase::rowCount(const QString &table)
{
    // A table name cannot be a bound value, so it joins the text. COUNT(*) gives one row even for
    // an empty table.
    const db::RowSet rows = query(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return db::valueToInteger(rows.rows.at(0).at(0));
}

void TestDatabase::addUser(const QString &code, const QString &password, const QString &userType,
                           const std::vector<int> &companies)
{
    // The code serves as the name too. An empty company list adds the user alone.
    execute(QStringLiteral("INSERT INTO GN_USUAR (COD_USUA, NOM_USUA, PAS_HASH, TIP_USUA) VALUES (?1, ?2, ?3, ?4)"),
            {code, code, hashPassword(password), userType});
    for (int company : companies)
        execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES (?1, ?2)"), {code, company});
}

} // namespace testsupport
