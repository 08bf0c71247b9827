/*
 * Runs clients' SELECTs and stores their row changes through one backend, and answers two methods
 * called by name. Both reading and saving resolve the provider name first; the definition found
 * gives the main table, whether changes may be stored and whether the distribution rules apply. A
 * save checks the delta, begins the write transaction, applies the changes in their order, then
 * commits or, for a trial, rolls back. The backend is shared by all of this, so a save has to end
 * its transaction on each way out.
 */
#include "suite/server/AppServer.h"
#include "suite/server/Texts.h"
#include "suite/server/ChangeStatements.h"
#include "platform/core/CommaText.h"
#include "platform/core/Convert.h"
#include "suite/server/DistributionRules.h"
#include "suite/server/Login.h"
#include "suite/server/Providers.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

#include <optional>

namespace server {

namespace {

const ProviderDef &providerNamed(const QString &name)
{
    if (const ProviderDef *provider = findProvider(name))
        return *provider;
    throw core::ServerError(texts::unknownProvider(name));
}

// Table and column names go into the SQL text as they are, so they must pass checkIdentifier;
// values are bound. The statement builders index rows by column without a bounds check, which
// makes the widths a precondition: with 3 columns, a Modify holding 3 original and 2 current
// values is refused.
void checkDelta(const QString &table, const db::Delta &delta)
{
    checkIdentifier(table);
    if (delta.columns.empty())
        throw core::ServerError(texts::changesWithoutColumns());
    for (const db::Column &column : delta.columns)
        checkIdentifier(column.name);
    const size_t width = delta.columns.size();
    for (const db::Change &change : delta.changes) {
        // An Insert is judged by its current row alone and a Delete by its original row alone; a
        // Modify needs both at full width.
        const bool needsOriginal = change.kind != db::ChangeKind::Insert;
        const bool needsCurrent = change.kind != db::ChangeKind::Delete;
        if ((needsOriginal && change.original.size() != width) || (needsCurrent && change.current.size() != width))
            throw core::ServerError(texts::changeWidth());
    }
}

// The company whose running numbers the save is about: COD_EMPR of the first change.
int companyOfFirstChange(const db::Delta &delta)
{
    for (size_t c = 0; c < delta.columns.size(); ++c) {
        if (delta.columns[c].name.compare(QLatin1String("COD_EMPR"), Qt::CaseInsensitive) != 0)
            continue;
        // front() needs at least one change: save returns on an empty delta before it gets here.
        const db::Change &first = delta.changes.front();
        // A deleted row has its values in original; the other kinds are read from current.
        const db::Row &row = first.kind == db::ChangeKind::Delete ? first.original : first.current;
        const QVariant &value = row[c];
        return value.isValid() && !value.isNull() ? static_cast<int>(db::valueToInteger(value)) : 0;
    }
    // Without the column the result is 0, the same as for a null company.
    return 0;
}

// Accepts the program list as a plain value, a list or a string list. A list gives its first
// element, or an empty text when it has none; the string list {"A", "B"} becomes "A,B", which the
// caller splits again with readCommaText.
QString firstText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QString() : db::valueToText(list.front());
    }
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return db::valueToText(value);
}

void expectArguments(const QString &method, const QVariantList &args, qsizetype count)
{
    // The handlers index args straight after this, so the count must match exactly.
    if (args.size() != count)
        throw core::ServerError(texts::argumentCount(method, count, args.size()));
}

} // namespace

AppServer::AppServer(std::unique_ptr<Backend> backend) : m_backend(std::move(backend))
{
    // Refused here once, so the methods can use m_backend without a null test.
    if (!m_backend)
        throw core::ServerError(texts::noDatabase());
}

AppServer::~AppServer() = default;

const ProviderDef &AppServer::provider(const QString &name)
{
    // The pointer is replaced only after providerNamed returns: an unknown name throws and leaves
    // the earlier provider remembered.
    if (!m_lastProvider || !core::sameCharacters(m_lastProvider->name, name))
        m_lastProvider = &providerNamed(name);
    return *m_lastProvider;
}

