#pragma once
// A backend that lets a test step in before one chosen call: once armed with N, something
// happens just before the N-th call that would reach the engine (the call fails with a fault
// and the engine never sees it, or the test stops the server), and every other call passes
// through. Counting starts at arming and ends with the first commit that succeeds, so a test
// can strike the 1st, 2nd, ... call of one save until a save makes fewer calls than N and
// passes untouched; what runs after the save (the rows' own refresh) is not the save's.
// Threading: that of the wrapped backend. Ownership: owns the wrapped backend.
#include "suite/server/Backend.h"

#include <functional>
#include <memory>

namespace testsupport {

// What the engines answer when the machine or the network lets a save down.
enum class Fault { Busy, IoError, DiskFull, LostConnection };

inline QString faultMessage(Fault fault)
{
    switch (fault) {
    case Fault::Busy:
        return QStringLiteral("database is locked");
    case Fault::IoError:
        return QStringLiteral("disk I/O error");
    case Fault::DiskFull:
        return QStringLiteral("database or disk is full");
    case Fault::LostConnection:
        return QStringLiteral("server closed the connection unexpectedly");
    }
    return {};
}

class FaultyBackend final : public server::Backend {
public:
    explicit FaultyBackend(std::unique_ptr<server::Backend> engine) : m_engine(std::move(engine)) {}

    // Just before the callth call from now (1: the next one), the action runs, once.
    void beforeCall(int call, std::function<void()> action)
    {
        m_callsLeft = call;
        m_action = std::move(action);
        m_struck.clear();
    }
    // The callth call from now fails with the fault.
    void failCall(int call, Fault fault)
    {
        beforeCall(call, [fault] { throw core::ServerError(faultMessage(fault)); });
    }
    // The call the action ran before ("beginWrite", "commit", ...); empty when none was reached.
    const QString &struckCall() const { return m_struck; }
    bool fired() const { return !m_struck.isEmpty(); }
    server::Backend &engine() { return *m_engine; }

    QString engineName() const override { return m_engine->engineName(); }
    db::ColumnStore selectForClient(const QString &sql, const db::Params &params) override
    {
        countCall("selectForClient");
        return m_engine->selectForClient(sql, params);
    }
    db::ColumnStore selectForClientInto(const QString &sql, const db::Params &params, db::ColumnStore &&room) override
    {
        countCall("selectForClient");
        return m_engine->selectForClientInto(sql, params, std::move(room));
    }
    void setClientTimeLimit(std::chrono::milliseconds limit) override { m_engine->setClientTimeLimit(limit); }
    server::SessionLogin checkSessionLogin(const QString &user, const QString &password) override
    {
        return m_engine->checkSessionLogin(user, password);
    }
    void beginWrite(int companyCode) override
    {
        countCall("beginWrite");
        m_engine->beginWrite(companyCode);
    }
    void commit() override
    {
        countCall("commit");
        m_engine->commit();
        m_callsLeft = 0;
    }
    void rollback() noexcept override { m_engine->rollback(); }
    qint64 execute(const QString &sql, const std::vector<QVariant> &values,
                   const std::vector<db::FieldType> &types) override
    {
        countCall("execute");
        return m_engine->execute(sql, values, types);
    }
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values) override
    {
        countCall("query");
        return m_engine->query(sql, values);
    }
    QString placeholder(int position) const override { return m_engine->placeholder(position); }
    QString matches(const db::Column &column, int position) const override
    {
        return m_engine->matches(column, position);
    }
    qint64 prepareCount() const override { return m_engine->prepareCount(); }

private:
    void countCall(const char *name)
    {
        if (m_callsLeft == 0 || --m_callsLeft > 0)
            return;
        m_struck = QString::fromLatin1(name);
        m_action();
    }

    std::unique_ptr<server::Backend> m_engine;
    int m_callsLeft = 0;
    std::function<void()> m_action;
    QString m_struck;
};

} // namespace testsupport
