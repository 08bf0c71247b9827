#pragma once
// The suite's application server: named providers that run the clients' read-only SELECTs,
// store the changes of the distribution rows and of the notes in one transaction each, and
// the late-bound methods of the suite. Errors are core::ServerError naming the provider,
// the table or the method; a ConnectionError is about the whole connection and passes as it is.
// Threading: one thread at a time (that of its backend). Ownership: owns its backend.
#include "suite/server/Backend.h"
#include "platform/db/RemoteServer.h"

namespace server {

struct ProviderDef;

class SERVER_EXPORT AppServer final : public db::RemoteServer {
public:
    explicit AppServer(std::unique_ptr<Backend> backend);
    ~AppServer() override;

    db::ColumnStore open(const QString &provider, const QString &commandText, const db::Params &params) override;
    db::ColumnStore openInto(const QString &provider, const QString &commandText, const db::Params &params,
                             db::ColumnStore &&room) override;
    db::StoredRows applyUpdates(const QString &provider, const db::Delta &delta) override;
    // The same save in the same transaction, rolled back at its end.
    db::StoredRows tryUpdates(const QString &provider, const db::Delta &delta) override;
    // "BuscarPathProgramaArreglo" (program list, credentials, user type, user code, answer)
    // and "Login" (user, password; returns the user's type).
    QVariant call(const QString &method, QVariantList &args) override;

    // The user's type (TIP_USUA) when the password is right; raises core::ServerError otherwise.
    QString checkLogin(const QString &user, const QString &password);

    Backend &backend() { return *m_backend; }

private:
    QVariant buscarPathProgramaArreglo(QVariantList &args);
    QVariant login(QVariantList &args);
    enum class Outcome { Commit, RollBack };
    db::StoredRows save(const QString &provider, const db::Delta &delta, Outcome outcome);
    // The INSERT of a delta's new rows, made once for all of them.
    struct Inserts {
        QString sql;
        std::vector<db::FieldType> types;
    };
    void applyChange(const ProviderDef &provider, const db::Delta &delta, const db::Change &change, Inserts &inserts);
    // Raises core::ServerError for a name no provider has.
    const ProviderDef &provider(const QString &name);

    std::unique_ptr<Backend> m_backend;
    // The provider asked for last: a client asks for the same one again and again (a point
    // query at every row entered), without a look in the table each time.
    const ProviderDef *m_lastProvider = nullptr;
};

// The server of a desktop's connection values (see openBackend).
SERVER_EXPORT std::unique_ptr<AppServer> connectServer(const ConnectionParams &params);

} // namespace server
