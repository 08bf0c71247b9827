// The dataset's rows and cursor: construction and fields, open, close and refresh, states,
// moves and bookmarks, editing, field access and what the data sources are told. Calculated
// and lookup fields are in DataSetDerived.cpp, locate and lookup in DataSetLocate.cpp.
#include "platform/db/DataSet.h"
#include "platform/db/DataSetCells.h"
#include "platform/db/Texts.h"
#include "platform/db/DataSource.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <algorithm>
#include <numeric>

namespace db {

namespace {

// CalcFields does not count as editing: while a row is being calculated, checkEditing throws and
// cancel returns at once.
bool isEditing(DataSetState s)
{
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

[[noreturn]] void throwNotEditing()
{
    throw core::Error(texts::notEditing());
}

// A list's block freed; one that never had a block (a query's rows, none touched) is left be.
template <typename List>
void freeList(List &list)
{
    // Swapping with a temporary gives the block back; clear() would empty the list but keep its
    // capacity.
    if (list.capacity() > 0)
        List().swap(list);
}

} // namespace

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    for (Field *field : m_lookupFields)
        field->m_lookupDataSet = nullptr;
    // Walked over a copy, since what dispatch sets off may change m_sources. Each source loses its
    // pointer before it is told, so nobody who hears the event can reach this half-destroyed
    // dataset through it.
    const std::vector<DataSource *> sources = m_sources;
    for (DataSource *source : sources) {
        source->m_dataSet = nullptr;
        source->dispatch(LinkEvent::ActiveChanged, nullptr);
    }
}

QString DataSet::qualified(const QString &message) const
{
    return m_name.isEmpty() ? message : m_name + QStringLiteral(": ") + message;
}

Field &DataSet::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    // Fields are added while closed because columns are mapped to fields at open: one added later
    // would have no column, and the calculated values already held would lack its slot.
    if (isActive())
        throw core::Error(texts::dataSetOpen());
    if (findField(name))
        throw core::Error(texts::duplicateField(name));
    auto field = std::make_unique<Field>(*this, name, type, size, kind);
    field->m_persistent = true;
    field->m_index = m_fields.count();
    // Fields that are not data take consecutive slots in a row's derived values, apart from their
    // index. For data, calculated, data, lookup the indexes are 0 to 3, while the calculated field
    // gets slot 0, the lookup field slot 1, and m_derivedCount ends at 2.
    if (kind != FieldKind::Data)
        field->m_calcSlot = m_derivedCount++;
    m_fields.m_items.push_back(std::move(field));
    m_fields.changed();
    return *m_fields.m_items.back();
}

// The packet waits here until fetchRows takes it. A second call before that replaces the first
// packet, and an open dataset keeps its present rows.
void DataSet::setRowSet(RowSet rows)
{
    m_pending = std::move(rows);
    m_hasPending = true;
}

ColumnStore DataSet::fetchRows()
{
    if (m_hasPending) {
        // The packet is given up before it is checked, so it serves one fetch even when it proves
        // malformed. A later fetch without a new setRowSet builds an empty store from the data
        // fields.
        m_hasPending = false;
        RowSet packet = std::exchange(m_pending, RowSet{});
        // Each row must have one cell per column. The message counts rows from 1: a first row of 3
        // cells under 4 columns is reported as row 1, with 3 and 4.
        for (size_t i = 0; i < packet.rows.size(); ++i) {
            if (packet.rows[i].size() != packet.columns.size())
                throw core::Error(qualified(texts::malformedRow(static_cast<qsizetype>(i + 1),
                                                                  static_cast<qsizetype>(packet.rows[i].size()),
                                                                  static_cast<qsizetype>(packet.columns.size()))));
        }
        return ColumnStore(std::move(packet));
    }
    // Without a packet the data fields describe the columns of a store that has no rows. With no
    // data field either, there is nothing to describe, and the open fails.
    std::vector<Column> columns;
    for (const Field &f : m_fields)
        if (f.kind() == FieldKind::Data)
            columns.push_back(Column{f.fieldName(), f.dataType(), f.size()});
    if (columns.empty())
        throw core::Error(qualified(texts::noProvider()));
    return ColumnStore(std::move(columns));
}

