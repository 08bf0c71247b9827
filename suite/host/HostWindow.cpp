#include "suite/host/HostWindow.h"
#include "suite/host/Texts.h"
#include "platform/core/Convert.h"
#include "platform/ui/Application.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QStatusBar>

namespace host {

HostWindow::HostWindow(QWidget *form, const QString &user, int company) : m_form(form), m_user(user)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Quelvo"));
    m_login = new QLabel(this);
    m_login->setObjectName(QStringLiteral("LblLogin"));
    statusBar()->addWidget(m_login);
    showLogin(company);
    // The screen's company selector changes the current company, kept in the application's Tag.
    connect(ui::application().events(), &ui::ApplicationEvents::tagChanged, this, &HostWindow::showLogin);
    setCentralWidget(form);
    // Should the plug-in free its form itself, there is nothing left to show.
    connect(form, &QObject::destroyed, this, &QWidget::close, Qt::QueuedConnection);
    resize(form->sizeHint().expandedTo(QSize(800, 600)));
}

HostWindow::~HostWindow()
{
    releaseForm();
}

void HostWindow::showLogin(int company)
{
    m_login->setText(texts::login(m_user, core::plainDigits(static_cast<qint64>(company))));
}

void HostWindow::releaseForm()
{
    if (!m_form)
        return;
    QWidget *form = takeCentralWidget();
    if (form) {
        form->hide();
        form->setParent(nullptr);
    }
    m_form.clear();
}

bool HostWindow::formAgreesToClose()
{
    if (!m_form)
        return true;
    // A child gets no close event of its own when its window closes: it is asked directly.
    QCloseEvent ask;
    QCoreApplication::sendEvent(m_form, &ask);
    return ask.isAccepted();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    if (!formAgreesToClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The layout has placed the central widget by now: its size is the form's area.
    if (!m_form)
        return;
    const QSize size = m_form->size();
    if (size == m_lastSize)
        return;
    const bool heightOnly = m_lastSize.isValid() && size.width() == m_lastSize.width();
    m_lastSize = size;
    emit formAreaResized(size, heightOnly);
}

} // namespace host
