/*
 * Runs the desktops in three phases: start all, poll until each has written its ready file, then
 * create the go file and collect results in argument order. A failure in any phase is recorded
 * with ADD_FAILURE, kills the desktops started so far and returns early, so callers must check for
 * failure before relying on the outcomes.
 */
#include "tests/desktops/DesktopRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace desktoptest {

namespace {

using Desktops = std::vector<std::unique_ptr<QProcess>>;

void stop(Desktops &desktops)
{
    for (const auto &desktop : desktops) {
        desktop->kill();
        desktop->waitForFinished();
    }
}

} // namespace

std::string transcript(const Outcome &outcome)
{
    return (outcome.lines.join(u'\n') + u'\n' + outcome.errors).toStdString();
}

std::vector<Outcome> runAtOnce(const std::vector<QStringList> &arguments, const QProcessEnvironment &environment,
                               const QString &barrier, int deadlineMs)
{
    // Sized first, so an early return still has one entry per argument list, with exitCode -1
    // where nothing was gathered.
    std::vector<Outcome> outcomes(arguments.size());
    Desktops desktops;
    for (const QStringList &args : arguments) {
        auto &desktop = desktops.emplace_back(std::make_unique<QProcess>());
        desktop->setProcessEnvironment(environment);
        desktop->start(QStringLiteral(QUELVO_TEST_DESKTOP), args);
        if (!desktop->waitForStarted(deadlineMs)) {
            ADD_FAILURE() << desktop->errorString().toStdString();
            stop(desktops);
            return outcomes;
        }
    }

    // One limit shared by all desktops for getting ready; the waits for start and end count anew
    // for each.
    const QDeadlineTimer deadline(deadlineMs);
    for (const auto &desktop : desktops) {
        const QString ready = QStringLiteral("%1.%2.ready").arg(barrier).arg(desktop->processId());
        while (!QFileInfo::exists(ready)) {
            // A desktop that has ended writes no ready file, so this stops the wait before the
            // limit.
            if (desktop->state() == QProcess::NotRunning || deadline.hasExpired()) {
                ADD_FAILURE() << "a desktop never reached its save:\n" << desktop->readAllStandardError().toStdString();
                stop(desktops);
                return outcomes;
            }
            QThread::msleep(10);
        }
    }
    QFile go(barrier + QStringLiteral(".go"));
    if (!go.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << go.errorString().toStdString();
        stop(desktops);
        return outcomes;
    }
    // The file's existence is the signal; it stays empty.
    go.close();

    for (size_t i = 0; i < desktops.size(); ++i) {
        QProcess &desktop = *desktops[i];
        if (!desktop.waitForFinished(deadlineMs)) {
            ADD_FAILURE() << "a desktop did not end";
            stop(desktops);
            return outcomes;
        }
        // The exit code means nothing after a crash, so -1 marks it.
        outcomes[i].exitCode = desktop.exitStatus() == QProcess::NormalExit ? desktop.exitCode() : -1;
        outcomes[i].lines = QString::fromUtf8(desktop.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        outcomes[i].errors = QString::fromUtf8(desktop.readAllStandardError());
    }
    return outcomes;
}

} // namespace desktoptest
