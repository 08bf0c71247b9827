#include "platform/ui/FieldLink.h"

#include "platform/ui/Guard.h"

namespace ui {

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    if (onStateChange)
        onStateChange();
    show();
}

db::Field *FieldLink::field() const
{
    return active() && !m_fieldName.isEmpty() ? dataSet()->findField(m_fieldName) : nullptr;
}

bool FieldLink::canModify() const
{
    const db::Field *f = field();
    return f && f->kind() == db::FieldKind::Data && !f->isReadOnly();
}

bool FieldLink::startEdit()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    return guarded([this] { dataSet()->edit(); }) && editing();
}

void FieldLink::activeChanged()
{
    if (onStateChange)
        onStateChange();
    show();
}

void FieldLink::editingChanged()
{
    if (onStateChange)
        onStateChange();
}

void FieldLink::dataSetChanged()
{
    show();
}

// The field is found by name at each use; a new one may be read-only or sized otherwise.
void FieldLink::layoutChanged()
{
    activeChanged();
}

void FieldLink::recordChanged(db::Field *changed)
{
    // Derived fields are filled again after any change of the row, without a notice of their own.
    const db::Field *mine = field();
    if (!changed || changed == mine || (mine && mine->kind() != db::FieldKind::Data))
        show();
}

void FieldLink::updateData()
{
    if (onUpdateData)
        onUpdateData();
}

} // namespace ui
