#include "suite/server/postgres/ColumnSink.h"

namespace server {

namespace {
// A column of many distinct moments stops sharing them rather than grow without end.
constexpr qsizetype kMaxMoments = 1 << 16;
} // namespace

RowSetColumns::RowSetColumns(db::RowSet &target, int rows)
{
    const size_t columns = target.columns.size();
    target.rows.assign(static_cast<size_t>(rows), db::Row(columns));
    m_columns.reserve(columns);
    for (size_t c = 0; c < columns; ++c)
        m_columns.emplace_back(target.rows, c);
    for (Column &column : m_columns)
        m_sinks.push_back(&column);
}

void RowSetColumns::Column::appendUtf8(const char *text, int length)
{
    put(QString::fromUtf8(text, length));
}

void RowSetColumns::Column::appendDateTime(qint64 msecsSinceEpoch, int offsetFromUtc)
{
    // A moment with a fixed offset holds an allocation of its own: the rows of one moment
    // share one.
    if (const auto found = m_moments.constFind(msecsSinceEpoch);
        found != m_moments.constEnd() && found->offsetFromUtc() == offsetFromUtc) {
        put(found.value());
        return;
    }
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, offsetFromUtc);
    if (m_moments.size() >= kMaxMoments)
        m_moments.clear();
    m_moments.insert(msecsSinceEpoch, moment);
    put(moment);
}

void RowSetColumns::Column::appendBytes(const char *bytes, int length)
{
    put(QByteArray(bytes, length));
}

} // namespace server
