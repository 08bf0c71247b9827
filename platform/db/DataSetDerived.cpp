// The dataset's calculated and lookup fields: their values kept per row, worked out all or
// nothing while the row is the one being calculated, and dropped when the row goes. Rows,
// cursor and editing are in DataSet.cpp; the lookup's search of the other dataset is in
// DataSetLocate.cpp.
#include "platform/db/DataSet.h"
#include "platform/db/DataSetCells.h"
#include "platform/db/DataSource.h"

namespace db {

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

// ---- calculated and lookup fields -------------------------------------------------------

const Row &DataSet::derivedValues(int row)
{
    const Bookmark id = idOfRow(row);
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
    const Bookmark id = idOfRow(row);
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
        m_derived.erase(idOfRow(row));
}

bool DataSet::holdsCalculated(int row) const
{
    return row >= 0 && row < recordCount() && m_derived.count(idOfRow(row)) > 0;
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

} // namespace db