db::ColumnStore AppServer::open(const QString &provider, const QString &commandText, const db::Params &params)
{
    return openInto(provider, commandText, params, db::ColumnStore());
}

db::ColumnStore AppServer::openInto(const QString &provider, const QString &commandText, const db::Params &params,
                                    db::ColumnStore &&room)
{
    // Looked up before the SELECT runs, so an unknown provider is refused without reaching the
    // database.
    const ProviderDef &definition = this->provider(provider);
    try {
        return m_backend->selectForClientInto(commandText, params, std::move(room));
    } catch (const ConnectionError &) {
        throw; // about the whole connection, not this provider: said as it stands
    } catch (const core::Error &error) {
        throw core::ServerError(definition.name + QStringLiteral(": ") + error.message());
    }
}

db::StoredRows AppServer::applyUpdates(const QString &provider, const db::Delta &delta)
{
    return save(provider, delta, Outcome::Commit);
}

db::StoredRows AppServer::tryUpdates(const QString &provider, const db::Delta &delta)
{
    return save(provider, delta, Outcome::RollBack);
}

// The one path for both real and trial saves; they differ only in how the transaction ends. The
// result holds one row for each change, in the delta's order.
db::StoredRows AppServer::save(const QString &provider, const db::Delta &delta, Outcome outcome)
{
    const ProviderDef &definition = this->provider(provider);
    if (!definition.appliesUpdates)
        throw core::ServerError(texts::providerStoresNothing(definition.name));
    const QString &table = definition.mainTable;
    try {
        checkDelta(table, delta);
    } catch (const core::Error &error) {
        throw core::ServerError(definition.name + QStringLiteral(": ") + error.message());
    }
    if (definition.distributionRules)
        checkShareValues(delta);
    // Leaves before beginWrite, so there is no transaction to end.
    if (delta.changes.empty())
        return {};
    try {
        // Only the distribution rows have running numbers to keep.
        m_backend->beginWrite(definition.distributionRules ? companyOfFirstChange(delta) : 0);
    } catch (const ConnectionError &) {
        throw;
    } catch (const core::Error &error) {
        throw core::ServerError(table + QStringLiteral(": ") + error.message());
    }
    db::Delta stored = delta; // as the rows go in: numbers the server gives in place of those sent
    try {
        // Built at the first inserted distribution row, so a save that only modifies or deletes
        // never reads the numbers. Reading them before beginWrite would let another desktop's save
        // take the same ones.
        std::optional<RunningNumbers> numbers; // read after the lock, once
        Inserts inserts;
        for (db::Change &change : stored.changes) {
            if (definition.distributionRules && change.kind == db::ChangeKind::Insert) {
                if (!numbers)
                    numbers.emplace(*m_backend, stored);
                // Must come before applyChange: the row is changed in stored, so the numbers given
                // are both written and returned to the client.
                numbers->give(change.current);
            }
            applyChange(definition, stored, change, inserts);
        }
        // Runs when all the changes are in the transaction but before it ends, so a refusal still
        // takes back the whole save.
        if (definition.distributionRules)
            checkDistributionShares(*m_backend, stored);
        if (outcome == Outcome::Commit)
            m_backend->commit();
        else
            m_backend->rollback();
    } catch (const RuleRefusal &) {
        // Caught ahead of core::Error so that the refusal's text reaches the user without the
        // table name in front.
        m_backend->rollback();
        throw;
    } catch (const ConnectionError &) {
        m_backend->rollback();
        throw;
    } catch (const core::Error &error) {
        m_backend->rollback();
        throw core::ServerError(table + QStringLiteral(": ") + error.message());
    } catch (...) {
        // Covers exceptions outside the core family, such as std::bad_alloc, which would otherwise
        // leave the transaction open.
        m_backend->rollback();
        throw;
    }
    // The rows are moved out of stored, which is not used again.
    db::StoredRows rows;
    rows.reserve(stored.changes.size());
    for (db::Change &change : stored.changes)
        rows.push_back(std::move(change.current));
    return rows;
}

