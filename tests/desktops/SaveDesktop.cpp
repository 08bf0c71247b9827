// One desktop saving one new distribution row, for the tests that run two of them at once on
// one database file. It builds the data module without a window, fills a row as a user
// would, and holds the save between the module's checks and the apply until the test's
// barrier opens, so that two desktops have worked out the same running number and the same
// share total before either stores its row.
//
// quelvo-test-desktop [--protocol postgres] [--attempts N] [--rows N] DATABASE COMPANY IDENTIFICATION CONTRACT SHARE BARRIER
//
// DATABASE is a SQLite file, or with --protocol postgres the name of a database of the test
// run's cluster (QUELVO_PG_HOST, QUELVO_PG_PORT), signed in as DEMO with the password in
// QUELVO_PASSWORD ("quelvo" when unset), as the host signs in. --attempts: saves tried at most (3),
// as a user who saves again after a refusal. --rows: new rows saved one after another, each as
// the first (1). BARRIER "-": no barrier, each save goes ahead at once.
// Prints one line per attempt: "attempt N refused <message>" or "attempt N stored RMT_DISE=<n>",
// the number the row shows once stored.
// Exit code: 0 stored; 2 every attempt refused, the last by the share rule; 1 any other error.
#include "suite/server/AppServer.h"
#include "tests/support/ModuleSession.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kDefaultAttempts = 3;
constexpr int kBarrierDeadlineMs = 20000;

const QString kShareAbove = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");

struct Arguments {
    bool postgres = false;
    int attempts = kDefaultAttempts;
    int rows = 1;
    QString database;
    int company = 0;
    double person = 0;
    QString contract;
    double share = 0;
    QString barrier;
};

Arguments readArguments(QStringList args)
{
    Arguments a;
    while (args.size() > 2 && args[1].startsWith(QLatin1String("--"))) {
        if (args[1] == QLatin1String("--protocol") && args[2] == QLatin1String("postgres"))
            a.postgres = true;
        else if (args[1] == QLatin1String("--attempts"))
            a.attempts = static_cast<int>(core::textToInteger(args[2]));
        else if (args[1] == QLatin1String("--rows"))
            a.rows = static_cast<int>(core::textToInteger(args[2]));
        else
            throw core::Error(QStringLiteral("unknown option %1 %2").arg(args[1], args[2]));
        args.remove(1, 2);
    }
    if (args.size() != 7)
        throw core::Error(QStringLiteral("usage: quelvo-test-desktop [--protocol postgres] [--attempts N] [--rows N] DATABASE "
                                         "COMPANY IDENTIFICATION CONTRACT SHARE BARRIER"));
    a.database = args[1];
    a.company = static_cast<int>(core::textToInteger(args[2]));
    a.person = core::textToFloat(args[3]);
    a.contract = args[4];
    a.share = core::textToFloat(args[5]);
    a.barrier = args[6];
    return a;
}

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout); // the test reads the lines of a desktop that may still be waiting
}

// The test never opened the barrier: no refusal of a save, so no attempt again.
class BarrierFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Says this desktop is ready, then waits for the test to let every desktop go at once.
void waitForBarrier(const QString &barrier)
{
    QFile ready(QStringLiteral("%1.%2.ready").arg(barrier).arg(QCoreApplication::applicationPid()));
    if (!ready.exists() && !ready.open(QIODevice::WriteOnly))
        throw BarrierFailure(QStringLiteral("cannot write the ready file %1: %2")
                                 .arg(ready.fileName(), ready.errorString())
                                 .toStdString());
    ready.close();
    const QString go = barrier + QStringLiteral(".go");
    const QDeadlineTimer deadline(kBarrierDeadlineMs);
    while (!QFileInfo::exists(go)) {
        if (deadline.hasExpired())
            throw BarrierFailure(
                QStringLiteral("the barrier %1 did not open within %2 ms").arg(go).arg(kBarrierDeadlineMs).toStdString());
        QThread::msleep(10);
    }
}

// The fields in the order the screen's editors and lookups set them: identification, contract,
// then each tree line's consecutive before its code (demo company 5: branch 3 "02", project 12
// "P003", area 21 "02"). TIP_TERC "E" comes from the new-row handler.
void fillRow(db::DataSet &rows, const Arguments &a)
{
    rows.fieldByName(QStringLiteral("COD_EMPL")).setAsFloat(a.person);
    rows.fieldByName(QStringLiteral("NRO_CONT")).setAsString(a.contract);
    for (const auto &[consecutive, code, number, text] : {std::tuple{"ARB_SUCU", "ARB_CSUC", 3, "02"},
                                                         std::tuple{"ARB_PROY", "ARB_CPRO", 12, "P003"},
                                                         std::tuple{"ARB_AREA", "ARB_CARE", 21, "02"}}) {
        rows.fieldByName(QString::fromLatin1(consecutive)).setAsInteger(number);
        rows.fieldByName(QString::fromLatin1(code)).setAsString(QString::fromLatin1(text));
    }
    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(a.share);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const Arguments a = readArguments(QCoreApplication::arguments());
        ui::RecordingDialogs::Scope dialogs; // the warning of a total below 100 must not block

        server::ConnectionParams connection;
        connection.protocol = a.postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
        connection.alias = a.database;
        if (a.postgres) {
            connection.host = qEnvironmentVariable("QUELVO_PG_HOST");
            connection.port = qEnvironmentVariableIntValue("QUELVO_PG_PORT");
            connection.user = QStringLiteral("DEMO");
            connection.password = qEnvironmentVariable("QUELVO_PASSWORD", QStringLiteral("quelvo"));
        }
        const std::unique_ptr<server::AppServer> server = server::connectServer(connection);
        testsupport::ModuleSession session(*server); // after the server: the modules go first
        session.actAsDesktop(a.company);

        SClientDataSet &rows = session.module().QryNmDiZem;
        rows.setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = ") + core::plainDigits(qint64(a.company))});
        rows.open();
        // The module's checks (running number, share total) run first; the apply waits.
        if (a.barrier != QLatin1String("-")) {
            const auto checks = rows.beforePost;
            rows.beforePost = [checks, &a](db::DataSet &dataSet) {
                checks(dataSet);
                waitForBarrier(a.barrier);
            };
        }

        for (int row = 1; row <= a.rows; ++row) {
            rows.append();
            fillRow(rows, a);
            QString lastRefusal;
            bool stored = false;
            for (int attempt = 1; attempt <= a.attempts && !stored; ++attempt) {
                try {
                    rows.post();
                } catch (const core::Error &refusal) {
                    lastRefusal = refusal.message();
                    printLine(QStringLiteral("attempt %1 refused %2").arg(attempt).arg(lastRefusal));
                    continue;
                }
                printLine(QStringLiteral("attempt %1 stored RMT_DISE=%2")
                              .arg(attempt)
                              .arg(rows.fieldByName(QStringLiteral("RMT_DISE")).asInteger()));
                stored = true;
            }
            if (!stored)
                return lastRefusal == kShareAbove ? 2 : 1;
        }
        return 0;
    } catch (const std::exception &error) { // core::Error, or the barrier's failure
        std::fprintf(stderr, "quelvo-test-desktop: %s\n", error.what());
    }
    return 1;
}
