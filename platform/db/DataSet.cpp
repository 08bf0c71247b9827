#include "platform/db/DataSet.h"
#include "platform/db/Texts.h"
#include "platform/db/DataSource.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <algorithm>
#include <numeric>

namespace db {

namespace {

const QVariant &nullCell()
{
    static const QVariant null;
    return null;
}

bool isNullCell(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isEditing(DataSetState s)
{
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

[[noreturn]] void throwNotEditing()
{
    throw core::Error(texts::notEditing());
}

} // namespace

// One key of a locate or lookup, converted once before the rows are walked.
struct DataSet::MatchKey {
    const Field *field = nullptr;
    bool isNull = false;
    bool textual = false;
    QString text;  // textual keys; fixed-length text without trailing blanks
    QVariant value; // other keys, in the field's stored form
};

// The internal calc state while one row's calculated fields are filled: field reads see
// that row, writes go to its derived values. Restores the previous state on exit.
class DataSet::CalcScope {
public:
    CalcScope(DataSet &ds, int row, Row &target)
        : m_ds(ds), m_state(ds.m_state), m_row(ds.m_calcRow), m_target(ds.m_calcTarget),
          m_validating(ds.m_validating)
    {
        ds.m_state = DataSetState::CalcFields;
        ds.m_calcRow = row;
        ds.m_calcTarget = &target;
        ds.m_validating = nullptr;
    }
    ~CalcScope()
    {
        m_ds.m_state = m_state;
        m_ds.m_calcRow = m_row;
        m_ds.m_calcTarget = m_target;
        m_ds.m_validating = m_validating;
    }
    CalcScope(const CalcScope &) = delete;
    CalcScope &operator=(const CalcScope &) = delete;

private:
    DataSet &m_ds;
    DataSetState m_state;
    int m_row;
    Row *m_target;
    const Field *m_validating;
};

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    for (Field *field : m_lookupFields)
        field->m_lookupDataSet = nullptr;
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
    if (isActive())
        throw core::Error(texts::dataSetOpen());
    if (findField(name))
        throw core::Error(texts::duplicateField(name));
    auto field = std::make_unique<Field>(*this, name, type, size, kind);
    field->m_persistent = true;
    field->m_index = m_fields.count();
    if (kind != FieldKind::Data)
        field->m_calcSlot = m_derivedCount++;
    m_fields.m_items.push_back(std::move(field));
    m_fields.changed();
    return *m_fields.m_items.back();
}

void DataSet::setRowSet(RowSet rows)
{
    m_pending = std::move(rows);
    m_hasPending = true;
}

RowSet DataSet::fetchRows()
{
    if (m_hasPending) {
        m_hasPending = false;
        return std::exchange(m_pending, RowSet{});
    }
    RowSet empty;
    for (const Field &f : m_fields)
        if (f.kind() == FieldKind::Data)
            empty.columns.push_back(Column{f.fieldName(), f.dataType(), f.size()});
    if (empty.columns.empty())
        throw core::Error(qualified(texts::noProvider()));
    return empty;
}

// ---- open, close, refresh --------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        return;
    fire(beforeOpen);
    try {
        adopt(fetchRows(), true);
        m_cursor = m_rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.empty();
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
    fire(afterOpen);
    fire(afterScroll);
}

void DataSet::adopt(RowSet &&packet, bool createFields)
{
    // The rows are taken as they are: a vector move, no cell is copied.
    m_columns = std::move(packet.columns);
    m_rows = std::move(packet.rows);
    const size_t width = m_columns.size();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].size() != width) {
            const size_t got = m_rows[i].size();
            releaseRows();
            throw core::Error(qualified(texts::malformedRow(static_cast<qsizetype>(i + 1), static_cast<qsizetype>(got),
                                                              static_cast<qsizetype>(width))));
        }
    }
    try {
        mapFields(createFields);
    } catch (...) {
        releaseRows();
        throw;
    }
    m_rowIds.resize(m_rows.size());
    std::iota(m_rowIds.begin(), m_rowIds.end(), m_nextRowId);
    m_nextRowId += m_rows.size();
    m_derived.clear();
}

