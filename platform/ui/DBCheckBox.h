#pragma once
// A data-aware check box: ticked when its field holds valueChecked, not ticked otherwise; a
// click stores the other value, starting an edit from browse.
// Threading: the user-interface thread. Ownership: Qt parent; the data source is not owned.
#include "platform/ui/FieldLink.h"

#include <QCheckBox>

namespace ui {

class UI_EXPORT DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DBCheckBox(QWidget *parent, const QString &name);

    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(db::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }

    const QString &valueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString &value);
    const QString &valueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString &value);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    // A click: the box follows the field, never the other way round.
    void nextCheckState() override;

private:
    void showField();

    FieldLink m_link;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

} // namespace ui