// ---- open, close, refresh --------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        return;
    fire(beforeOpen);
    try {
        // The order matters: adopt brings rows and fields, then the cursor and its flags are set,
        // and setState comes after them because it already tells the views, which may read the
        // current row at once.
        adopt(fetchRows(), true);
        m_cursor = isEmpty() ? -1 : 0;
        m_bof = true;
        m_eof = isEmpty();
        setState(DataSetState::Browse);
        if (m_derivedCount > 0 && m_cursor >= 0)
            derivedValues(m_cursor);
        notify(LinkEvent::DataSetChanged);
    } catch (...) {
        // Whatever failed before after-open (the first row's calculation, a view), the open
        // did not happen: closed, as a missing column leaves it, so the next open starts anew.
        deactivate();
        throw;
    }
    // These run outside the try: a handler that throws here leaves the dataset open, with its rows
    // and cursor in place.
    fire(afterOpen);
    fire(afterScroll);
}

void DataSet::adopt(ColumnStore &&packet, bool createFields)
{
    // The rows are taken as they are: the columns' buffers move, no cell is copied. The store
    // the dataset held goes with the packet.
    m_store.swap(packet);
    try {
        if (m_store.hasPartialRow())
            throw core::Error(qualified(texts::malformedPacket()));
        mapFields(createFields);
    } catch (...) {
        releaseRows();
        throw;
    }
    takeStoreRows();
}

// Makes the store's rows the dataset's rows and gives them a fresh range of identities. With
// m_nextRowId at 1, three rows get 1 to 3; two rows fetched after that get 4 and 5, so an old
// bookmark 2 finds no row instead of a wrong one.
void DataSet::takeStoreRows()
{
    const auto count = static_cast<size_t>(m_store.rowCount());
    freeList(m_slots);
    m_storeRowsOnly = true;
    freeList(m_touched);
    freeList(m_freeTouched);
    freeList(m_rowIds);
    m_firstRowId = m_nextRowId;
    m_nextRowId += count;
    if (!m_derived.empty())
        m_derived.clear();
}

// The sign of the slot tells where the row's values lie: slot 5 is row 5 of the store, slot -1 is
// m_touched[0] and slot -3 is m_touched[2], since ~(-3) is 2.
QVariant DataSet::cell(int row, int column) const
{
    const qint32 slot = slotAt(row);
    return slot >= 0 ? m_store.value(slot, column) : m_touched[static_cast<size_t>(~slot)][static_cast<size_t>(column)];
}

// Makes the two per-row lists on first need. With three rows and m_firstRowId 10 the slots become
// 0, 1, 2 and the identities 10, 11, 12, which is what slotAt and idOfRow worked out before, so no
// row changes its place or bookmark. Both are filled before the flag falls, because those methods
// read the lists from then on.
std::vector<qint32> &DataSet::rowPlaces()
{
    if (m_storeRowsOnly) {
        const auto count = static_cast<size_t>(m_store.rowCount());
        m_slots.resize(count);
        std::iota(m_slots.begin(), m_slots.end(), 0);
        m_rowIds.resize(count);
        std::iota(m_rowIds.begin(), m_rowIds.end(), m_firstRowId);
        m_storeRowsOnly = false;
    }
    return m_slots;
}

Row DataSet::rowAt(int row) const
{
    if (row < 0 || row >= recordCount())
        throw std::out_of_range("DataSet::rowAt");
    const qint32 slot = slotAt(row);
    if (slot < 0)
        return m_touched[static_cast<size_t>(~slot)];
    Row values;
    values.reserve(static_cast<size_t>(m_store.columnCount()));
    for (int c = 0; c < m_store.columnCount(); ++c)
        values.push_back(m_store.value(slot, c));
    return values;
}

// Gives the row its own variants, copied from the store the first time; later calls return the
// same values. The slot reference outlives addTouched, which grows m_touched and not m_slots. The
// returned reference holds until another row is added to m_touched.
Row &DataSet::touch(int row)
{
    qint32 &slot = rowPlaces()[static_cast<size_t>(row)];
    if (slot >= 0)
        slot = addTouched(rowAt(row));
    return m_touched[static_cast<size_t>(~slot)];
}

// Returns the slot to put in m_slots, not the plain place: place 0 comes back as -1, so even the
// first touched row cannot be taken for row 0 of the store. Places freed by releaseTouched are
// used before the list grows.
qint32 DataSet::addTouched(Row values)
{
    if (!m_freeTouched.empty()) {
        const qint32 place = m_freeTouched.back();
        m_freeTouched.pop_back();
        m_touched[static_cast<size_t>(place)] = std::move(values);
        return ~place;
    }
    m_touched.push_back(std::move(values));
    return ~static_cast<qint32>(m_touched.size() - 1);
}

void DataSet::releaseTouched(qint32 slot)
{
    if (slot >= 0)
        return;
    // The values are freed but their place stays, because other rows' slots point into m_touched
    // by position and removing an element would shift them.
    Row().swap(m_touched[static_cast<size_t>(~slot)]);
    m_freeTouched.push_back(~slot);
}