void DataSet::mapFields(bool createFields)
{
    if (createFields && m_fields.m_items.empty()) {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns[c];
            auto field = std::make_unique<Field>(*this, col.name, col.type, col.size, FieldKind::Data);
            field->m_index = m_fields.count();
            field->m_column = static_cast<int>(c);
            m_fields.m_items.push_back(std::move(field));
        }
        m_fields.changed();
        return;
    }
    for (const auto &field : m_fields.m_items) {
        if (field->kind() != FieldKind::Data)
            continue;
        int found = -1;
        for (size_t c = 0; c < m_columns.size() && found < 0; ++c)
            if (m_columns[c].name.compare(field->fieldName(), Qt::CaseInsensitive) == 0)
                found = static_cast<int>(c);
        if (found < 0)
            throw core::Error(texts::fieldNotFound(field->fieldName()));
        field->m_column = found;
        // A column typed otherwise than its field (an expression, a wider integer) is put
        // in the field's form once, so every read afterwards is a plain access.
        const FieldType columnType = m_columns[static_cast<size_t>(found)].type;
        if (columnType != field->dataType() && field->dataType() != FieldType::Unknown) {
            for (Row &row : m_rows)
                row[static_cast<size_t>(found)] = field->storedForm(row[static_cast<size_t>(found)]);
        }
    }
}

void DataSet::releaseRows()
{
    std::vector<Row>().swap(m_rows);
    std::vector<Bookmark>().swap(m_rowIds);
    m_derived.clear();
    m_columns.clear();
    m_editBefore.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_modified = false;
    auto &items = m_fields.m_items;
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto &f) { return !f->m_persistent; }),
                items.end());
    m_fields.changed();
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->m_index = static_cast<int>(i);
        items[i]->m_column = -1;
    }
    rowsReleased();
}

void DataSet::close()
{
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

void DataSet::refresh()
{
    checkBrowseMode();
    if (canFetchAgain()) {
        RowSet packet = fetchRows(); // a failure leaves the rows as they were
        const int keep = m_cursor;
        rowsReleased();
        m_columns = std::move(packet.columns);
        m_rows = std::move(packet.rows);
        try {
            for (const Row &row : m_rows)
                if (row.size() != m_columns.size())
                    throw core::Error(qualified(texts::malformedPacket()));
            mapFields(false);
        } catch (...) {
            close();
            throw;
        }
        m_rowIds.resize(m_rows.size());
        std::iota(m_rowIds.begin(), m_rowIds.end(), m_nextRowId);
        m_nextRowId += m_rows.size();
        m_cursor = m_rows.empty() ? -1 : std::clamp(keep, 0, recordCount() - 1);
        m_bof = m_eof = m_rows.empty();
    }
    m_derived.clear();
    if (m_derivedCount > 0 && m_cursor >= 0)
        derivedValues(m_cursor);
    notify(LinkEvent::DataSetChanged);
}

// ---- states -----------------------------------------------------------------------------

void DataSet::setState(DataSetState state)
{
    const DataSetState old = m_state;
    m_state = state;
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
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(0, true, false);
}

void DataSet::last()
{
    checkBrowseMode();
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(recordCount() - 1, false, true);
}

int DataSet::moveBy(int distance)
{
    checkBrowseMode();
    if (distance == 0)
        return 0;
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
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
    return isActive() && m_cursor >= 0 ? m_rowIds[static_cast<size_t>(m_cursor)] : 0;
}

Bookmark DataSet::bookmarkAt(int row) const
{
    return isActive() && row >= 0 && row < recordCount() ? m_rowIds[static_cast<size_t>(row)] : 0;
}

int DataSet::rowIndexOf(Bookmark bookmark) const
{
    if (bookmark == 0)
        return -1;
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), bookmark);
    return it == m_rowIds.end() ? -1 : static_cast<int>(it - m_rowIds.begin());
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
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
    const int at = atEnd ? recordCount() : std::max(m_cursor, 0);
    m_rows.insert(m_rows.begin() + at, Row(m_columns.size()));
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
    if (m_rows.empty()) {
        insert();
        return;
    }
    fire(beforeEdit);
    m_editBefore = m_rows[static_cast<size_t>(m_cursor)];
    const auto derived = m_derived.find(m_rowIds[static_cast<size_t>(m_cursor)]);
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
    if (const auto it = m_derived.find(m_rowIds[static_cast<size_t>(m_cursor)]); it != m_derived.end() && it->second.stale)
        recalculate(m_cursor);
    fire(beforePost);
    if (!isEditing(m_state))
        return; // the handler cancelled the row itself
    checkRequired();
    storeRow(m_cursor, m_state == DataSetState::Insert, m_editBefore);
    m_editBefore.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notify(LinkEvent::RecordChanged);
    fire(afterPost);
}

