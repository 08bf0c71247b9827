#include "platform/ui/MnemonicKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <vector>

namespace ui {

namespace {

// The letter after a single "&" of the caption, upper-cased; none for "&&" or no "&".
QChar acceleratorOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        ++i; // "&&" shows one "&"
    }
    return {};
}

// A control whose caption carries the letter; a menu title is its bar and its action.
struct Target {
    QWidget *widget = nullptr;
    QAction *menu = nullptr;
};

bool usable(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled();
}

std::vector<Target> targetsOf(QWidget &root, QChar letter)
{
    std::vector<Target> found;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (!usable(widget))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (acceleratorOf(button->text()) == letter)
                found.push_back({button});
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->buddy() && usable(label->buddy()) && acceleratorOf(label->text()) == letter)
                found.push_back({label->buddy()});
        } else if (auto *bar = qobject_cast<QMenuBar *>(widget)) {
            for (QAction *action : bar->actions())
                if (action->isVisible() && action->isEnabled() && action->menu() && acceleratorOf(action->text()) == letter)
                    found.push_back({bar, action});
        }
    }
    return found;
}

// The control takes the focus; leaving the editor that had it may be refused (its text or
// its exit check), and then the focus stays there.
bool takesFocus(QWidget &widget)
{
    if (widget.focusPolicy() == Qt::NoFocus)
        return true;
    widget.setFocus(Qt::ShortcutFocusReason);
    return widget.window()->focusWidget() == &widget;
}

void activate(const Target &target)
{
    if (target.menu) {
        static_cast<QMenuBar *>(target.widget)->setActiveAction(target.menu); // opens the menu
        return;
    }
    if (!takesFocus(*target.widget))
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(target.widget))
        button->click();
}

// Of several controls with the letter, the one after the control that has the focus.
void focusNext(const std::vector<Target> &targets, const QWidget *focused)
{
    size_t next = 0;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].widget == focused)
            next = (i + 1) % targets.size();
    if (targets[next].menu)
        activate(targets[next]);
    else
        targets[next].widget->setFocus(Qt::ShortcutFocusReason);
}

} // namespace

MnemonicKeys::MnemonicKeys(QWidget *root) : QObject(root), m_root(root)
{
    setObjectName(QStringLiteral("MnemonicKeys"));
    // A key goes to the widget that has the focus: the filter must see it on its way there.
    qApp->installEventFilter(this);
}

MnemonicKeys::~MnemonicKeys() = default;

bool MnemonicKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != m_root && !m_root->isAncestorOf(widget)))
        return false;
    auto &key = static_cast<QKeyEvent &>(*event);
    if (!answer(key))
        return false;
    key.accept();
    return true;
}

bool MnemonicKeys::answer(const QKeyEvent &key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || key.key() <= 0 || key.key() > 0xffff)
        return false;
    const QChar letter = QChar(static_cast<char16_t>(key.key())).toUpper();
    if (!letter.isLetterOrNumber())
        return false;
    const std::vector<Target> targets = targetsOf(*m_root, letter);
    if (targets.empty())
        return false;
    if (targets.size() == 1)
        activate(targets.front());
    else
        focusNext(targets, m_root->window()->focusWidget());
    return true;
}

} // namespace ui
