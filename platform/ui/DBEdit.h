#pragma once
// A data-aware line editor: shows its field's text, starts an edit when the user types in
// browse state, and writes the pending text into the field when the focus leaves and when
// the dataset posts; Escape puts the field's value back. onExit runs after that write; when it throws, the error is shown and the
// focus goes back to the editor (exit checks refuse that way).
// Threading: the user-interface thread. Ownership: Qt parent; the data source is not owned.
#include "platform/ui/FieldLink.h"

#include <QColor>
#include <QLineEdit>
#include <functional>

namespace ui {

class UI_EXPORT DBEdit : public QLineEdit {
    Q_OBJECT
public:
    DBEdit(QWidget *parent, const QString &name);

    db::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(db::DataSource *source);
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    db::Field *field() const { return m_link.field(); }

    // Read-only on request, and always for derived and read-only fields.
    bool isReadOnlyRequested() const { return m_readOnlyRequested; }
    void setReadOnly(bool readOnly);
    void setColor(const QColor &color);
    QColor color() const;

    // The user changed the text since the field was last shown.
    bool isModified() const { return m_modified; }

    std::function<void(DBEdit &)> onEnter;
    std::function<void(DBEdit &)> onExit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    void updateReadOnly();
    void userEdited();
    bool writeText(); // false when the field refused the text (reverted, focus kept)
    void writePending();
    void takeFocusBack(); // inside a post: a refusal is reverted and stops the post

    FieldLink m_link;
    bool m_readOnlyRequested = false;
    bool m_modified = false;
    bool m_showing = false;
};

} // namespace ui
