#pragma once
// The process-wide application object of the toolkit: its Tag (the current company code),
// and the owner of the screen objects that a plug-in creates.
// Threading: the user-interface thread. Ownership: the owner's children are deleted when the
// program releases them, or all at once when the QApplication ends.
#include "platform/ui/Export.h"

#include <QApplication>
#include <QObject>

namespace ui {

// Tells who shows the current company (the host's status bar) that it changed.
class UI_EXPORT ApplicationEvents : public QObject {
    Q_OBJECT
signals:
    void tagChanged(int tag);
};

class UI_EXPORT Application {
public:
    static Application &instance();

    int tag() const { return m_tag; }
    // A new value is told through events().tagChanged.
    void setTag(int tag);
    ApplicationEvents *events() const { return m_events; }

    // Parent of forms and data modules created "with the application as owner".
    QObject *owner() const { return m_owner; }
    // Deletes every object the owner still holds.
    void releaseOwned();

private:
    Application();
    int m_tag = 0;
    QObject *m_owner;
    ApplicationEvents *m_events;
};

inline Application &application() { return Application::instance(); }

// The program's QApplication: notify() hands an exception that escaped an event handler to
// the default error display. It is only the last net: handlers run their calls through
// ui::guarded themselves.
class UI_EXPORT GuiApplication : public QApplication {
    Q_OBJECT
public:
    GuiApplication(int &argc, char **argv);
    ~GuiApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
