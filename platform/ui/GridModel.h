#pragma once
// A table model over a dataset's rows and a list of its fields. Cells are read with
// DataSet::displayTextAt, so derived fields are computed only for the rows a view asks for.
// The model follows the dataset through a DataLink: reset at open, close, a new layout and a
// refresh with another row count, rows inserted and removed one at a time, a row changed when
// its values change.
// Threading: the user-interface thread. Ownership: Qt parent; the data source is not owned.
#include "platform/db/DataSource.h"
#include "platform/ui/Export.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace ui {

struct GridColumn {
    QString fieldName;
    QString title; // empty: the field's display label
    int width = 0; // pixels; 0: the view's default
};

class UI_EXPORT GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    db::DataSource *dataSource() const;
    void setDataSource(db::DataSource *source);
    // Until columns are set, the grid shows every field of the open dataset, in order.
    const std::vector<GridColumn> &columns() const { return m_columns; }
    void setColumns(std::vector<GridColumn> columns);
    bool hasFieldColumns() const { return m_fieldColumns; }
    // The field of a column while the dataset is open; else nullptr.
    db::Field *fieldAt(int column) const;

    // The dataset's current row, -1 for none.
    int currentRow() const { return m_current; }
    // While the model tells its views of rows inserted, removed or reset: a view that moves
    // its current row meanwhile follows the model, it is not the user moving the cursor.
    bool isChangingRows() const { return m_changingRows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The dataset's current row, told when it moves and after every insert, removal or reset,
    // which may have moved the views' current row under the same number.
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void resetAll();
    void rowsChanged();
    void tellRowInserted(int row);
    void tellRowRemoved(int row);
    void rowChanged(int row);
    void followCurrent(bool rowsMoved);
    void reportLater(const QString &message) const;
    // The dataset's row for a row of the model as the view knows it.
    int dataSetRow(int row) const;

    std::unique_ptr<Link> m_link;
    std::vector<GridColumn> m_columns;
    bool m_fieldColumns = true; // no columns set: one per field of the dataset
    mutable std::vector<db::Field *> m_fields; // per column, found once per reset
    int m_rowCount = 0;
    // While a view hears of a row inserted (+1) or removed (-1) at a position, after the
    // dataset has done it.
    struct Translation {
        int at = 0;
        int shift = 0;
    } m_translation;
    int m_current = -1;
    bool m_changingRows = false;
    db::Bookmark m_currentBookmark = 0;
    mutable bool m_errorReported = false;
};

} // namespace ui
