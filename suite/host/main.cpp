// quelvo-host: logs the user in, loads the plug-in, shows its screen in the host's window
#include "suite/host/Texts.h"
// and unloads the plug-in on exit. See kHostUsage for the command line.
#include "suite/host/HostLogin.h"
#include "suite/host/HostOptions.h"
#include "suite/host/HostVersion.h"
#include "suite/host/ConsoleDialogs.h"
#include "suite/host/ExchangeJob.h"
#include "suite/host/HostWindow.h"
#include "suite/host/PluginLibrary.h"
#include "suite/host/ReportJob.h"
#include "suite/host/CheckJob.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QDir>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif
#include <cstdio>
#include <utility>

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

void printError(const QString &message)
{
    std::fprintf(stderr, "quelvo-host: %s\n", message.toLocal8Bit().constData());
}

QString pluginPath(const host::HostOptions &options)
{
    if (!options.pluginPath.isEmpty())
        return options.pluginPath;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CNmDiZem.qpx"));
}

host::LoadArguments loadArguments(const host::HostOptions &options, const QString &password)
{
    host::LoadArguments arguments;
    arguments.protocol = options.protocol;
    arguments.alias = options.alias;
    arguments.server = options.server;
    arguments.user = options.user.trimmed();
    arguments.password = password;
    arguments.company = core::plainDigits(static_cast<qint64>(options.company));
    arguments.params = options.params;
    arguments.versionAndDate = QStringLiteral("%1;%2").arg(QLatin1String(host::kHostVersion),
                                                          QLatin1String(host::kHostDate));
    return arguments;
}

// The job the command line names, on the loaded screen; returns the exit status.
int runJob(QWidget &form, const host::HostOptions &options)
{
    if (!options.exportFile.isEmpty()) {
        host::exportRows(form, options.exportFile, options.delimiter);
        return 0;
    }
    if (!options.importFile.isEmpty())
        return host::importRows(form, options.importFile, options.dryRun, options.replace) == 0 ? 0 : kFailed;
    if (!options.checkFile.isEmpty())
        return host::writeCheck(form, options.checkFile) > 0 ? host::kCheckFoundFaults : 0;
    host::writeReportPdf(form, options.pdfFile);
    return 0;
}

// From the login to the end of the event loop; returns the exit status. The password goes
// no further than the load entry, which keeps its own copy.
int runScreen(const host::HostOptions &options, QString password)
{
    host::HostLogin(options).check(password);

    host::PluginLibrary plugin(pluginPath(options));
    const quintptr handle = plugin.load(loadArguments(options, std::exchange(password, QString())));
    if (handle == 0) {
        // The plug-in has shown why; the unload entry releases what it made before failing.
        plugin.unload();
        printError(host::texts::screenNotOpened(plugin.path()));
        return kFailed;
    }
    QWidget *form = QWidget::find(static_cast<WId>(handle));
    if (!form)
        throw core::Error(host::texts::notAWindow(plugin.path(), handle));

    if (options.isJob()) {
        // The error may come from code of the plug-in's own libraries, which the unload takes
        // away: only its text goes past the unload.
        QString failure;
        int status = 0;
        try {
            status = runJob(*form, options);
        } catch (const std::exception &error) {
            const auto *known = dynamic_cast<const core::Error *>(&error);
            failure = known ? known->message() : QString::fromLocal8Bit(error.what());
        }
        plugin.unload();
        if (!failure.isEmpty())
            throw core::Error(failure);
        return status;
    }

    host::HostWindow window(form, options.user.trimmed(), options.company);
    QObject::connect(&window, &host::HostWindow::formAreaResized, &window, [&plugin](QSize size, bool heightOnly) {
        if (heightOnly)
            plugin.resizeHeight(size.height());
        else
            plugin.resize(size.width(), size.height());
    });
    // The end of the user's session asks as the window's close does, and a form that keeps
    // its row stops the logout. Qt's own quit closes the window, which asks the form itself.
#if QT_CONFIG(sessionmanager)
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager &session) {
        if (!session.allowsInteraction())
            return;
        const bool agrees = window.formAgreesToClose();
        session.release();
        if (!agrees)
            session.cancel();
    });
#endif
    window.show();
    const int status = QApplication::exec();
    // The form goes back to the plug-in, whose unload entry frees it.
    window.releaseForm();
    plugin.unload();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    host::HostOptions options;
    QString password;
    try {
        options = host::parseHostOptions(args);
        if (options.help) {
            std::fputs(host::kHostUsage, stdout);
            return 0;
        }
        password = host::passwordFromEnvironment();
    } catch (const host::UsageError &error) {
        printError(error.message());
        std::fputs(host::texts::seeHelp(), stderr);
        return kBadUsage;
    }
    // The plug-in's framework opens its own connection from the login values, which carry no
    // port: libpq reads it from PGPORT, in this process as in the host's own login.
    if (options.port != 0)
        qputenv("PGPORT", QByteArray::number(options.port));
    const bool job = options.isJob();
    // A job opens no window: it runs where no display is, and nobody answers its boxes.
    if (job && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The one application object of the process, shared with the plug-in. It gets no
    // arguments: Qt would take some of ours as its own (--plugin loads a Qt plug-in); the
    // platform is chosen through QT_QPA_PLATFORM.
    int qtArgc = 1;
    ui::GuiApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvo"));
    if (job)
        ui::setDialogService(std::make_unique<host::ConsoleDialogs>());
    try {
        return runScreen(options, std::move(password));
    } catch (const core::Error &error) {
        printError(error.message());
        return kFailed;
    } catch (const std::exception &error) {
        printError(QString::fromLocal8Bit(error.what()));
        return kFailed;
    }
}
