/*
 * Keeps the caption as given and derives the shown text from it, again after each change of
 * caption or buddy.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Guard.h"

#include <QMouseEvent>

namespace ui {

QString withoutAccelerator(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Drops the "&" and copies the next character unexamined: "A&&B" gives "A&B", and a lone
        // "&" at the end stays.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}

Label::Label(QWidget *parent, const QString &name, const QString &caption) : QLabel(parent)
{
    setObjectName(name);
    setCaption(caption);
}

void Label::setCaption(const QString &caption)
{
    m_caption = caption;
    showCaption();
}

void Label::setBuddy(QWidget *buddy)
{
    // QLabel::setBuddy is not virtual: called through a QLabel pointer, it would leave the old
    // text standing.
    QLabel::setBuddy(buddy);
    showCaption();
}

void Label::showCaption()
{
    setText(buddy() ? m_caption : withoutAccelerator(m_caption));
}

void Label::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (onMouseDown)
        guarded([this, event] { onMouseDown(*this, *event); });
}

} // namespace ui