void DataSet::eraseRow(int row)
{
    // The slot is read before the lists lose the row. rowPlaces must run before the identities are
    // erased, as it is what fills m_rowIds; both lists then shrink together. A row of the store
    // stays there, with no slot pointing to it.
    releaseTouched(slotAt(row));
    std::vector<qint32> &all = rowPlaces();
    all.erase(all.begin() + row);
    m_rowIds.erase(m_rowIds.begin() + row);
}

// Ties fields to the store's columns in one of two ways. An open without persistent fields gets
// one field per column, in column order. Otherwise, and on refresh, the existing data fields look
// for their column by name: the first match is taken, a missing column throws, and a column no
// field asks for is left without one.
void DataSet::mapFields(bool createFields)
{
    if (createFields && m_fields.m_items.empty()) {
        const std::vector<Column> &columns = m_store.columns();
        auto &items = m_fields.m_items;
        items.swap(m_closedFields); // each closed field stays in its place if it fits its column
        const size_t count = columns.size();
        // Closed fields beyond the new column count are dropped here, and columns beyond the old
        // count get null places, which fits refuses, so a new field is made for them.
        items.resize(count);
        // Walked by pointers held here: through the lists themselves, each write to a field would
        // have them read again.
        std::unique_ptr<Field> *place = items.data();
        const Column *column = columns.data();
        for (size_t c = 0; c < count; ++c, ++place, ++column) {
            if (!fits(place->get(), *column))
                *place = std::make_unique<Field>(*this, column->name, column->type, column->size, FieldKind::Data);
            Field &field = **place;
            field.m_index = static_cast<int>(c);
            field.m_column = static_cast<int>(c);
        }
        m_closedFields.clear();
        m_fields.changed();
        return;
    }
    for (const auto &field : m_fields.m_items) {
        if (field->kind() != FieldKind::Data)
            continue;
        const std::vector<Column> &columns = m_store.columns();
        int found = -1;
        for (size_t c = 0; c < columns.size() && found < 0; ++c)
            if (core::sameNameIgnoringCase(columns[c].name, field->fieldName()))
                found = static_cast<int>(c);
        if (found < 0)
            throw core::Error(texts::fieldNotFound(field->fieldName()));
        field->m_column = found;
        // A column typed otherwise than its field (an expression, a wider integer) is put
        // in the field's form once, so every read afterwards is a plain access.
        const Column &column = columns[static_cast<size_t>(found)];
        if (column.type != field->dataType() && field->dataType() != FieldType::Unknown) {
            const Field &target = *field;
            m_store.convertColumn(found, Column{column.name, field->dataType(), column.size},
                                  [&target](const QVariant &cell) { return target.storedForm(cell); });
        }
    }
}

// In line where it is used (mapFields), as setState: a member of an exported class defined
// without it is called through the library's table every time.
inline bool DataSet::fits(const Field *closed, const Column &described)
{
    return closed && closed->m_type == described.type && closed->m_size == described.size
           && core::sameCharacters(closed->m_name, described.name);
}

void DataSet::releaseRows()
{
    // The room of the old rows goes to m_room, from which a fetch can take it through takeRoom and
    // fill it again.
    m_store.giveRoomTo(m_room);
    freeList(m_slots);
    m_storeRowsOnly = true;
    freeList(m_touched);
    freeList(m_freeTouched);
    freeList(m_rowIds);
    if (!m_derived.empty())
        m_derived.clear();
    m_searchKeys.clear();
    m_editBefore.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_modified = false;
    auto &items = m_fields.m_items;
    m_closedFields.clear();
    // One pass over the fields: those made at open renewed, whether any is persistent seen, and
    // places an open that failed midway left without a field found.
    bool allMade = true;
    bool gaps = false;
    for (auto &field : items) {
        if (!field)
            gaps = true;
        else if (field->m_persistent)
            allMade = false;
        else
            field->renew();
    }
    if (gaps)
        items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    if (allMade) { // the usual dataset, without fields of its own: the whole list moves aside
        items.swap(m_closedFields);
    } else {
        for (auto &field : items)
            if (!field->m_persistent)
                m_closedFields.push_back(std::move(field));
        items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    }
    m_fields.changed();
    // The fields that stay are numbered anew and lose their column. With m_column at -1 a data
    // field reads as empty until the next mapFields finds its column.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->m_index = static_cast<int>(i);
        items[i]->m_column = -1;
    }
    rowsReleased();
}

