#pragma once
// A fresh SQLite database file per test, made from the project's schema in a temporary
// folder that goes away with the object; the test fills it with its own small fixture.
// Threading: the test's thread. Ownership: owns the folder and one connection of its own,
// which stands for "another user" next to the connections the test opens.
#include "suite/server/Backend.h"

#include <QTemporaryDir>
#include <vector>

namespace testsupport {

class TestDatabase {
public:
    TestDatabase(); // raises core::Error when the file or the schema cannot be made

    const QString &path() const { return m_path; }
    // protocol "sqlite", alias the file.
    server::ConnectionParams connectionParams() const;

    // Statements on the database's own connection, values bound by position (?1, ?2, ...).
    void execute(const QString &sql, const std::vector<QVariant> &values = {});
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values = {});
    qint64 rowCount(const QString &table);

    // A user with a salted hash of the password (the tests' round count), allowed to use the
    // given companies.
    void addUser(const QString &code, const QString &password, const QString &userType,
                 const std::vector<int> &companies);

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<server::Backend> m_connection;
};

} // namespace testsupport