void AppServer::applyChange(const ProviderDef &provider, const db::Delta &delta, const db::Change &change,
                            Inserts &inserts)
{
    const QString &table = provider.mainTable;
    if (change.kind == db::ChangeKind::Insert) {
        // Thousands of new rows in one save (an import) share one text, bound with each row as it is.
        if (inserts.sql.isEmpty()) {
            // One text serves the whole save because its rows share the delta's columns; the empty
            // text marks that it has yet to be made. Placeholders, types and row values all follow
            // the column order.
            inserts.sql = insertText(*m_backend, table, delta.columns);
            for (const db::Column &column : delta.columns)
                inserts.types.push_back(column.type);
        }
        m_backend->execute(inserts.sql, change.current, inserts.types);
        return;
    }
    const BoundStatement statement =
        change.kind == db::ChangeKind::Modify
            ? updateStatement(*m_backend, table, delta.columns, change.original, change.current)
            : deleteStatement(*m_backend, table, delta.columns, change.original);
    // An update in which no column changed comes back without SQL and counts as done; no row is
    // looked for.
    if (statement.sql.isEmpty())
        return;
    const qint64 touched = m_backend->execute(statement.sql, statement.values, statement.types);
    // The WHERE compares every column of the delta with its original value, so zero rows means the
    // row is gone or one of those values has changed since the client read it.
    if (touched == 0)
        throw core::ServerError(texts::rowChangedByAnotherUser());
    // The statement has already run by now; the throw makes save roll it back.
    if (touched > 1)
        // Rows alike in every column cannot be told apart: changing one would change all.
        throw core::ServerError(texts::rowsAlike(touched));
}

QVariant AppServer::call(const QString &method, QVariantList &args)
{
    if (method.compare(QLatin1String("BuscarPathProgramaArreglo"), Qt::CaseInsensitive) == 0)
        return buscarPathProgramaArreglo(args);
    if (method.compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0)
        return login(args);
    throw core::ServerError(texts::unknownMethod(method));
}

QString AppServer::checkLogin(const QString &user, const QString &password)
{
    return UserDirectory(*m_backend).checkLogin(user, password);
}

// Reads args[0] and args[1] and answers through args[2] to args[4]; the returned QVariant stays
// empty. The answers are written only after the login, the company check and the path lookup have
// succeeded, so a failed call leaves args as it came.
QVariant AppServer::buscarPathProgramaArreglo(QVariantList &args)
{
    const QString method = QStringLiteral("BuscarPathProgramaArreglo");
    expectArguments(method, args, 5);
    try {
        const QStringList programs = core::readCommaText(firstText(args[0]));
        const Credentials credentials = parseCredentials(db::valueToText(args[1]));
        UserDirectory users(*m_backend);
        const QString userType = users.checkLogin(credentials.user, credentials.password);
        users.checkCompany(credentials.user, credentials.company);
        const QString paths = core::writeCommaText(users.programPaths(programs));
        args[2] = userType;
        args[3] = credentials.user.trimmed();
        // Wrapped in a list of one element, a shape firstText also accepts for the program list.
        args[4] = QVariantList{paths};
        return {};
    } catch (const ConnectionError &) {
        throw;
    } catch (const core::Error &error) {
        throw core::ServerError(method + QStringLiteral(": ") + error.message());
    }
}

QVariant AppServer::login(QVariantList &args)
{
    expectArguments(QStringLiteral("Login"), args, 2);
    try {
        return checkLogin(db::valueToText(args[0]), db::valueToText(args[1]));
    } catch (const ConnectionError &) {
        throw;
    } catch (const core::Error &error) {
        throw core::ServerError(texts::loginContext() + QStringLiteral(": ") + error.message());
    }
}

std::unique_ptr<AppServer> connectServer(const ConnectionParams &params)
{
    return std::make_unique<AppServer>(openBackend(params));
}

} // namespace server
