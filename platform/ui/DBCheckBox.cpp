/*
 * Ties a check box to a field through a FieldLink: a click writes to the field, and showField sets
 * the tick from it.
 */
#include "platform/ui/DBCheckBox.h"

#include "platform/core/Convert.h"
#include "platform/ui/Guard.h"

namespace ui {

DBCheckBox::DBCheckBox(QWidget *parent, const QString &name) : QCheckBox(parent)
{
    setObjectName(name);
    m_link.onShow = [this] { showField(); };
}

void DBCheckBox::setValueChecked(const QString &value)
{
    m_valueChecked = value;
    showField();
}

void DBCheckBox::setValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    showField();
}

void DBCheckBox::showField()
{
    const db::Field *f = m_link.field();
    // Trailing spaces in m_valueChecked do not count: "S " matches a field showing "S". A null
    // field leaves the box unticked.
    setChecked(f && !f->isNull() && f->displayText() == core::trimRight(m_valueChecked));
}

void DBCheckBox::nextCheckState()
{
    if (!m_readOnly && m_link.startEdit()) {
        db::Field *f = m_link.field();
        // The box has not toggled yet: isChecked() is the state before the click.
        const QString v = isChecked() ? m_valueUnchecked : m_valueChecked;
        guarded([f, &v] { f->setAsString(v); });
    }
    showField();
}

} // namespace ui
