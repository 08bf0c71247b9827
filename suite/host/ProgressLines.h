#pragma once
// The progress of a job without a window: a line on the standard error stream at each tenth of
// each step, and at its end, "quelvo-host: <job>: <step> <done> de <total>" (texts::progress).
// Threading: the user-interface thread. Ownership: plain object.
#include <QString>

namespace host {

class ProgressLines {
public:
    explicit ProgressLines(const char *job) : m_job(job) {}
    void operator()(const QString &step, int done, int total);

private:
    const char *m_job;
    QString m_step;
    int m_lastTenth = -1;
};

} // namespace host
