#pragma once
// A data grid on a GridModel: the dataset's current row is the view's current row, and
// moving the view's current row (a click, the keys) moves the dataset's cursor there.
// Threading: the user-interface thread. Ownership: Qt parent; the grid owns its model; the
// data source is not owned.
#include "platform/ui/GridModel.h"

#include <QColor>
#include <QTableView>
#include <functional>
#include <utility>

namespace ui {

class UI_EXPORT DBGrid : public QTableView {
    Q_OBJECT
public:
    DBGrid(QWidget *parent, const QString &name);

    GridModel &gridModel() const { return *m_model; }
    db::DataSource *dataSource() const { return m_model->dataSource(); }
    void setDataSource(db::DataSource *source) { m_model->setDataSource(source); }
    void setColumns(std::vector<GridColumn> columns);

    // Colours of the odd and even rows, and of the current row.
    void setRowColors(const QColor &rowA, const QColor &rowB);
    void setFocusColor(const QColor &color);

    std::function<void(DBGrid &)> onDoubleClick;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A grid showing every field lays its columns out again: titles may have changed.
    void resizeEvent(QResizeEvent *event) override;
    // Another font: rows and columns fit its text again.
    void changeEvent(QEvent *event) override;

private:
    void fitRowsToText();
    void applyWidths();
    std::pair<int, int> rowsInView() const; // first and last; last < first: none
    int contentWidth(int column, int firstRow, int lastRow) const;
    void showCurrent(int row);

    GridModel *m_model;
    bool m_following = false; // the view follows the dataset: no move back
};

} // namespace ui
