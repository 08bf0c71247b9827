#include "platform/ui/GridModel.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QScopedValueRollback>
#include <QSize>
#include <QTimer>

namespace ui {

class GridModel::Link : public db::DataLink {
public:
    explicit Link(GridModel &model) : m_model(model) {}

protected:
    void activeChanged() override { m_model.resetAll(); }
    void dataSetChanged() override { m_model.rowsChanged(); }
    void layoutChanged() override { m_model.resetAll(); } // the fields found before may be gone
    void recordChanged(db::Field *) override { m_model.rowChanged(m_model.m_current); }

private:
    GridModel &m_model;
};

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent), m_link(std::make_unique<Link>(*this)) {}

GridModel::~GridModel() = default;

db::DataSource *GridModel::dataSource() const
{
    return m_link->dataSource();
}

void GridModel::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source); // tells activeChanged: a reset
}

void GridModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_fieldColumns = false;
    m_fields.clear();
    endResetModel();
}

db::Field *GridModel::fieldAt(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()) || !m_link->active())
        return nullptr;
    if (m_fields.size() != m_columns.size()) {
        m_fields.clear();
        for (const GridColumn &c : m_columns)
            m_fields.push_back(m_link->dataSet()->findField(c.fieldName));
    }
    return m_fields[static_cast<size_t>(column)];
}

void GridModel::resetAll()
{
    {
        const QScopedValueRollback changing(m_changingRows, true);
        beginResetModel();
        m_fields.clear();
        m_errorReported = false;
        const db::DataSet *ds = m_link->active() ? m_link->dataSet() : nullptr;
        m_rowCount = ds ? ds->recordCount() : 0;
        if (m_fieldColumns) {
            // A dataset without persistent fields makes new ones at each open.
            m_columns.clear();
            if (ds)
                for (const db::Field &field : ds->fields())
                    m_columns.push_back({field.fieldName(), QString(), 0});
        }
        endResetModel();
    }
    followCurrent(true);
}

// The rows as a whole changed: one row inserted (the new current row) or removed (the
// row that was current), or anything else, answered by a reset.
void GridModel::rowsChanged()
{
    db::DataSet *ds = m_link->active() ? m_link->dataSet() : nullptr;
    if (!ds) {
        resetAll();
        return;
    }
    const int count = ds->recordCount();
    const int newCurrent = ds->recNo() - 1;
    if (count == m_rowCount + 1 && ds->state() == db::DataSetState::Insert && newCurrent >= 0
        && (m_currentBookmark == 0 || ds->bookmarkValid(m_currentBookmark))) {
        tellRowInserted(newCurrent);
    } else if (count == m_rowCount - 1 && m_current >= 0 && m_current < m_rowCount
               && !ds->bookmarkValid(m_currentBookmark)) {
        tellRowRemoved(m_current);
    } else if (count != m_rowCount) {
        resetAll();
    } else {
        // A scroll, a refresh with as many rows, calculated values dropped: the view asks
        // again for the rows it shows, and only for those.
        if (count > 0)
            emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
        followCurrent(false);
    }
}

void GridModel::tellRowInserted(int row)
{
    {
        // The dataset has already changed; while the view is told, it still sees the old rows.
        const QScopedValueRollback changing(m_changingRows, true);
        m_translation = {row, +1};
        beginInsertRows({}, row, row);
        m_translation = {};
        ++m_rowCount;
        endInsertRows();
    }
    followCurrent(true);
}

void GridModel::tellRowRemoved(int row)
{
    {
        const QScopedValueRollback changing(m_changingRows, true);
        m_translation = {row, -1};
        beginRemoveRows({}, row, row);
        m_translation = {};
        --m_rowCount;
        endRemoveRows();
    }
    followCurrent(true);
}

void GridModel::rowChanged(int row)
{
    if (row >= 0 && row < m_rowCount && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// After an insert or a removal the views' current row has moved with the rows (an insert at
// the current row pushes it down), although the dataset's row number may be the same.
void GridModel::followCurrent(bool rowsMoved)
{
    const db::DataSet *ds = m_link->active() ? m_link->dataSet() : nullptr;
    const int row = ds ? ds->recNo() - 1 : -1;
    m_currentBookmark = ds && row >= 0 ? ds->bookmark() : 0;
    if (row == m_current && !rowsMoved)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rowCount)
        return {};
    db::Field *f = fieldAt(index.column());
    const int row = dataSetRow(index.row());
    if (!f || row < 0)
        return {};
    try {
        return m_link->dataSet()->displayTextAt(row, *f);
    } catch (...) {
        // A painting view must not stop for a box: the error is shown once it has painted.
        reportLater(errorText(std::current_exception()));
        return {};
    }
}

int GridModel::dataSetRow(int row) const
{
    const auto [at, shift] = m_translation;
    if (shift == 0 || row < at)
        return row;
    if (shift > 0)
        return row + 1;
    return row == at ? -1 : row - 1; // the removed row is gone already
}

// Once per reset: every repaint would ask for the failing cell again.
void GridModel::reportLater(const QString &message) const
{
    if (m_errorReported || message.isEmpty())
        return;
    m_errorReported = true;
    QTimer::singleShot(0, this, [message] { guarded([&message] { dialogs().showError(message); }); });
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &c = m_columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) {
        if (!c.title.isEmpty())
            return c.title;
        const db::Field *f = fieldAt(section);
        return f ? f->displayLabel() : c.fieldName;
    }
    if (role == Qt::SizeHintRole && c.width > 0)
        return QSize(c.width, 0);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ui
