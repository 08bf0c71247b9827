#include "platform/ui/DBGrid.h"

#include "platform/ui/Guard.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

namespace ui {

namespace {

// The width a column's title needs. Measured bold: the header draws the titles of the current
// row's columns so, and with whole rows selected that is every title.
int titleWidth(const QHeaderView &header, int column)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = header.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QFont bold = header.font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
}

} // namespace

DBGrid::DBGrid(QWidget *parent, const QString &name) : QTableView(parent), m_model(new GridModel(this))
{
    setObjectName(name);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per row, as data grids show them: a long text is cut at the column's edge.
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    fitRowsToText();
    connect(m_model, &GridModel::currentRowChanged, this, [this](int row) { showCurrent(row); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        showCurrent(m_model->currentRow());
    });
}

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_model->hasFieldColumns())
        applyWidths();
}

void DBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitRowsToText();
        applyWidths();
    }
}

// A row is one line of text high, as data grids show them, not the style's roomier default.
void DBGrid::fitRowsToText()
{
    constexpr int kRowPadding = 6;
    const int height = fontMetrics().height() + kRowPadding;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

// The rows the viewport holds from the top row in view, the last one perhaps in part. Measured
// on the grid's own size, so that a grid not shown yet counts the rows it will show.
std::pair<int, int> DBGrid::rowsInView() const
{
    const int rows = m_model->rowCount();
    const int rowHeight = verticalHeader()->defaultSectionSize();
    if (rows == 0 || rowHeight <= 0)
        return {0, -1};
    const int first = qMax(0, rowAt(0));
    const int fitting = maximumViewportSize().height() / rowHeight + 1;
    return {first, qMin(rows - 1, first + fitting - 1)};
}

// As wide as the title and the widest cell of the rows in view, measured as the header's fit to
// contents measures them; that fit itself reads up to a thousand rows, most of them out of view.
int DBGrid::contentWidth(int column, int firstRow, int lastRow) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int cells = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QModelIndex index = m_model->index(row, column);
        cells = qMax(cells, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    if (showGrid())
        ++cells; // the grid line beside the cell
    const QHeaderView &header = *horizontalHeader();
    return qBound(header.minimumSectionSize(), qMax(cells, header.sectionSizeHint(column)), header.maximumSectionSize());
}

void DBGrid::applyWidths()
{
    if (m_model->hasFieldColumns()) {
        // Columns of their own have no widths: as wide as what the rows in view show, within reason.
        constexpr int kWidestColumn = 260;
        const auto [first, last] = rowsInView();
        for (int c = 0; c < m_model->columnCount(); ++c)
            horizontalHeader()->resizeSection(c, qMin(contentWidth(c, first, last), kWidestColumn));
        return;
    }
    // A column is as wide as its own width says (the view's default without one), and never
    // narrower than its title.
    QHeaderView &header = *horizontalHeader();
    for (int c = 0; c < static_cast<int>(m_model->columns().size()); ++c) {
        const int own = m_model->columns()[static_cast<size_t>(c)].width;
        header.resizeSection(c, qMax(own > 0 ? own : header.defaultSectionSize(), titleWidth(header, c)));
    }
}

void DBGrid::setRowColors(const QColor &rowA, const QColor &rowB)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, rowA);
    p.setColor(QPalette::AlternateBase, rowB);
    setPalette(p);
    setAlternatingRowColors(true);
}

void DBGrid::setFocusColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Highlight, color);
    p.setColor(QPalette::Inactive, QPalette::Highlight, color);
    setPalette(p);
}

// The highlight is the current row and its selection: an insert or a removal moves both
// with the rows, so both are checked.
void DBGrid::showCurrent(int row)
{
    const QModelIndex now = currentIndex();
    const QModelIndexList selected = selectionModel()->selectedRows();
    const bool shown = row < 0 ? !now.isValid()
                               : now.isValid() && now.row() == row && selected.size() == 1
                                     && selected.front().row() == row;
    if (shown)
        return;
    m_following = true;
    const int column = now.isValid() ? now.column() : 0;
    if (row < 0)
        selectionModel()->clearCurrentIndex();
    else
        selectionModel()->setCurrentIndex(m_model->index(row, column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // While rows come and go the view moves its current row by itself: the model says where
    // the cursor is once the change is told.
    if (m_following || m_model->isChangingRows() || !current.isValid() || current.row() == m_model->currentRow())
        return;
    db::DataSet *ds = dataSource() ? dataSource()->dataSet() : nullptr;
    if (ds && ds->isActive()) {
        // By the row's identity: settling a pending row first may drop it (an untouched
        // insert), and the rows after it move up.
        const db::Bookmark target = ds->bookmarkAt(current.row());
        guarded([ds, target] { ds->gotoBookmark(target); });
    }
    // The move may have been refused (a pending row not posted): show where the cursor is.
    if (current.row() != m_model->currentRow())
        QMetaObject::invokeMethod(this, [this] { showCurrent(m_model->currentRow()); }, Qt::QueuedConnection);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        guarded([this] { onDoubleClick(*this); });
}

} // namespace ui
