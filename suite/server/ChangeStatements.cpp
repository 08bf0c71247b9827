/*
 * Builds the INSERT, UPDATE and DELETE texts for a delta's rows, together with the values and
 * types to bind. Names are written into the text, so callers pass them through checkIdentifier
 * first; values appear only as placeholders. Updates and deletes find their row by all its
 * original values instead of a key.
 */
#include "suite/server/ChangeStatements.h"
#include "suite/server/Texts.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

#include <QRegularExpression>
#include <QStringList>

namespace server {

namespace {
// Values and types grow together, so right after a call values.size() is the 1-based position of
// the value just added.
void bind(BoundStatement &statement, const db::Column &column, const QVariant &value)
{
    statement.values.push_back(value);
    statement.types.push_back(column.type);
}

// "c1 IS ?n AND c2 IS ?n+1 ...", binding the original values.
QString matchingCondition(const Backend &backend, BoundStatement &statement, const std::vector<db::Column> &columns,
                          const db::Row &original)
{
    // Numbering goes on from what is already bound: with one value in the statement, the terms for
    // three columns take positions 2, 3 and 4.
    QStringList terms;
    for (size_t c = 0; c < columns.size(); ++c) {
        bind(statement, columns[c], original[c]);
        terms << backend.matches(columns[c], static_cast<int>(statement.values.size()));
    }
    return terms.join(QStringLiteral(" AND "));
}

// Fixed-length text ignores trailing blanks, as CHAR does; other text is compared exactly.
bool changed(const db::Column &column, const QVariant &original, const QVariant &current)
{
    if (column.type == db::FieldType::String && original.typeId() == QMetaType::QString
        && current.typeId() == QMetaType::QString)
        return original.toString() != current.toString();
    return !db::sameValue(original, current);
}
} // namespace

void checkIdentifier(const QString &name)
{
    // The first character is counted apart from the 62 that may follow, which allows names of 63
    // characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw core::ServerError(texts::badIdentifier(name));
}

QString insertText(const Backend &backend, const QString &table, const std::vector<db::Column> &columns)
{
    QStringList names, markers;
    for (size_t c = 0; c < columns.size(); ++c) {
        names << columns[c].name;
        markers << backend.placeholder(static_cast<int>(c) + 1);
    }
    // The arg() with several arguments fills the markers in one pass, so text already put in is
    // not searched for markers again.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
}

BoundStatement insertStatement(const Backend &backend, const QString &table, const std::vector<db::Column> &columns,
                               const db::Row &current)
{
    BoundStatement statement;
    for (size_t c = 0; c < columns.size(); ++c)
        bind(statement, columns[c], current[c]);
    statement.sql = insertText(backend, table, columns);
    return statement;
}

BoundStatement updateStatement(const Backend &backend, const QString &table, const std::vector<db::Column> &columns,
                               const db::Row &original, const db::Row &current)
{
    // With columns A, B, C and only B changed, B's new value is bound at 1 and the originals of A,
    // B, C at 2 to 4.
    BoundStatement statement;
    QStringList assignments;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!changed(columns[c], original[c], current[c]))
            continue;
        bind(statement, columns[c], current[c]);
        assignments << columns[c].name + QStringLiteral(" = ")
                           + backend.placeholder(static_cast<int>(statement.values.size()));
    }
    // The empty statement tells applyChange that there is nothing to run.
    if (assignments.isEmpty())
        return {};
    // Must follow the assignments, since each position is taken from the number of values bound so
    // far.
    const QString condition = matchingCondition(backend, statement, columns, original);
    statement.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(table, assignments.join(QStringLiteral(", ")), condition);
    return statement;
}

BoundStatement deleteStatement(const Backend &backend, const QString &table, const std::vector<db::Column> &columns,
                               const db::Row &original)
{
    BoundStatement statement;
    // Nothing is bound before the condition, so its positions start at 1.
    const QString condition = matchingCondition(backend, statement, columns, original);
    statement.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition);
    return statement;
}

} // namespace server
