#pragma once
// A data-aware group of radio buttons in columns: shows the item whose value equals its
// field (none when no value matches), and a click stores that item's value, starting an edit
// from browse. onChange runs whenever the item shown changes, whatever the reason: a click,
// another row, a value set by the program.
// Threading: the user-interface thread. Ownership: Qt parent owns the buttons; the data
// source is not owned.
#include "platform/ui/FieldLink.h"

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ui {

class UI_EXPORT DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    DBRadioGroup(QWidget *parent, const QString &name);

    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }

    // Captions, with "&" before the accelerator.
    const QStringList &items() const { return m_items; }
    void setItems(const QStringList &items);
    // What each item stores; without values, an item stores its caption.
    const QStringList &values() const { return m_values; }
    void setValues(const QStringList &values);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    void setCaption(const QString &caption) { setTitle(caption); }
    QString caption() const { return title(); }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The item shown, -1 for none.
    int itemIndex() const { return m_itemIndex; }
    QString value() const;
    QRadioButton *button(int index) const;

    std::function<void(DBRadioGroup &)> onChange;

private:
    QString valueOf(int index) const;
    void rebuild();
    void showField();
    void clicked(int index);

    FieldLink m_link;
    QStringList m_items;
    QStringList m_values;
    int m_columns = 1;
    bool m_readOnly = false;
    int m_itemIndex = -1;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
};

} // namespace ui