void DataSet::close()
{
    // A closed dataset fires no events here. A row in edit is not settled by a close: unless a
    // before-close handler posts it, its changes go away with the rows.
    if (!isActive())
        return;
    fire(beforeClose);
    deactivate();
    fire(afterClose);
}

void DataSet::deactivate()
{
    if (m_disableCount > 0)
        m_closedWhileDisabled = true; // the views hear of it only when enabled
    const DataSetState old = m_state;
    // Inactive already while the rows go, so a field read from within releaseRows gets an empty
    // value instead of reaching for a row. When an open failed before it reached Browse, the old
    // state is Inactive as well, and setState tells the views nothing.
    m_state = DataSetState::Inactive;
    releaseRows();
    m_state = old; // so that setState tells the views what changed
    setState(DataSetState::Inactive);
}

void DataSet::reopen()
{
    close();
    open();
}

// Settles the current row, replaces the rows when canFetchAgain allows it, and works the
// calculated values out again in both cases. The fields stay the same objects, so pointers to them
// hold, but bookmarks do not: takeStoreRows gives new identities.
void DataSet::refresh()
{
    checkBrowseMode();
    if (canFetchAgain()) {
        ColumnStore packet = fetchRows(); // a failure leaves the rows as they were
        const int keep = m_cursor;
        rowsReleased();
        m_store = std::move(packet);
        try {
            if (m_store.hasPartialRow())
                throw core::Error(qualified(texts::malformedPacket()));
            mapFields(false);
        } catch (...) {
            // The old rows are gone by now and the new ones do not fit the fields, so there is
            // nothing to fall back to. This is a full close, with its events.
            close();
            throw;
        }
        takeStoreRows();
        // The cursor keeps its position by number, not by record: at index 7 with 5 rows fetched
        // it goes to 4, and from -1 in a dataset that was empty it goes to 0.
        m_cursor = isEmpty() ? -1 : std::clamp(keep, 0, recordCount() - 1);
        m_bof = m_eof = isEmpty();
    }
    m_derived.clear();
    m_searchKeys.clear();
    if (m_derivedCount > 0 && m_cursor >= 0)
        derivedValues(m_cursor);
    notify(LinkEvent::DataSetChanged);
}

// ---- states -----------------------------------------------------------------------------

inline void DataSet::setState(DataSetState state)
{
    const DataSetState old = m_state;
    m_state = state;
    // A row about to be edited, added or dropped with the rest: the search keys made before
    // would no longer be its values. Browse changes rows only as deletes, refreshes and
    // values the store gave, which drop the keys themselves.
    if (isEditing(state) || state == DataSetState::Inactive)
        m_searchKeys.clear();
    // The two tests are independent. Browse to Edit sends EditingChanged alone, Edit to Inactive
    // sends both, and Insert to Browse sends EditingChanged. The new state is set before either
    // goes out, so a view that asks sees it.
    if ((old == DataSetState::Inactive) != (state == DataSetState::Inactive))
        notify(LinkEvent::ActiveChanged);
    if (isEditing(old) != isEditing(state))
        notify(LinkEvent::EditingChanged);
}

void DataSet::checkActive() const
{
    if (!isActive())
        throw core::Error(texts::dataSetClosed());
}

void DataSet::checkEditing() const
{
    if (!isEditing(m_state))
        throwNotEditing();
}

// Leaves the dataset in Browse before a move or refresh. m_modified is read after the editors have
// written their text, as that may set it. When post throws, the error reaches the caller before
// its move has begun, and the row stays in edit.
void DataSet::checkBrowseMode()
{
    checkActive();
    if (!isEditing(m_state))
        return;
    notify(LinkEvent::UpdateData); // text typed into an editor is a change too
    if (m_modified)
        post();
    else
        cancel();
}

// ---- moving -----------------------------------------------------------------------------

void DataSet::moveTo(int row, bool bof, bool eof)
{
    // Staying on the row changes the flags without scroll events or a recalculation. This is how
    // the end is reached: on the last of 3 rows, moveBy(1) asks for row 3, is held at row 2, and
    // m_eof becomes true.
    if (row == m_cursor) {
        m_bof = bof;
        m_eof = eof;
        return;
    }
    fire(beforeScroll);
    m_cursor = row;
    m_bof = bof;
    m_eof = eof;
    if (m_derivedCount > 0 && row >= 0)
        derivedValues(row);
    notify(LinkEvent::DataSetChanged);
    fire(afterScroll);
}

void DataSet::first()
{
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(0, true, false);
}

void DataSet::last()
{
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(recordCount() - 1, false, true);
}

