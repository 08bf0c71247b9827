#pragma once
// A dataset whose rows come from a provider of the application server, with a command
// text, named parameters and a change log of what was posted and deleted.
// Threading: the user-interface thread. Ownership: the remote server is not owned (a server
// destroyed first leaves the dataset without one); the dataset owns its parameters and its
// change log.
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/RemoteServer.h"

#include <QStringList>

namespace db {

class DB_EXPORT ClientDataSet : public DataSet {
public:
    ClientDataSet();
    ~ClientDataSet() override;

    // The command as text; setting it rebuilds the parameters from the names in it
    // (a name already known keeps its type and value).
    const QString &commandText() const { return m_commandText; }
    void setCommandText(const QString &text);
    // The command as lines: the text is the lines, each ended by "\r\n".
    QStringList sql() const;
    void setSql(const QStringList &lines);
    void addSqlLine(const QString &line);
    void clearSql() { setCommandText(QString()); }

    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    Param &paramByName(const QString &name) { return m_params.paramByName(name); }

    const QString &providerName() const { return m_providerName; }
    void setProviderName(const QString &name) { m_providerName = name; }
    RemoteServer *remoteServer() const { return m_server; }
    void setRemoteServer(RemoteServer *server);

    // Fills the parameters by position, in the order they appear in the command, and
    // reopens. Raises core::Error for more values than parameters; a value that does not
    // convert leaves the dataset as it was.
    void reQuery(const QVariantList &values);

    // Refused while changes are waiting to be applied.
    void refresh() override;

    // The change log: every posted insert and edit and every delete, not yet applied.
    int changeCount() const { return static_cast<int>(m_log.size()); }
    Delta delta() const;
    // Sends the log to the provider (a pending row settled first, as before a move). On success
    // the log is emptied and the rows hold what the server stored (a value it gave a row in
    // place of the one sent); on failure the error propagates and log, rows and values stay as
    // they were.
    void applyUpdates();
    // Each post and delete sends its own change at once; a refused change fails the post
    // (the row stays in edit or insert) or the delete (the row stays). A posted row holds
    // what the server stored.
    bool applyOnPost() const { return m_applyOnPost; }
    void setApplyOnPost(bool apply) { m_applyOnPost = apply; }

protected:
    ColumnStore fetchRows() override;
    bool canFetchAgain() const override { return true; }
    void storeRow(int row, bool inserted, const Row &before) override;
    void removingRow(int row) override;
    void rowsReleased() override { m_log.clear(); }

private:
    friend class RemoteServer;
    struct LoggedChange {
        Bookmark row;
        Change change;
    };

    void checkServer() const;
    Delta emptyDelta() const;
    Row project(const Row &row) const; // a stored row in the order of the data fields
    // The row at index takes the data fields' values the server stored (in their order; none
    // for a delete, or for a row no longer held: index -1).
    void adoptStored(int row, const Row &stored);
    std::vector<LoggedChange>::iterator logEntryOf(Bookmark row);
    Row send(const Change &change); // the row as stored

    QString m_commandText;
    Params m_params;
    QString m_providerName;
    RemoteServer *m_server = nullptr;
    bool m_applyOnPost = false;
    std::vector<LoggedChange> m_log;
};

} // namespace db
