#pragma once
// The one way to the user's eyes: every message box, warning box, error display and modal
// dialog of the program goes through the current dialog service, so that a test can record
// the texts and answer the boxes instead of blocking.
// Threading: the user-interface thread. Ownership: setDialogService takes the service; the
// default one (real message boxes) lives for the whole process.
#include "platform/ui/Export.h"

#include <QMap>
#include <QMessageBox>
#include <QString>
#include <memory>

class QDialog;

namespace ui {

enum class BoxKind { Information, Warning, Error, Question };

// What a box shows and which buttons it offers.
struct MessageBox {
    BoxKind kind = BoxKind::Information;
    QString text;
    QString caption; // empty: the application's name
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Texts of the buttons in place of the platform's own (English unless a translation is
    // loaded); the helpers below give every button its text (texts::buttonTexts), and a
    // button without one shows the program's standard text all the same.
    QMap<QMessageBox::StandardButton, QString> buttonTexts;
};

// The bar of a long operation, shown while the object lives: told what the work is doing and
// how far it has got, asked whether the user cancelled it.
class UI_EXPORT ProgressBox {
public:
    virtual ~ProgressBox();
    virtual void setLabel(const QString &text) = 0;
    // done of total; a total of 0 shows the work busy without a measure.
    virtual void setProgress(int done, int total) = 0;
    virtual bool wasCanceled() const = 0;
};

class UI_EXPORT DialogService {
public:
    virtual ~DialogService();

    // Shows the box and returns the button chosen.
    virtual QMessageBox::StandardButton showBox(const MessageBox &box) = 0;
    // Runs the dialog modally and returns its result (QDialog::Accepted, Rejected, or the
    // value given to done()).
    virtual int execModal(QDialog &dialog) = 0;
    // A progress box with a cancel button over the active window, for the life of the object
    // returned. The default shows nothing and is never cancelled (a job without a window says its
    // progress its own way).
    virtual std::unique_ptr<ProgressBox> showProgress(const QString &label);

    void information(const QString &text, const QString &caption = {});
    // A box with one OK button: the operation goes on after it.
    void warning(const QString &text, const QString &caption = {});
    // The default error display: the message of a refusal.
    void showError(const QString &text);
    QMessageBox::StandardButton question(const QString &text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                         const QString &caption = {},
                                         const QMap<QMessageBox::StandardButton, QString> &buttonTexts = {});
};

// Real message boxes, each centred on the window it belongs to (boxParent()); modal dialogs
// through QDialog::exec.
class UI_EXPORT WidgetDialogs : public DialogService {
public:
    QMessageBox::StandardButton showBox(const MessageBox &box) override;
    int execModal(QDialog &dialog) override;
    // A QProgressDialog, modal to its window, that appears once the work has taken half a second.
    std::unique_ptr<ProgressBox> showProgress(const QString &label) override;

protected:
    // Runs a box or dialog modally and returns its result: QDialog::exec.
    virtual int run(QDialog &dialog);
};

// The window a box is shown over: the modal dialog in front, else the active window, else a
// visible window of the program (a main window before a dialog). A box comes up while no
// window is active (just after a dialog closed, while a window manager hands the activation
// back): without a parent it would stand in the middle of the screen, away from the window.
// nullptr when no window of the program is visible.
UI_EXPORT QWidget *boxParent();

// The current service.
UI_EXPORT DialogService &dialogs();
// Replaces the current service (nullptr: back to real message boxes) and returns the one
// it replaced, so a scope can put it back.
UI_EXPORT std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service);

} // namespace ui
