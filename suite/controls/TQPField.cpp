/*
 * Sets up a flat button outside the focus chain whose click runs onClick, if set, through the
 * guard.
 */
#include "suite/controls/TQPField.h"
#include "platform/ui/Guard.h"

TQPField::TQPField(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onClick)
            ui::guarded([this] { onClick(); });
    });
}

TQPField::~TQPField() = default;
