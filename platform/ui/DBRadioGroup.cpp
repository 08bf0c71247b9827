#include "platform/ui/DBRadioGroup.h"

#include "platform/core/Convert.h"
#include "platform/ui/Guard.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

DBRadioGroup::DBRadioGroup(QWidget *parent, const QString &name)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    setObjectName(name);
    // Groups are laid out as tightly as the toolkit draws them: a two-item group 39 pixels
    // high must still show its buttons under the caption.
    m_layout->setContentsMargins(6, 0, 4, 0);
    m_layout->setSpacing(0);
    m_link.onShow = [this] { showField(); };
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { clicked(id); });
}

void DBRadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void DBRadioGroup::setValues(const QStringList &values)
{
    m_values = values;
    showField();
}

void DBRadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    rebuild();
}

QString DBRadioGroup::valueOf(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return index < m_values.size() ? m_values.at(index) : m_items.at(index);
}

QString DBRadioGroup::value() const
{
    return valueOf(m_itemIndex);
}

QRadioButton *DBRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

void DBRadioGroup::rebuild()
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    // Filled down each column first, as the toolkit lays its groups out.
    const int rows = (static_cast<int>(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items.at(i), this);
        b->setObjectName(objectName() + QLatin1Char('_') + QString::number(i));
        m_group->addButton(b, i);
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    m_itemIndex = -2; // whatever the field holds is a change
    showField();
}

void DBRadioGroup::showField()
{
    const db::Field *f = m_link.field();
    const QString current = f ? f->displayText() : QString();
    int index = -1;
    for (int i = 0; f && !f->isNull() && i < m_items.size(); ++i)
        if (core::trimRight(valueOf(i)) == current) {
            index = i;
            break;
        }
    // The group must be open to show no button at all.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(m_group->id(b) == index);
    m_group->setExclusive(true);
    if (index == m_itemIndex)
        return;
    const bool first = m_itemIndex == -2;
    m_itemIndex = index;
    if (onChange && !first)
        guarded([this] { onChange(*this); });
}

void DBRadioGroup::clicked(int index)
{
    if (!m_readOnly && index != m_itemIndex && m_link.startEdit()) {
        db::Field *f = m_link.field();
        const QString v = valueOf(index);
        guarded([f, &v] { f->setAsString(v); });
    }
    showField(); // the stored value, whether or not the click was taken
}

} // namespace ui
