#include "platform/ui/Application.h"

#include "platform/ui/Guard.h"

namespace ui {

namespace {

void releaseAtExit()
{
    Application::instance().releaseOwned();
}

} // namespace

Application::Application()
    // Neither is ever deleted: static destruction runs after Qt is gone; releaseOwned frees the
    // owner's children.
    : m_owner(new QObject), m_events(new ApplicationEvents)
{
    m_owner->setObjectName(QStringLiteral("Application"));
    qAddPostRoutine(releaseAtExit); // runs first in the QApplication's destructor
}

Application &Application::instance()
{
    static Application app;
    return app;
}

void Application::setTag(int tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    emit m_events->tagChanged(tag);
}

void Application::releaseOwned()
{
    // One at a time: an object's destructor may delete a sibling it created.
    while (!m_owner->children().isEmpty())
        delete m_owner->children().constFirst();
}

GuiApplication::GuiApplication(int &argc, char **argv) : QApplication(argc, argv) {}

GuiApplication::~GuiApplication()
{
    Application::instance().releaseOwned();
}

bool GuiApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

} // namespace ui
