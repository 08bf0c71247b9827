// A user at the real host's screen, for the tests: preloaded into quelvo-host (LD_PRELOAD),
// it starts with the application object, runs the screen's commands named in
// QUELVO_TEST_COMMANDS (object names of actions or buttons, blank-separated; see runCommand
// for reading a label, checking a scroll area and picking an item) once the host's
// window is shown, then closes the window, so the host unloads the plug-in and ends as after
// a user's session. It answers every box and dialog through the dialog service and writes one
// line for each into the file named by QUELVO_TEST_RECORD:
// - a preview runs the commands of QUELVO_TEST_PREVIEW_COMMANDS, then is closed;
// - a print dialog sends the printer to QUELVO_TEST_FOLDER/printed.pdf; a page setup turns
//   the paper to landscape; a save dialog names QUELVO_TEST_FOLDER/<dialog>.<suffix>; the find
//   dialog asks for "Total"; every other dialog is cancelled; a box gets its default button.
// Its last line, written after every other clean-up of the application object, says whether
// the report library is still loaded: the run covers the plug-in's libraries leaving first.
// It links only what the host links, and print support, which the plug-in's printing loads
// anyway.
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>

namespace {

void record(const QString &line)
{
    QFile file(qEnvironmentVariable("QUELVO_TEST_RECORD"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

QString output(const QString &name)
{
    return QDir(qEnvironmentVariable("QUELVO_TEST_FOLDER")).filePath(name);
}

QStringList commandsOf(const char *variable)
{
    return qEnvironmentVariable(variable).split(u' ', Qt::SkipEmptyParts);
}

// Picks, in the combo box `name`, the item whose text begins with `code` and a blank (a
// company of the selector: "669 - ..."), as the user picks it from the list.
void pickItem(QObject &root, const QString &name, const QString &code)
{
    auto *box = root.findChild<QComboBox *>(name);
    const int index = box ? box->findText(code + u' ', Qt::MatchStartsWith) : -1;
    if (index < 0) {
        record(QStringLiteral("no command ") + name + u':' + code);
        return;
    }
    record(QStringLiteral("command ") + name + u':' + code);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Records the text of the label `name`, as the user reads it.
void readLabel(QObject &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    record(label ? QStringLiteral("command ?%1\nlabel %1: %2").arg(name, label->text())
                 : QStringLiteral("no command ?") + name);
}

// Records which of the widgets placed in the scroll area `name` lie outside what it shows
// without scrolling.
void checkInView(QObject &root, const QString &name)
{
    const auto *box = root.findChild<QScrollArea *>(name);
    if (!box || !box->widget()) {
        record(QStringLiteral("no command inview:") + name);
        return;
    }
    const QWidget &view = *box->viewport();
    QStringList outside;
    for (const QWidget *child : box->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden() && !view.rect().contains(QRect(child->mapTo(&view, QPoint(0, 0)), child->size())))
            outside << child->objectName();
    record(QStringLiteral("command inview:%1\nin view %1: %2")
               .arg(name, outside.isEmpty() ? QStringLiteral("all") : QStringLiteral("not ") + outside.join(u' ')));
}

// Triggers the action or clicks the button of that name under `root`; "?NAME" reads a label,
// "inview:NAME" checks a scroll area, "NAME:CODE" picks an item of a combo box.
void runCommand(QObject &root, const QString &name)
{
    if (name.startsWith(u'?'))
        return readLabel(root, name.mid(1));
    if (name.startsWith(QLatin1String("inview:")))
        return checkInView(root, name.mid(7));
    if (const qsizetype colon = name.indexOf(u':'); colon > 0)
        return pickItem(root, name.left(colon), name.mid(colon + 1));
    QObject *command = root.findChild<QObject *>(name);
    if (auto *action = qobject_cast<QAction *>(command)) {
        record(QStringLiteral("command ") + name);
        action->trigger();
    } else if (auto *button = qobject_cast<QAbstractButton *>(command)) {
        record(QStringLiteral("command ") + name);
        button->click();
    } else {
        record(QStringLiteral("no command ") + name);
    }
}

class Answers : public ui::DialogService {
public:
    QMessageBox::StandardButton showBox(const ui::MessageBox &box) override
    {
        record(QStringLiteral("box ") + box.text);
        return box.defaultButton != QMessageBox::NoButton ? box.defaultButton : QMessageBox::Ok;
    }

    int execModal(QDialog &dialog) override
    {
        const int result = answer(dialog);
        record(QStringLiteral("dialog %1 \"%2\" %3")
                   .arg(dialog.objectName(), dialog.windowTitle(),
                        result == QDialog::Accepted ? QStringLiteral("accepted") : QStringLiteral("cancelled")));
        dialog.done(result);
        return result;
    }

private:
    static int answer(QDialog &dialog)
    {
        // The preview is known by name: its class lives in the report library, which this
        // library must not keep loaded.
        if (dialog.objectName() == QLatin1String("PreviewWindow")) {
            for (const QString &name : commandsOf("QUELVO_TEST_PREVIEW_COMMANDS"))
                runCommand(dialog, name);
            return QDialog::Rejected;
        }
        // The dialogs' widgets are left alone: done() does not read them into the printer.
        if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(output(QStringLiteral("printed.pdf")));
            return QDialog::Accepted;
        }
        if (auto *page = qobject_cast<QPageSetupDialog *>(&dialog)) {
            page->printer()->setPageOrientation(QPageLayout::Landscape);
            return QDialog::Accepted;
        }
        if (auto *save = qobject_cast<QFileDialog *>(&dialog)) {
            save->selectFile(output(dialog.objectName() + u'.' + save->defaultSuffix()));
            return QDialog::Accepted;
        }
        if (auto *find = qobject_cast<QInputDialog *>(&dialog)) {
            find->setTextValue(QStringLiteral("Total"));
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }
};

// Runs the commands once, after the host's window has been shown.
class Driver : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_started && watched->objectName() == QLatin1String("HostWindow")) {
            m_started = true;
            auto *window = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, window, [window] {
                for (const QString &name : commandsOf("QUELVO_TEST_COMMANDS"))
                    runCommand(*window, name);
                record(QStringLiteral("closing"));
                window->close();
            });
        }
        return false;
    }

private:
    bool m_started = false;
};

void recordReportLibrary()
{
    void *report = dlopen(QUELVO_REPORT_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    record(report ? QStringLiteral("at exit: report library loaded") : QStringLiteral("at exit: report library unloaded"));
    if (report)
        dlclose(report);
}

void start()
{
    // Registered first, so run last of the application object's clean-ups.
    qAddPostRoutine(recordReportLibrary);
    ui::setDialogService(std::make_unique<Answers>());
    QCoreApplication::instance()->installEventFilter(new Driver(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
