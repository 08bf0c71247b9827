// A stand-in plug-in with the host's four entries. It writes one line per call into the
// file named by QUELVO_TEST_RECORD, so a test sees what the host passed and in what order.
// QUELVO_TEST_PLUGIN_MODE "refuse": the load fails (handle 0); "show": the load returns a
// form, which then has the host's window resized, first in width, then in height, and closed.
// "stay-then-close" and "stay-then-quit": as "show", but the form refuses the first close it
// is asked for and accepts the second; the window is closed, or the application asked to quit.
#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#define RECORDING_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

QString mode()
{
    return qEnvironmentVariable("QUELVO_TEST_PLUGIN_MODE");
}

void record(const QString &line);

// How the host's window is asked to go away.
void endRun(QWidget *window)
{
    if (mode() == QLatin1String("stay-then-quit"))
        QCoreApplication::quit();
    else
        window->close();
}

// A form that keeps the window open the first time it is asked to close, as a screen with a
// row being typed does when the user stays.
class StayingForm : public QWidget {
protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_stayed) {
            record(QStringLiteral("close asked: closes"));
            event->accept();
            return;
        }
        m_stayed = true;
        record(QStringLiteral("close asked: stays"));
        event->ignore();
        QTimer::singleShot(0, this, [this] {
            record(QStringLiteral("window shown after staying=%1").arg(window()->isVisible() ? QStringLiteral("yes") : QStringLiteral("no")));
            endRun(window());
        });
    }

private:
    bool m_stayed = false;
};

QWidget *form = nullptr;
int stage = 0; // 1: widened, waiting for its resize; 2: heightened, waiting for its resize

void record(const QString &line)
{
    QFile file(qEnvironmentVariable("QUELVO_TEST_RECORD"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

QString text(const char16_t *value)
{
    return value ? QString::fromUtf16(value) : QStringLiteral("<null>");
}

void recordShown()
{
    QWidget *window = form->window();
    const auto *login = window->findChild<QLabel *>(QStringLiteral("LblLogin"));
    record(QStringLiteral("shown title=%1 central=%2 visible=%3 login=%4")
               .arg(window->windowTitle(), window != form && form->parentWidget() ? QStringLiteral("yes") : QStringLiteral("no"),
                    form->isVisible() ? QStringLiteral("yes") : QStringLiteral("no"),
                    login ? login->text() : QStringLiteral("<none>")));
    stage = 1;
    window->resize(window->width() + 120, window->height());
}

void nextStage(int stageDone, void (*action)(QWidget *window))
{
    if (stage != stageDone)
        return;
    stage = stageDone + 1;
    QTimer::singleShot(0, form, [action] { action(form->window()); });
}

QByteArray processEnvironmentBlock()
{
    QFile file(QStringLiteral("/proc/self/environ"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

__attribute__((destructor)) void libraryUnloaded()
{
    record(QStringLiteral("library unloaded"));
}

} // namespace

RECORDING_ENTRY quintptr QOpLoadDllW(quint32 unread, const char16_t *protocol, const char16_t *alias,
                                    const char16_t *server, const char16_t *user, const char16_t *password,
                                    const char16_t *company, const char16_t *params, const char16_t *versionAndDate)
{
    record(QStringLiteral("load unread=%1").arg(unread));
    record(QStringLiteral("protocol=") + text(protocol));
    record(QStringLiteral("alias=") + text(alias));
    record(QStringLiteral("server=") + text(server));
    record(QStringLiteral("user=") + text(user));
    // The password itself stays out of the record.
    record(QStringLiteral("password sha256=") +
           QString::fromLatin1(QCryptographicHash::hash(text(password).toUtf8(), QCryptographicHash::Sha256).toHex()));
    // What a child process would inherit, and what others can read of this one.
    record(QStringLiteral("environment ") + (qEnvironmentVariableIsSet("QUELVO_PASSWORD")
                                                 ? QStringLiteral("holds QUELVO_PASSWORD")
                                                 : QStringLiteral("without QUELVO_PASSWORD")));
    record(QStringLiteral("/proc/self/environ ") + (processEnvironmentBlock().contains(text(password).toLocal8Bit())
                                                        ? QStringLiteral("holds the password")
                                                        : QStringLiteral("without the password")));
    record(QStringLiteral("company=") + text(company));
    record(QStringLiteral("params=") + text(params));
    record(QStringLiteral("version=") + text(versionAndDate));
    record(QStringLiteral("application=%1").arg(qobject_cast<QApplication *>(QCoreApplication::instance())
                                                    ? QStringLiteral("QApplication")
                                                    : QStringLiteral("other")));
    if (mode() == QLatin1String("show"))
        form = new QWidget;
    else if (mode().startsWith(QLatin1String("stay-then-")))
        form = new StayingForm;
    else
        return 0;
    form->setObjectName(QStringLiteral("FrmRecording"));
    QTimer::singleShot(0, form, recordShown);
    return static_cast<quintptr>(form->winId());
}

RECORDING_ENTRY void QOpUnLoadDll()
{
    record(QStringLiteral("unload form=%1").arg(!form                 ? QStringLiteral("none")
                                                 : form->parentWidget() ? QStringLiteral("still in a window")
                                                                        : QStringLiteral("given back")));
    delete form;
    form = nullptr;
}

RECORDING_ENTRY void CambiarTamano(qint32 width, qint32 height)
{
    record(QStringLiteral("size %1 %2").arg(width).arg(height));
    nextStage(1, [](QWidget *window) { window->resize(window->width(), window->height() + 50); });
}

RECORDING_ENTRY void CambiarAltura(qint32 height)
{
    record(QStringLiteral("height %1").arg(height));
    nextStage(2, endRun);
}
