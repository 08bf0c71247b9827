#pragma once
// How far a long exchange has got: the step ("rows", "read", "check", "store") and how much of
// it is done. A callback may raise core::SilentAbort to stop the work (a cancelled bar); what
// the step had not finished is then undone.
#include <QString>
#include <functional>

namespace exchange {

using Progress = std::function<void(const QString &step, int done, int total)>;

// Calls the callback at most about a hundred times over a step, and at its end.
class ProgressSteps {
public:
    ProgressSteps(const Progress &progress, QString step, int total)
        : m_progress(progress), m_step(std::move(step)), m_total(total), m_every(total > 100 ? total / 100 : 1)
    {
        report(0);
    }
    void advance(int done)
    {
        if (done == m_total || done % m_every == 0)
            report(done);
    }

private:
    void report(int done)
    {
        if (m_progress)
            m_progress(m_step, done, m_total);
    }

    const Progress &m_progress;
    QString m_step;
    int m_total;
    int m_every;
};

} // namespace exchange