int DataSet::moveBy(int distance)
{
    // Settled before the cursor is read, because cancelling an inserted row changes both the
    // cursor and the row count. A distance of 0 still settles the row.
    checkBrowseMode();
    if (distance == 0)
        return 0;
    if (isEmpty()) {
        m_bof = m_eof = true;
        return 0;
    }
    // Added in 64 bits, so a large distance cannot overflow. With 10 rows and the cursor at 8,
    // moveBy(5) wants 13, goes to 9, returns 1 and sets m_eof. moveBy(1) also goes to 9 but leaves
    // m_eof false, since only a step past the last row sets it.
    const qint64 wanted = qint64(m_cursor) + distance;
    const int target = static_cast<int>(std::clamp<qint64>(wanted, 0, recordCount() - 1));
    const int moved = target - m_cursor;
    moveTo(target, wanted < 0, wanted > recordCount() - 1);
    return moved;
}

int DataSet::recNo() const
{
    return isActive() && m_cursor >= 0 ? m_cursor + 1 : 0;
}

Bookmark DataSet::bookmark() const
{
    return isActive() && m_cursor >= 0 ? idOfRow(m_cursor) : 0;
}

Bookmark DataSet::bookmarkAt(int row) const
{
    return isActive() && row >= 0 && row < recordCount() ? idOfRow(row) : 0;
}

// While the rows are the store's, the index is a subtraction: with m_firstRowId 4 and 3 rows,
// bookmark 6 is row 2 and 7 is none. The lower bound is tested first because the numbers are
// unsigned. Once the lists exist, inserted rows may break the sequence, so it is a search through
// them.
int DataSet::rowIndexOf(Bookmark bookmark) const
{
    if (bookmark == 0)
        return -1;
    if (m_storeRowsOnly)
        return bookmark >= m_firstRowId && bookmark - m_firstRowId < static_cast<Bookmark>(recordCount())
                   ? static_cast<int>(bookmark - m_firstRowId)
                   : -1;
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), bookmark);
    return it == m_rowIds.end() ? -1 : static_cast<int>(it - m_rowIds.begin());
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    // Settling comes before the search: a bookmark of an inserted row that is cancelled here is
    // then not found, and rows after it have moved up by one.
    checkBrowseMode();
    const int row = rowIndexOf(bookmark);
    if (row < 0)
        throw core::Error(texts::recordNotFound());
    moveTo(row, false, false);
}

// ---- editing ----------------------------------------------------------------------------

void DataSet::insert()
{
    beginInsert(false);
}

void DataSet::append()
{
    beginInsert(true);
}

