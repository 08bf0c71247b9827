#pragma once
// The link of a data-aware widget to one field of the dataset behind a data source: finds
// the field by name (fields made at open change at every open), tells the widget when what
// it shows may have changed, and starts an edit when the user begins to change the value.
// Threading: the user-interface thread. Ownership: owned by its widget; the data source
// and the dataset are not owned.
#include "platform/db/DataSource.h"
#include "platform/ui/Export.h"

#include <QString>
#include <functional>

namespace ui {

class UI_EXPORT FieldLink : public db::DataLink {
public:
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    // The field while the dataset is open and holds it; else nullptr.
    db::Field *field() const;
    // A data field that is not read-only, on an open dataset with a current row or able
    // to start one.
    bool canModify() const;
    // The dataset in edit or insert state, starting an edit from browse (through the
    // guard); false when it could not.
    bool startEdit();

    // The widget's reactions: show the field again; write pending text (may throw: it runs
    // inside the dataset's post); the editing state or the field itself changed.
    std::function<void()> onShow;
    std::function<void()> onUpdateData;
    std::function<void()> onStateChange;

protected:
    void activeChanged() override;
    void editingChanged() override;
    void dataSetChanged() override;
    void layoutChanged() override;
    void recordChanged(db::Field *field) override;
    void updateData() override;

private:
    void show() { if (onShow) onShow(); }
    QString m_fieldName;
};

} // namespace ui
