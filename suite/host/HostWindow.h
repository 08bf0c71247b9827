#pragma once
// The host's main window: the plug-in's form as its central widget, the login and the
// current company in the status bar. It reports each new size of the form's area so the
// host can hand it to the plug-in's resize entries.
// Threading: the user-interface thread. Ownership: the form stays the plug-in's: the
// window borrows it and gives it back (releaseForm) before the plug-in frees it.
#include <QMainWindow>
#include <QPointer>

class QLabel;

namespace host {

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(QWidget *form, const QString &user, int company);
    ~HostWindow() override;

    // Takes the form out of the window, without a parent, hidden; the window closes
    // without deleting it.
    void releaseForm();
    // Whether the form agrees to close: it gets the close event the window gets, so a row the
    // user is typing is saved, dropped or kept as the form asks. True without a form.
    bool formAgreesToClose();

signals:
    // The form's area has a new size; heightOnly when its width is unchanged.
    void formAreaResized(QSize size, bool heightOnly);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The window stays open when the form does not agree.
    void closeEvent(QCloseEvent *event) override;

private:
    // The login in the status bar, with the company the screen is in.
    void showLogin(int company);

    QPointer<QWidget> m_form;
    QString m_user;
    QLabel *m_login = nullptr;
    QSize m_lastSize;
};

} // namespace host
