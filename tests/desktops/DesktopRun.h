#pragma once
// Desktops as processes of quelvo-test-desktop, started together and held before their apply
// by a barrier of files: each writes "<barrier>.<pid>.ready" and waits for "<barrier>.go".
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace desktoptest {

// What one desktop is told to save in demo company 5.
struct Order {
    double person;
    const char *contract;
    double share;
};

struct Outcome {
    int exitCode = -1;
    QStringList lines; // one per attempt
    QString errors;
};

// A desktop's lines and errors, for the message of a failed assertion.
std::string transcript(const Outcome &outcome);

// Starts one desktop per argument list, opens the barrier once every one of them is held
// there, and waits for all to end. A desktop that never gets there or never ends fails the
// test (the others are stopped); the outcomes are then those gathered so far.
std::vector<Outcome> runAtOnce(const std::vector<QStringList> &arguments, const QProcessEnvironment &environment,
                               const QString &barrier, int deadlineMs);

} // namespace desktoptest