void DataSet::beginInsert(bool atEnd)
{
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    // Taken after the handlers have run, so a cursor they moved is respected. In an empty dataset
    // the cursor is -1, and the new row goes to index 0.
    const int at = atEnd ? recordCount() : std::max(m_cursor, 0);
    const qint32 added = addTouched(Row(static_cast<size_t>(m_store.columnCount())));
    // This call comes before the insert into m_rowIds, which it fills when the lists were not yet
    // made. The new identity comes from m_nextRowId, so it matches no row held before.
    std::vector<qint32> &all = rowPlaces();
    all.insert(all.begin() + at, added);
    m_rowIds.insert(m_rowIds.begin() + at, m_nextRowId++);
    m_cursor = at;
    m_bof = m_eof = false;
    m_editBefore.clear();
    m_modified = false;
    setState(DataSetState::Insert);
    if (m_derivedCount > 0)
        derivedValues(at);
    notify(LinkEvent::DataSetChanged);
    fire(onNewRecord);
    m_modified = false; // the new row's defaults are not a change: left alone, the row goes away
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::edit()
{
    if (isEditing(m_state))
        return;
    checkActive();
    if (isEmpty()) {
        insert();
        return;
    }
    fire(beforeEdit);
    // What cancel needs to undo the edit: the values, the slot they were in, and the calculated
    // values if any were held. The row itself is not touched yet; the first data field set does
    // that.
    m_editBefore = rowAt(m_cursor);
    m_editSlot = slotAt(m_cursor);
    const auto derived = m_derived.find(idOfRow(m_cursor));
    m_derivedBefore = derived != m_derived.end() ? std::optional(derived->second) : std::nullopt;
    m_modified = false;
    setState(DataSetState::Edit);
    fire(afterEdit);
}

void DataSet::post()
{
    checkEditing();
    notify(LinkEvent::UpdateData);
    // A row is not stored beside names that could not be read for it.
    if (const auto it = m_derived.find(idOfRow(m_cursor)); it != m_derived.end() && it->second.stale)
        recalculate(m_cursor);
    fire(beforePost);
    if (!isEditing(m_state))
        return; // the handler cancelled the row itself
    // A throw from here or from storeRow leaves the state, m_editBefore and m_modified as they
    // are, so the user can correct the row and post again, or cancel it.
    checkRequired();
    // m_editBefore is passed by reference and cleared afterwards. For an inserted row it is empty,
    // as beginInsert cleared it.
    storeRow(m_cursor, m_state == DataSetState::Insert, m_editBefore);
    m_editBefore.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notify(LinkEvent::RecordChanged);
    fire(afterPost);
}

// Throws for the first required data field without a value. Text made up of blanks counts as
// empty, so fixed-length text filled with blanks does not pass.
void DataSet::checkRequired() const
{
    for (const Field &f : m_fields) {
        if (f.kind() != FieldKind::Data || !f.isRequired())
            continue;
        const QVariant cell = this->cell(m_cursor, f.m_column);
        const bool empty = isNullCell(cell)
            || (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty());
        if (empty)
            throw core::Error(texts::fieldRequired(f.displayLabel()));
    }
}

void DataSet::cancel()
{
    if (!isEditing(m_state))
        return;
    fire(beforeCancel);
    const bool inserted = m_state == DataSetState::Insert;
    if (inserted) {
        fire(beforeScroll);
        dropDerived(m_cursor);
        eraseRow(m_cursor);
        // The row that followed takes the cursor, or the last one when none did: a row appended to
        // 3 rows sat at index 3, and with it erased the cursor becomes 2.
        m_cursor = isEmpty() ? -1 : std::min(m_cursor, recordCount() - 1);
        m_bof = m_eof = isEmpty();
    } else {
        // The row's values as they were: its row of the store again when it had no values of
        // its own before the edit.
        qint32 &slot = rowPlaces()[static_cast<size_t>(m_cursor)];
        // If the row was store row 4 when the edit began and a field was set, its slot is now
        // negative: those values are freed and the slot is 4 again. If nothing was set the slot
        // still is 4, and releaseTouched does nothing.
        if (m_editSlot >= 0) {
            releaseTouched(slot);
            slot = m_editSlot;
        } else {
            m_touched[static_cast<size_t>(~slot)] = std::move(m_editBefore);
        }
        // The values the row had before the edit are its values again: a cancel needs no
        // server, and works while it is away.
        if (m_derivedBefore)
            m_derived.insert_or_assign(idOfRow(m_cursor), std::move(*m_derivedBefore));
        else
            dropDerived(m_cursor);
    }
    m_derivedBefore.reset();
    m_editBefore.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    if (m_derivedCount > 0 && m_cursor >= 0)
        derivedValues(m_cursor);
    notify(inserted ? LinkEvent::DataSetChanged : LinkEvent::RecordChanged);
    fire(afterCancel);
    if (inserted)
        fire(afterScroll);
}

void DataSet::deleteRecord()
{
    checkActive();
    // A row being inserted was not stored, so deleting it is a cancel: the cancel events fire, not
    // the delete ones, and removingRow is not called.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw core::Error(texts::dataSetEmpty());
    fire(beforeDelete);
    fire(beforeScroll);
    // Called while the row is still whole, so a refusal by a throw leaves everything in place.
    // dropDerived follows before eraseRow, because it takes an index, which afterwards would mean
    // the next row.
    removingRow(m_cursor);
    dropDerived(m_cursor);
    m_searchKeys.clear();
    eraseRow(m_cursor);
    m_cursor = isEmpty() ? -1 : std::min(m_cursor, recordCount() - 1);
    m_bof = m_eof = isEmpty();
    m_editBefore.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    if (m_derivedCount > 0 && m_cursor >= 0)
        derivedValues(m_cursor);
    notify(LinkEvent::DataSetChanged);
    fire(afterDelete);
    fire(afterScroll);
}

void DataSet::storeRow(int, bool, const Row &)
{
    // Rows are edited in place: nothing more to store here.
}

void DataSet::removingRow(int)
{
}

// The values must have one entry per column of the store, as cell reads them by column number. The
// search keys are dropped here because a row replaced in Browse passes through no setState that
// would drop them.
void DataSet::replaceStoredRow(int row, Row values)
{
    if (row < 0 || row >= recordCount())
        throw std::out_of_range("DataSet::replaceStoredRow");
    touch(row) = std::move(values);
    dropDerived(row);
    m_searchKeys.clear();
    if (m_state == DataSetState::Browse)
        notify(LinkEvent::DataSetChanged);
}

Row DataSet::storedValuesAt(int row) const
{
    if (m_state == DataSetState::Edit && row == m_cursor)
        return m_editBefore;
    return rowAt(row);
}

// ---- field access -----------------------------------------------------------------------

QVariant DataSet::activeCell(const Field &field)
{
    // During its own validation a field reads the value proposed for it, while the row still holds
    // the old one.
    if (m_validating == &field)
        return m_proposed;
    const int row = activeRow();
    if (row < 0 || m_state == DataSetState::Inactive)
        return {};
    if (field.kind() == FieldKind::Data)
        return field.m_column < 0 ? QVariant() : cell(row, field.m_column);
    // Read from the row being filled, so a handler sees what it has set so far. Asking
    // derivedValues would ask for the very values now being made.
    if (m_state == DataSetState::CalcFields)
        return (*m_calcTarget)[static_cast<size_t>(field.m_calcSlot)];
    return derivedValues(row)[static_cast<size_t>(field.m_calcSlot)];
}

bool DataSet::paddedStoreText(int row, const Field &field, QVariant *value) const
{
    // Returning false sends the caller to the ordinary path, while true with an empty variant
    // means the cell is null. A field of size 5 whose stored text is "AB" gives "AB" followed by
    // three blanks.
    if (!field.isFixedText() || field.size() <= 0 || field.m_column < 0)
        return false;
    const qint32 slot = slotAt(row);
    if (slot < 0 || m_store.kind(field.m_column) != ColumnStore::Kind::Text)
        return false;
    if (m_store.isNull(slot, field.m_column)) {
        *value = QVariant();
        return true;
    }
    *value = core::padRight(m_store.textAt(slot, field.m_column), field.size());
    return true;
}

// No value means that the caller must read the cell another way; a null string means that the cell
// is null. A field under validation is left to the other path, since its proposed value is not in
// the store.
std::optional<QString> DataSet::activeStoreText(const Field &field) const
{
    const int row = activeRow();
    if (field.kind() != FieldKind::Data || m_validating == &field || row < 0 || m_state == DataSetState::Inactive
        || field.m_column < 0 || !isTextType(field.dataType()))
        return std::nullopt;
    const qint32 slot = slotAt(row);
    if (slot < 0 || m_store.kind(field.m_column) != ColumnStore::Kind::Text)
        return std::nullopt;
    if (m_store.isNull(slot, field.m_column))
        return QString();
    const QStringView text = m_store.textAt(slot, field.m_column);
    return field.isFixedText() && field.size() > 0 ? core::padRight(text, field.size()) : text.toString();
}

QVariant DataSet::activeValue(const Field &field)
{
    const int row = activeRow();
    QVariant value;
    if (field.kind() == FieldKind::Data && m_validating != &field && row >= 0 && m_state != DataSetState::Inactive
        && paddedStoreText(row, field, &value))
        return value;
    return field.valueOf(activeCell(field));
}

void DataSet::setFieldValue(Field &field, QVariant value)
{
    // While a row is calculated, values go straight into the row being filled: no validation,
    // change event or notification, and no state of editing is needed. Lookup fields may be
    // written here, though not in an edit.
    if (m_state == DataSetState::CalcFields) {
        if (field.kind() == FieldKind::Data)
            throwNotEditing();
        (*m_calcTarget)[static_cast<size_t>(field.m_calcSlot)] = field.storedForm(value);
        return;
    }
    if (!isEditing(m_state))
        throwNotEditing();
    if (field.isReadOnly() || field.kind() == FieldKind::Lookup)
        throw core::Error(texts::fieldReadOnly(field.displayLabel()));
    // Converted before anything changes, so a value that cannot be converted leaves the row as it
    // was.
    QVariant stored = field.storedForm(value);
    if (field.onValidate) {
        // The handler reads the proposed value; a nested set of another field keeps its own.
        const Field *outerField = std::exchange(m_validating, &field);
        QVariant outerValue = std::exchange(m_proposed, stored);
        // The destructor puts the outer field and value back even when the handler throws to
        // refuse the value, so later reads do not go on seeing the refused one.
        struct Restore {
            DataSet &ds;
            const Field *f;
            QVariant &v;
            ~Restore() { ds.m_validating = f; ds.m_proposed = std::move(v); }
        } restore{*this, outerField, outerValue};
        field.onValidate(field);
    }
    const int row = m_cursor;
    if (field.kind() == FieldKind::Data) {
        touch(row)[static_cast<size_t>(field.m_column)] = std::move(stored);
        m_modified = true;
    } else {
        // Asked for first, so that the row's entry exists with all its slots before one of them is
        // overwritten. m_modified stays as it was: a calculated value alone does not make the row
        // one to post.
        derivedValues(row);
        m_derived[idOfRow(row)].values[static_cast<size_t>(field.m_calcSlot)] = std::move(stored);
    }
    if (field.onChange)
        field.onChange(field);
    // State and cursor are tested again because the change handler may have posted, cancelled or
    // deleted the row.
    if (field.kind() == FieldKind::Data && m_derivedCount > 0 && isEditing(m_state) && m_cursor >= 0)
        recalculate(m_cursor);
    notify(LinkEvent::RecordChanged, &field);
}

void DataSet::checkRow(int row, const Field &field) const
{
    checkActive();
    // A field of another dataset carries a column number that belongs to that dataset's store, and
    // here it would read an unrelated cell or none.
    if (&field.dataSet() != this)
        throw core::Error(qualified(texts::fieldOfAnotherDataSet(field.fieldName())));
    if (row < 0 || row >= recordCount())
        throw core::Error(qualified(texts::rowOutOfRange(row)));
}

QVariant DataSet::cellAt(int row, const Field &field)
{
    if (field.kind() == FieldKind::Data)
        return field.m_column < 0 ? QVariant() : cell(row, field.m_column);
    // The row under calculation is read from the values being filled; other rows go through
    // derivedValues, even during a calculation.
    if (m_state == DataSetState::CalcFields && row == m_calcRow)
        return (*m_calcTarget)[static_cast<size_t>(field.m_calcSlot)];
    return derivedValues(row)[static_cast<size_t>(field.m_calcSlot)];
}

// Unlike activeValue, this does not look at m_validating: a view reads what the row holds until
// the validation has let the new value through.
QVariant DataSet::valueAt(int row, const Field &field)
{
    checkRow(row, field);
    QVariant value;
    if (field.kind() == FieldKind::Data && paddedStoreText(row, field, &value))
        return value;
    return field.valueOf(cellAt(row, field));
}

QString DataSet::displayTextAt(int row, const Field &field)
{
    checkRow(row, field);
    // A text of the store is shown as it is kept (fixed-length text without its blanks).
    if (isTextType(field.dataType()) && field.kind() == FieldKind::Data && field.m_column >= 0) {
        const qint32 slot = slotAt(row);
        if (slot >= 0 && m_store.kind(field.m_column) == ColumnStore::Kind::Text)
            return m_store.text(slot, field.m_column);
    }
    return field.displayTextOf(cellAt(row, field));
}

std::optional<QStringView> DataSet::storeText(int row, const Field &field) const
{
    if (field.kind() != FieldKind::Data || field.m_column < 0)
        return std::nullopt;
    const qint32 slot = slotAt(row);
    if (slot < 0 || m_store.kind(field.m_column) != ColumnStore::Kind::Text)
        return std::nullopt;
    // The view does not own its characters: it must not be kept past a change or release of the
    // store.
    return m_store.textAt(slot, field.m_column); // empty for null, as a null cell's text
}

// ---- data sources -----------------------------------------------------------------------

void DataSet::disableControls()
{
    // The first of nested calls records the state that enableControls compares with; inner calls
    // just count.
    if (m_disableCount++ == 0) {
        m_activeWhenDisabled = isActive();
        m_editingWhenDisabled = isEditing(m_state);
        m_closedWhileDisabled = false;
    }
}

void DataSet::enableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // The state is told before the rows. A dataset closed and opened again in between is active
    // both times, so no ActiveChanged goes out, and the LayoutChanged below is what makes views
    // take up the new fields.
    if (m_activeWhenDisabled != isActive())
        notify(LinkEvent::ActiveChanged);
    if (m_editingWhenDisabled != isEditing(m_state))
        notify(LinkEvent::EditingChanged);
    // Closed and opened again meanwhile: the fields made at open are new ones.
    if (isActive())
        notify(std::exchange(m_closedWhileDisabled, false) ? LinkEvent::LayoutChanged : LinkEvent::DataSetChanged);
}

void DataSet::dispatchToSources(LinkEvent event, Field *field)
{
    const std::vector<DataSource *> sources = m_sources; // a handler may detach a source
    // Each source is looked up again before it is told. One that an earlier handler detached may
    // no longer exist, and its pointer is then compared but not followed.
    for (DataSource *source : sources)
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->dispatch(event, field);
}

// Attaching twice has no further effect, so each source gets an event once; detaching an unknown
// source changes nothing.
void DataSet::attachSource(DataSource *source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void DataSet::detachSource(DataSource *source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

} // namespace db
