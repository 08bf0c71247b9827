#include "platform/ui/DBEdit.h"

#include "platform/ui/Guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace ui {

namespace {

// Alt and a letter is a caption's accelerator, answered by the window, never a letter of the
// text; one that no caption has does nothing.
bool isAccelerator(const QKeyEvent *event)
{
    const QString text = event->text();
    return (event->modifiers() & Qt::AltModifier) && !text.isEmpty() && text.at(0).isPrint();
}

// Keys that change the text: they need the row in edit first.
bool changesText(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
        || event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString text = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return !command && !text.isEmpty() && text.at(0).isPrint();
}

// Focus moved by the window system, not by the user inside the window: no exit.
bool leavesWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Set while an editor takes the focus back: the widget that was about to get it hears a
// focus-out without ever having had the focus, and must not run its own exit.
bool g_takingFocusBack = false;

} // namespace

DBEdit::DBEdit(QWidget *parent, const QString &name) : QLineEdit(parent)
{
    setObjectName(name);
    m_link.onShow = [this] { showField(); };
    m_link.onStateChange = [this] { updateReadOnly(); };
    m_link.onUpdateData = [this] { writePending(); };
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    updateReadOnly();
}

void DBEdit::setDataSource(db::DataSource *source)
{
    m_link.setDataSource(source);
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_readOnlyRequested = readOnly;
    updateReadOnly();
}

void DBEdit::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QColor DBEdit::color() const
{
    return palette().color(QPalette::Base);
}

void DBEdit::updateReadOnly()
{
    const db::Field *f = m_link.field();
    QLineEdit::setReadOnly(m_readOnlyRequested || !m_link.canModify());
    const int length = f && f->size() > 0 && db::isTextType(f->dataType()) ? f->size() : 32767;
    if (length != maxLength()) // setting it again drops the user's selection
        setMaxLength(length);
}

void DBEdit::showField()
{
    const db::Field *f = m_link.field();
    m_showing = true;
    setText(f ? f->displayText() : QString());
    m_showing = false;
    m_modified = false;
    updateReadOnly();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape drops what was typed since the field was shown; with nothing typed it is the
    // window's key (a dialog closes on it).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_modified) {
        showField();
        selectAll();
        event->accept();
        return;
    }
    if (isAccelerator(event)) {
        event->ignore();
        return;
    }
    if (!isReadOnly() && changesText(event) && !m_link.startEdit()) {
        event->accept(); // the row could not be edited: the key is refused
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::userEdited()
{
    if (m_showing)
        return;
    // Text that arrived without a key (a drop, the context menu) also needs the row in edit.
    if (!m_link.editing() && !m_link.startEdit()) {
        showField();
        return;
    }
    m_modified = true;
}

bool DBEdit::writeText()
{
    if (!m_modified)
        return true;
    db::Field *f = m_link.field();
    const QString pending = text();
    m_modified = false;
    const bool written = f && guarded([f, &pending] { f->setText(pending); });
    if (!written) {
        showField();
        return false;
    }
    return true;
}

void DBEdit::writePending()
{
    if (!m_modified)
        return;
    db::Field *f = m_link.field();
    if (!f)
        return;
    const QString pending = text();
    try {
        f->setText(pending);
        m_modified = false;
    } catch (...) {
        showField(); // the field keeps its value; the post stops and its caller shows why
        throw;
    }
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Taking the focus back undoes a move that was refused: the editor was never left.
    if (onEnter && !g_takingFocusBack && leavesWithinWindow(event->reason()))
        guarded([this] { onEnter(*this); });
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (g_takingFocusBack || !leavesWithinWindow(event->reason()))
        return;
    if (!writeText() || (onExit && !guarded([this] { onExit(*this); })))
        takeFocusBack();
}

void DBEdit::takeFocusBack()
{
    g_takingFocusBack = true;
    setFocus(Qt::OtherFocusReason);
    g_takingFocusBack = false;
}

} // namespace ui
