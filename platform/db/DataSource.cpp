/*
 * Carries events from a dataset to the links of a source, then to the source's two handlers. The
 * pointers run both ways: a source attaches to its dataset and lists its links, and each link
 * points back at its source. Whichever end changes or goes first therefore has to undo the other's
 * pointer.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

namespace db {

DataSource::DataSource(DataSet *dataSet)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
    // Links may outlive the source; without this their destructors would reach into its freed
    // list. They get no event here.
    for (DataLink *link : m_links)
        link->m_source = nullptr;
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachSource(this);
    // Sent for a null dataset too, so that links learn the old one is gone; rows are announced
    // only when the new dataset is already open.
    dispatch(LinkEvent::ActiveChanged, nullptr);
    if (m_dataSet && m_dataSet->isActive())
        dispatch(LinkEvent::DataSetChanged, nullptr);
}

bool DataSource::holds(const DataLink *link) const
{
    return std::find(m_links.begin(), m_links.end(), link) != m_links.end();
}

void DataSource::dispatch(LinkEvent event, Field *field)
{
    const std::vector<DataLink *> links = m_links; // a link may detach itself
    for (DataLink *link : links) {
        // Looked up by address in the live list, so a link destroyed or detached by an earlier
        // link's callback is skipped. One added meanwhile is not in the copy and misses this
        // event.
        if (!holds(link))
            continue;
        switch (event) {
        case LinkEvent::ActiveChanged: link->activeChanged(); break;
        case LinkEvent::EditingChanged: link->editingChanged(); break;
        case LinkEvent::DataSetChanged: link->dataSetChanged(); break;
        case LinkEvent::LayoutChanged: link->layoutChanged(); break;
        case LinkEvent::RecordChanged: link->recordChanged(field); break;
        case LinkEvent::UpdateData: link->updateData(); break;
        }
    }
    // The handlers run after the links, so they find the views already told; UpdateData goes to
    // links alone.
    switch (event) {
    case LinkEvent::ActiveChanged:
    case LinkEvent::EditingChanged:
        if (onStateChange)
            onStateChange();
        break;
    case LinkEvent::DataSetChanged:
    case LinkEvent::LayoutChanged:
        if (onDataChange)
            onDataChange(nullptr);
        break;
    case LinkEvent::RecordChanged:
        if (onDataChange)
            onDataChange(field);
        break;
    case LinkEvent::UpdateData:
        break;
    }
}

DataLink::~DataLink()
{
    if (m_source)
        m_source->m_links.erase(std::remove(m_source->m_links.begin(), m_source->m_links.end(), this),
                                m_source->m_links.end());
}

void DataLink::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->m_links.erase(std::remove(m_source->m_links.begin(), m_source->m_links.end(), this),
                                m_source->m_links.end());
    m_source = source;
    if (m_source)
        m_source->m_links.push_back(this);
    // The one call made on a switch, whether the new source is null or its dataset already open.
    activeChanged();
}

bool DataLink::editing() const
{
    const DataSet *ds = dataSet();
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

} // namespace db
