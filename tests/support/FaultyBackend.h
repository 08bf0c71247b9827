#pragma once
// A backend that fails one call on purpose: once armed with N, the N-th call that reaches the
// engine raises the fault instead (the engine never sees it), and every other call passes
// through. Counting starts at arming and ends with the first commit that succeeds, so a test
// can fail the 1st, 2nd, ... call of one save until a save makes fewer calls than N and passes
// untouched; what runs after the save (the rows' own refresh) is not the save's.
// Threading: that of the wrapped backend. Ownership: owns the wrapped backend.
#include "suite/server/Backend.h"

#include <memory>

namespace testsupport {

// What the engines answer when the machine or the network lets a save down.
enum class Fault { Busy, IoError, DiskFull, LostConnection };

QString faultMessage(Fault fault);

class FaultyBackend final : public server::Backend {
public:
    explicit FaultyBackend(std::unique_ptr<server::Backend> engine) : m_engine(std::move(engine)) {}

    // The callth call from now fails with the fault (1: the next one).
    void failCall(int call, Fault fault)
    {
        m_callsLeft = call;
        m_fault = fault;
        m_fired = false;
    }
    bool fired() const { return m_fired; }
    server::Backend &engine() { return *m_engine; }

    QString engineName() const override { return m_engine->engineName(); }
    db::RowSet selectForClient(const QString &sql, const db::Params &params) override
    {
        countCall();
        return m_engine->selectForClient(sql, params);
    }
    void setClientTimeLimit(std::chrono::milliseconds limit) override { m_engine->setClientTimeLimit(limit); }
    void beginWrite(int companyCode) override
    {
        countCall();
        m_engine->beginWrite(companyCode);
    }
    void commit() override
    {
        countCall();
        m_engine->commit();
        m_callsLeft = 0;
    }
    void rollback() noexcept override { m_engine->rollback(); }
    qint64 execute(const QString &sql, const std::vector<QVariant> &values,
                   const std::vector<db::FieldType> &types) override
    {
        countCall();
        return m_engine->execute(sql, values, types);
    }
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values) override
    {
        countCall();
        return m_engine->query(sql, values);
    }
    QString placeholder(int position) const override { return m_engine->placeholder(position); }
    QString matches(const db::Column &column, int position) const override
    {
        return m_engine->matches(column, position);
    }

private:
    void countCall()
    {
        if (m_callsLeft == 0 || --m_callsLeft > 0)
            return;
        m_fired = true;
        throw core::ServerError(faultMessage(m_fault));
    }

    std::unique_ptr<server::Backend> m_engine;
    int m_callsLeft = 0;
    Fault m_fault = Fault::Busy;
    bool m_fired = false;
};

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

} // namespace testsupport
