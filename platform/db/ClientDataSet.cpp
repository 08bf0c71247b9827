/*
 * Carries a command and its parameters to a provider of the application server, and turns posts
 * and deletes into changes for it. storeRow and removingRow either send a change at once or fold
 * it into m_log, where a row has at most one entry, found by its bookmark; applyUpdates later
 * sends the log whole. Rows travel as their data fields in field order: project packs them,
 * emptyDelta describes them in that same order, and adoptStored puts the server's answer back.
 */
#include "platform/db/ClientDataSet.h"
#include "platform/db/Texts.h"
#include "platform/db/Value.h"
#include "platform/core/Error.h"

#include <algorithm>

namespace db {

namespace {
const QString lineEnd = QStringLiteral("\r\n");

bool sameRow(const Row &a, const Row &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}
} // namespace

ClientDataSet::ClientDataSet() = default;

ClientDataSet::~ClientDataSet()
{
    // Takes this dataset off the server's client list, which would otherwise keep a pointer to a
    // destroyed object.
    setRemoteServer(nullptr);
}

void ClientDataSet::setRemoteServer(RemoteServer *server)
{
    if (server == m_server)
        return;
    if (m_server)
        std::erase(m_server->m_clients, this);
    m_server = server;
    if (m_server)
        m_server->m_clients.push_back(this);
}

void ClientDataSet::setCommandText(const QString &text)
{
    m_commandText = text;
    m_params.parseCommand(m_commandText);
}

QStringList ClientDataSet::sql() const
{
    if (m_commandText.isEmpty())
        return {};
    // Each line ends with a break, so the split yields one empty piece too many, and every piece
    // still carries its "\r".
    QStringList lines = m_commandText.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // the break that ends the last line
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

void ClientDataSet::setSql(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + lineEnd;
    setCommandText(text);
}

void ClientDataSet::addSqlLine(const QString &line)
{
    setCommandText(m_commandText + line + lineEnd);
}

inline void ClientDataSet::checkServer() const
{
    if (!m_server)
        throw core::Error(qualified(texts::noRemoteServer()));
    if (m_providerName.isEmpty())
        throw core::Error(qualified(texts::noProviderName()));
}

ColumnStore ClientDataSet::fetchRows()
{
    checkServer();
    return m_server->openInto(m_providerName, m_commandText, m_params, takeRoom());
}

void ClientDataSet::reQuery(const QVariantList &values)
{
    if (values.size() > m_params.count())
        throw core::Error(qualified(texts::paramValueCount(values.size(), m_params.count())));
    // Fewer values than parameters are allowed: the remaining parameters keep what they held.
    Params filled = m_params; // all converted before any is changed
    for (qsizetype i = 0; i < values.size(); ++i)
        filled[static_cast<int>(i)].setValue(values[i]);
    m_params = std::move(filled);
    close();
    open();
}

void ClientDataSet::refresh()
{
    // Comes before the look at the log, because settling a pending row may itself add an entry.
    checkBrowseMode();
    if (!m_log.empty())
        throw core::Error(qualified(texts::applyBeforeRefresh()));
    DataSet::refresh();
}

// Other kinds of field are left out, and the values follow the order of the fields, not that of
// the stored columns.
Row ClientDataSet::project(const Row &row) const
{
    Row values;
    for (const Field &f : fields())
        if (f.kind() == FieldKind::Data)
            values.push_back(row[static_cast<size_t>(f.column())]);
    return values;
}

void ClientDataSet::adoptStored(int row, const Row &stored)
{
    if (stored.empty() || row < 0)
        return;
    Row values = rowAt(row);
    size_t dataFields = 0;
    for (const Field &f : fields()) {
        if (f.kind() != FieldKind::Data)
            continue;
        // The count goes on past the end of stored, so a row too short is noticed as well as one
        // too long. The values are gathered in a copy, and a wrong width throws before the
        // dataset's row is touched.
        if (dataFields < stored.size())
            values[static_cast<size_t>(f.column())] = stored[dataFields];
        ++dataFields;
    }
    if (dataFields != stored.size())
        throw core::Error(qualified(texts::storedRowWidth()));
    if (!sameRow(values, rowAt(row)))
        replaceStoredRow(row, std::move(values));
}

// Must pick the same fields in the same order as project, since a change's values are matched to
// these columns by position.
Delta ClientDataSet::emptyDelta() const
{
    Delta delta;
    for (const Field &f : fields()) {
        if (f.kind() != FieldKind::Data)
            continue;
        delta.columns.push_back(Column{f.fieldName(), f.dataType(), f.size()});
        delta.key.push_back(f.providerKey());
    }
    return delta;
}

Delta ClientDataSet::delta() const
{
    Delta delta = emptyDelta();
    for (const LoggedChange &entry : m_log)
        delta.changes.push_back(entry.change);
    return delta;
}

void ClientDataSet::applyUpdates()
{
    if (isActive())
        checkBrowseMode();
    if (m_log.empty())
        return;
    checkServer();
    const StoredRows stored = m_server->applyUpdates(m_providerName, delta());
    // Answers belong to log entries by position. The row is looked up anew by its bookmark, as its
    // index may have moved since the change was logged.
    for (size_t i = 0; i < m_log.size() && i < stored.size(); ++i)
        adoptStored(rowIndexOf(m_log[i].row), stored[i]);
    m_log.clear(); // the server holds what the rows hold now
}

std::vector<ClientDataSet::LoggedChange>::iterator ClientDataSet::logEntryOf(Bookmark row)
{
    return std::find_if(m_log.begin(), m_log.end(), [row](const LoggedChange &e) { return e.row == row; });
}

Row ClientDataSet::send(const Change &change)
{
    checkServer();
    Delta one = emptyDelta();
    one.changes.push_back(change);
    StoredRows stored = m_server->applyUpdates(m_providerName, one);
    // No answer gives an empty row, which adoptStored takes as nothing to change.
    return stored.empty() ? Row() : std::move(stored.front());
}

void ClientDataSet::storeRow(int row, bool inserted, const Row &before)
{
    const Bookmark id = rowIdAt(row);
    const auto entry = logEntryOf(id);
    Change change;
    if (entry != m_log.end()) {
        // An edit logged earlier likewise keeps its first original, so several edits reach the
        // server as one change from the values before the first.
        change = entry->change; // an insert edited again stays one insert
    } else if (inserted) {
        change.kind = ChangeKind::Insert;
    } else {
        change.kind = ChangeKind::Modify;
        change.original = project(before);
    }
    change.current = project(rowAt(row));
    // An edit that puts the old values back is no change: after 5 to 7 and then 7 to 5 the log
    // entry is dropped and nothing is sent. An insert always counts as a change.
    const bool unchanged = change.kind == ChangeKind::Modify && sameRow(change.original, change.current);

    if (m_applyOnPost) {
        if (!unchanged)
            adoptStored(row, send(change)); // a refusal propagates before the log is touched
        // The row may have been logged before applyOnPost was set; its entry is now settled and
        // must not be sent again.
        if (entry != m_log.end())
            m_log.erase(entry);
        return;
    }
    if (entry == m_log.end()) {
        if (!unchanged)
            m_log.push_back(LoggedChange{id, std::move(change)});
    } else if (unchanged) {
        m_log.erase(entry);
    } else {
        entry->change = std::move(change);
    }
}

void ClientDataSet::removingRow(int row)
{
    const Bookmark id = rowIdAt(row);
    const auto entry = logEntryOf(id);
    if (entry != m_log.end() && entry->change.kind == ChangeKind::Insert) {
        m_log.erase(entry); // the server never saw the row
        return;
    }
    Change change;
    change.kind = ChangeKind::Delete;
    // For a row already edited the logged original is used, as the server still holds those values
    // and not the edited ones.
    change.original = entry != m_log.end() ? entry->change.original : project(storedValuesAt(row));
    if (m_applyOnPost) {
        // A refusal throws here, before the log entry is removed.
        send(change);
        if (entry != m_log.end())
            m_log.erase(entry);
        return;
    }
    // The delete takes the place of a logged edit, which keeps the row to a single entry.
    if (entry != m_log.end())
        entry->change = std::move(change);
    else
        m_log.push_back(LoggedChange{id, std::move(change)});
}

} // namespace db
