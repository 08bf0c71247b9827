/*
 * Thins out a job's progress calls, printing when the step or its completed tenth changes.
 */
#include "suite/host/ProgressLines.h"
#include "suite/host/Texts.h"

#include <cstdio>

namespace host {

void ProgressLines::operator()(const QString &step, int done, int total)
{
    if (step != m_step) {
        m_step = step;
        m_lastTenth = -1;
    }
    // Widened before multiplying to avoid overflow; 27 of 60 gives 4, and an empty total counts as
    // finished.
    const int tenth = total > 0 ? static_cast<int>(qint64(done) * 10 / total) : 10;
    if (tenth == m_lastTenth)
        return;
    m_lastTenth = tenth;
    std::fprintf(stderr, "quelvo-host: %s\n",
                 texts::progress(QLatin1String(m_job), step, done, total).toLocal8Bit().constData());
}

} // namespace host