void DataSet::checkRequired() const
{
    const Row &row = m_rows[static_cast<size_t>(m_cursor)];
    for (const Field &f : m_fields) {
        if (f.kind() != FieldKind::Data || !f.isRequired())
            continue;
        const QVariant &cell = row[static_cast<size_t>(f.m_column)];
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
        m_rows.erase(m_rows.begin() + m_cursor);
        m_rowIds.erase(m_rowIds.begin() + m_cursor);
        m_cursor = m_rows.empty() ? -1 : std::min(m_cursor, recordCount() - 1);
        m_bof = m_eof = m_rows.empty();
    } else {
        m_rows[static_cast<size_t>(m_cursor)] = std::move(m_editBefore);
        // The values the row had before the edit are its values again: a cancel needs no
        // server, and works while it is away.
        if (m_derivedBefore)
            m_derived.insert_or_assign(m_rowIds[static_cast<size_t>(m_cursor)], std::move(*m_derivedBefore));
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
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw core::Error(texts::dataSetEmpty());
    fire(beforeDelete);
    fire(beforeScroll);
    removingRow(m_cursor);
    dropDerived(m_cursor);
    m_rows.erase(m_rows.begin() + m_cursor);
    m_rowIds.erase(m_rowIds.begin() + m_cursor);
    m_cursor = m_rows.empty() ? -1 : std::min(m_cursor, recordCount() - 1);
    m_bof = m_eof = m_rows.empty();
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

void DataSet::replaceStoredRow(int row, Row values)
{
    m_rows.at(static_cast<size_t>(row)) = std::move(values);
    dropDerived(row);
    if (m_state == DataSetState::Browse)
        notify(LinkEvent::DataSetChanged);
}

const Row &DataSet::storedValuesAt(int row) const
{
    if (m_state == DataSetState::Edit && row == m_cursor)
        return m_editBefore;
    return m_rows.at(static_cast<size_t>(row));
}

// ---- field access -----------------------------------------------------------------------

const QVariant &DataSet::activeCell(const Field &field)
{
    if (m_validating == &field)
        return m_proposed;
    const int row = activeRow();
    if (row < 0 || m_state == DataSetState::Inactive)
        return nullCell();
    if (field.kind() == FieldKind::Data)
        return field.m_column < 0 ? nullCell()
                                  : m_rows[static_cast<size_t>(row)][static_cast<size_t>(field.m_column)];
    if (m_state == DataSetState::CalcFields)
        return (*m_calcTarget)[static_cast<size_t>(field.m_calcSlot)];
    return derivedValues(row)[static_cast<size_t>(field.m_calcSlot)];
}

void DataSet::setFieldValue(Field &field, QVariant value)
{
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
    QVariant stored = field.storedForm(value);
    if (field.onValidate) {
        // The handler reads the proposed value; a nested set of another field keeps its own.
        const Field *outerField = std::exchange(m_validating, &field);
        QVariant outerValue = std::exchange(m_proposed, stored);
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
        m_rows[static_cast<size_t>(row)][static_cast<size_t>(field.m_column)] = std::move(stored);
        m_modified = true;
    } else {
        derivedValues(row);
        m_derived[m_rowIds[static_cast<size_t>(row)]].values[static_cast<size_t>(field.m_calcSlot)] = std::move(stored);
    }
    if (field.onChange)
        field.onChange(field);
    if (field.kind() == FieldKind::Data && m_derivedCount > 0 && isEditing(m_state) && m_cursor >= 0)
        recalculate(m_cursor);
    notify(LinkEvent::RecordChanged, &field);
}

void DataSet::checkRow(int row, const Field &field) const
{
    checkActive();
    if (&field.dataSet() != this)
        throw core::Error(qualified(texts::fieldOfAnotherDataSet(field.fieldName())));
    if (row < 0 || row >= recordCount())
        throw core::Error(qualified(texts::rowOutOfRange(row)));
}

const QVariant &DataSet::cellAt(int row, const Field &field)
{
    if (field.kind() == FieldKind::Data)
        return field.m_column < 0 ? nullCell()
                                  : m_rows[static_cast<size_t>(row)][static_cast<size_t>(field.m_column)];
    if (m_state == DataSetState::CalcFields && row == m_calcRow)
        return (*m_calcTarget)[static_cast<size_t>(field.m_calcSlot)];
    return derivedValues(row)[static_cast<size_t>(field.m_calcSlot)];
}

QVariant DataSet::valueAt(int row, const Field &field)
{
    checkRow(row, field);
    return field.valueOf(cellAt(row, field));
}

QString DataSet::displayTextAt(int row, const Field &field)
{
    checkRow(row, field);
    return field.displayTextOf(cellAt(row, field));
}

// ---- calculated and lookup fields -------------------------------------------------------

const Row &DataSet::derivedValues(int row)
{
    const Bookmark id = m_rowIds[static_cast<size_t>(row)];
    if (const auto it = m_derived.find(id); it != m_derived.end())
        return it->second.values;
    return recalculate(row).values;
}

void DataSet::computeDerived(int row, Row &target)
{
    CalcScope scope(*this, row, target);
    for (const Field &f : m_fields)
        if (f.kind() == FieldKind::Lookup)
            target[static_cast<size_t>(f.m_calcSlot)] = f.storedForm(lookupValue(f));
    fire(onCalcFields);
}

// All or nothing: when the handler fails, the row keeps the values it had (empty ones when it
// had none), marked stale, and the error goes on to the one who asked. A view that reads the
// row again gets those without a new try: one failure, one report, and no blank names on a
// row whose names could not be read again.
DataSet::DerivedValues &DataSet::recalculate(int row)
{
    const Bookmark id = m_rowIds[static_cast<size_t>(row)];
    Row values(static_cast<size_t>(m_derivedCount));
    try {
        computeDerived(row, values);
    } catch (...) {
        const auto kept = m_derived.try_emplace(id, DerivedValues{Row(static_cast<size_t>(m_derivedCount)), true});
        kept.first->second.stale = true;
        throw;
    }
    DerivedValues &kept = m_derived[id];
    kept = DerivedValues{std::move(values), false};
    return kept;
}

void DataSet::dropDerived(int row)
{
    if (row >= 0 && row < recordCount())
        m_derived.erase(m_rowIds[static_cast<size_t>(row)]);
}

bool DataSet::holdsCalculated(int row) const
{
    return row >= 0 && row < recordCount() && m_derived.count(m_rowIds[static_cast<size_t>(row)]) > 0;
}

void DataSet::forgetCalculated(int row)
{
    // The current row's values stay: its fields read them without asking again.
    if (row != m_cursor)
        dropDerived(row);
}

void DataSet::invalidateCalculated()
{
    m_derived.clear();
    if (isActive())
        notify(LinkEvent::DataSetChanged);
}

QVariant DataSet::lookupValue(const Field &field)
{
    DataSet *other = field.lookupDataSet();
    if (!other || !other->isActive())
        return {};
    QVariantList keys;
    for (const QString &name : splitNames(field.keyFields()))
        keys << activeCell(fieldByName(name));
    return other->lookupCell(field.lookupKeyFields(), keys, field.lookupResultField());
}

// ---- locate and lookup ------------------------------------------------------------------

std::vector<DataSet::MatchKey> DataSet::matchKeys(const QString &fieldNames, const QVariantList &values) const
{
    const QStringList names = splitNames(fieldNames);
    if (names.size() != values.size())
        throw core::Error(qualified(texts::keyValueCount(values.size(), names.size())));
    std::vector<MatchKey> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        MatchKey key;
        key.field = &fieldByName(names[i]);
        const QVariant &v = values[i];
        key.isNull = isNullCell(v);
        key.textual = isTextType(key.field->dataType());
        if (!key.isNull) {
            if (key.textual)
                key.text = key.field->isFixedText() ? core::trimRight(valueToText(v)) : valueToText(v);
            else
                key.value = key.field->storedForm(v);
            key.isNull = !key.textual && isNullCell(key.value);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

bool DataSet::rowMatches(int row, const MatchKey &key, LocateOptions options)
{
    const QVariant &cell = cellAt(row, *key.field);
    if (key.isNull)
        return isNullCell(cell);
    if (!key.textual)
        return sameValue(cell, key.value); // PartialKey plays no part for numbers and dates
    QString text = isNullCell(cell) ? QString() : valueToText(cell);
    if (key.field->isFixedText())
        text = core::trimRight(text);
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                   : Qt::CaseSensitive;
    if (options.testFlag(LocateOption::PartialKey))
        return text.startsWith(key.text, cs);
    return text.compare(key.text, cs) == 0;
}

int DataSet::findRow(const std::vector<MatchKey> &keys, LocateOptions options)
{
    const int n = recordCount();
    for (int row = 0; row < n; ++row) {
        bool all = true;
        for (const MatchKey &key : keys) {
            if (!rowMatches(row, key, options)) {
                all = false;
                break;
            }
        }
        if (all)
            return row;
    }
    return -1;
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    const std::vector<MatchKey> keys = matchKeys(fieldNames, values);
    const int row = findRow(keys, options);
    if (row < 0)
        return false;
    moveTo(row, false, false);
    return true;
}

QVariant DataSet::lookupCell(const QString &keyFields, const QVariantList &values, const QString &resultField)
{
    checkActive();
    const Field &result = fieldByName(resultField);
    const int row = findRow(matchKeys(keyFields, values), {});
    return row < 0 ? QVariant() : cellAt(row, result);
}

QVariant DataSet::lookup(const QString &keyFields, const QVariantList &values, const QString &resultField)
{
    const QVariant cell = lookupCell(keyFields, values, resultField);
    return fieldByName(resultField).valueOf(cell);
}

// ---- data sources -----------------------------------------------------------------------

void DataSet::disableControls()
{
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
    if (m_activeWhenDisabled != isActive())
        notify(LinkEvent::ActiveChanged);
    if (m_editingWhenDisabled != isEditing(m_state))
        notify(LinkEvent::EditingChanged);
    // Closed and opened again meanwhile: the fields made at open are new ones.
    if (isActive())
        notify(std::exchange(m_closedWhileDisabled, false) ? LinkEvent::LayoutChanged : LinkEvent::DataSetChanged);
}

void DataSet::notify(LinkEvent event, Field *field)
{
    if (m_disableCount > 0)
        return;
    const std::vector<DataSource *> sources = m_sources; // a handler may detach a source
    for (DataSource *source : sources)
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->dispatch(event, field);
}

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
