#pragma once
// The bond between a dataset and the data-aware views over it: a DataSource points to one
// dataset and tells its links what happened there.
// Threading: the user-interface thread. Ownership: neither a source nor a link owns the
// other or the dataset; each detaches itself when destroyed.
#include "platform/db/DataSet.h"

#include <functional>
#include <vector>

namespace db {

class DataLink;

enum class LinkEvent { ActiveChanged, EditingChanged, DataSetChanged, LayoutChanged, RecordChanged, UpdateData };

class DB_EXPORT DataSource {
public:
    explicit DataSource(DataSet *dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    DataSetState state() const { return m_dataSet ? m_dataSet->state() : DataSetState::Inactive; }

    // The screen's handlers: a field's value changed (nullptr: the row or the rows as a
    // whole), and the dataset's state changed.
    std::function<void(Field *)> onDataChange;
    std::function<void()> onStateChange;

private:
    friend class DataSet;
    friend class DataLink;
    void dispatch(LinkEvent event, Field *field);
    bool holds(const DataLink *link) const;

    DataSet *m_dataSet = nullptr;
    std::vector<DataLink *> m_links;
};

// Base of every data-aware view: override what the view needs.
class DB_EXPORT DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    DataSet *dataSet() const { return m_source ? m_source->dataSet() : nullptr; }
    bool active() const { return dataSet() && dataSet()->isActive(); }
    bool editing() const;

protected:
    friend class DataSource;
    virtual void activeChanged() {}
    virtual void editingChanged() {}
    // The rows as a whole: open, scroll, refresh, insert, delete, cancel.
    virtual void dataSetChanged() {}
    // The fields may be others than before (the dataset was closed and opened while its
    // controls were disabled): a view that keeps Field pointers finds its fields again.
    virtual void layoutChanged() { dataSetChanged(); }
    // A field's value changed (nullptr: the whole current row).
    virtual void recordChanged(Field *field) { (void)field; }
    // Before a post, and before a move settles a pending row: write pending editor text
    // into the field (that makes the row modified).
    virtual void updateData() {}

private:
    DataSource *m_source = nullptr;
};

} // namespace db
