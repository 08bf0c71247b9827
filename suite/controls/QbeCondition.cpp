/*
 * Turns what a user states per column into a piece of WHERE text with bound parameters.
 * qbeColumnsOf() works out which fields may be queried and how the command names them, and
 * qbeParamPrefix() finds parameter names the command does not use. buildQbeCondition() takes both
 * results, matches each stated term to its column, binds the value by the column's type and joins
 * the parts with AND. Column expressions go into the text as they are, so they have to come from
 * the columns list and not from typed input.
 */
#include "suite/controls/QbeCondition.h"
#include "suite/controls/Texts.h"
#include "platform/core/Texts.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include <QRegularExpression>

namespace controls {

namespace {
// Field names that pass this test can stand in SQL text and in a regular expression without
// quoting or escaping.
const QRegularExpression &plainIdentifier()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

const char *sqlOperator(QbeOperator op)
{
    switch (op) {
    case QbeOperator::Equal: return " = ";
    case QbeOperator::NotEqual: return " <> ";
    case QbeOperator::Less: return " < ";
    case QbeOperator::Greater: return " > ";
    case QbeOperator::LessOrEqual: return " <= ";
    case QbeOperator::GreaterOrEqual: return " >= ";
    // Both operators are a LIKE; only the pattern that bindValue() builds tells them apart.
    case QbeOperator::BeginsWith:
    case QbeOperator::Contains: return " LIKE ";
    }
    return " = ";
}

// Both sides through the application server's own upper-casing (server::kUpperFunction), which
// folds every letter alike on either engine: the engines' UPPER would leave "ñ" of "muñoz" as
// it is on SQLite, and follow the database's locale on PostgreSQL.
QString upperCased(const QString &operand)
{
    return QStringLiteral("QUELVO_UPPER(%1)").arg(operand);
}

// LIKE's own wildcards in a typed value match themselves (ESCAPE '\').
QString escapedForLike(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        // The backslash is escaped too, since it is the escape character itself: 50%_a becomes
        // 50\%\_a, and a\b becomes a\\b.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Reads a typed date by the given format, or by the platform's own reading when the format is
// blank. Text that fits no form raises core::ConversionError.
QDateTime readDate(const QString &value, const QString &format)
{
    if (format.trimmed().isEmpty())
        return core::textToDateTime(value);
    const QString t = value.trimmed();
    // fromString() must match the whole text, so each form takes only its own shape. With
    // dd/MM/yyyy, 05/03/2024 14:30 fails the form with seconds and reads by the second one; a date
    // alone reads as midnight.
    for (const QString &f : {format + QStringLiteral(" HH:mm:ss"), format + QStringLiteral(" HH:mm"), format}) {
        const QDateTime moment = QDateTime::fromString(t, f);
        if (moment.isValid())
            return moment;
    }
    throw core::ConversionError(core::texts::notADateTime(value));
}

// Sets the parameter from the term's text, converted to the column's type so that numbers and
// dates are not compared as text. The conversion errors pass through to the caller of
// buildQbeCondition().
void bindValue(db::Param &param, const QbeColumn &column, const QbeTerm &term, const QString &dateFormat)
{
    if (qbeOperatorNeedsText(term.op)) {
        const QString pattern = escapedForLike(term.value);
        // The outer wildcards are added after the escaping, or they would be escaped as well and
        // match a literal percent sign. A typed 5% gives 5\%% for BeginsWith and %5\%% for
        // Contains.
        param.setAsString(term.op == QbeOperator::BeginsWith ? pattern + u'%' : u'%' + pattern + u'%');
        return;
    }
    switch (column.type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer: {
        const qint64 number = core::textToInteger(term.value);
        // A SmallInt column is bound as Integer too, with the number as it was read in 64 bits.
        param.setType(db::FieldType::Integer);
        param.setValue(number);
        break;
    }
    case db::FieldType::Float: param.setAsFloat(core::textToFloat(term.value)); break;
    case db::FieldType::DateTime: param.setAsDateTime(readDate(term.value, dateFormat)); break;
    default: param.setAsString(term.value); break;
    }
}
} // namespace

const std::vector<QbeOperator> &qbeOperators()
{
    static const std::vector<QbeOperator> all = {
        QbeOperator::Equal, QbeOperator::NotEqual, QbeOperator::Less, QbeOperator::Greater,
        QbeOperator::LessOrEqual, QbeOperator::GreaterOrEqual, QbeOperator::BeginsWith, QbeOperator::Contains};
    return all;
}

QString qbeOperatorText(QbeOperator op)
{
    switch (op) {
    case QbeOperator::Equal: return QStringLiteral("=");
    case QbeOperator::NotEqual: return QStringLiteral("<>");
    case QbeOperator::Less: return QStringLiteral("<");
    case QbeOperator::Greater: return QStringLiteral(">");
    case QbeOperator::LessOrEqual: return QStringLiteral("<=");
    case QbeOperator::GreaterOrEqual: return QStringLiteral(">=");
    case QbeOperator::BeginsWith: return texts::beginsWith();
    case QbeOperator::Contains: return texts::contains();
    }
    return {};
}

// Builds the condition in the order of the terms. Two terms on one column both apply, so >= 10 and
// <= 20 state a range. An error in one term leaves by exception, so the caller gets no partial
// condition.
QbeCondition buildQbeCondition(const std::vector<QbeColumn> &columns, const std::vector<QbeTerm> &terms,
                               const QbeSettings &settings)
{
    QbeCondition condition;
    QStringList parts;
    for (const QbeTerm &term : terms) {
        // Only a truly empty value is skipped; a value of blanks counts as stated.
        if (term.value.isEmpty())
            continue;
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const QbeColumn &c) {
            return c.name.compare(term.column, Qt::CaseInsensitive) == 0;
        });
        if (found == columns.end())
            throw core::Error(texts::columnCannotBeQueried(term.column));
        const QbeColumn &column = *found;
        const bool text = db::isTextType(column.type);
        // This check comes before bindValue(), which builds a LIKE pattern for a text operator
        // without looking at the column's type.
        if (qbeOperatorNeedsText(term.op) && !text)
            throw core::Error(texts::textOperatorOnly(qbeOperatorText(term.op),
                                                     column.label.isEmpty() ? column.name : column.label));

        // The number counts the parameters bound so far and not the terms, so skipped terms leave
        // no gap: with the prefix QBE the first stated value is QBE1, the next QBE2.
        const QString name = settings.paramPrefix + QString::number(condition.params.count() + 1);
        bindValue(condition.params.add(name), column, term, settings.dateFormat);

        // Upper-casing applies to text columns only; numbers and dates are compared as they are.
        const bool upper = text && settings.upperCase;
        QString part = upper ? upperCased(column.expression) : column.expression;
        part += QLatin1String(sqlOperator(term.op));
        // With upperCase set, BeginsWith on A.NOMBRE gives QUELVO_UPPER(A.NOMBRE) LIKE
        // QUELVO_UPPER(:QBE1) ESCAPE '\'. Both sides must be folded, or a value typed in lower
        // case would match no row.
        part += upper ? upperCased(u':' + name) : u':' + name;
        if (qbeOperatorNeedsText(term.op))
            part += QStringLiteral(" ESCAPE '\\'");
        parts << part;
        condition.columns << (column.label.isEmpty() ? column.name : column.label);
    }
    // The text carries its own leading AND or WHERE, so it can be appended directly to the base
    // command. With no stated term it stays empty and adds no stray keyword.
    if (!parts.isEmpty())
        condition.text = (settings.baseHasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
                         + parts.join(QStringLiteral(" AND "));
    return condition;
}

// Uses the command's select list to find the qualifier of each field, because a bare name may be
// ambiguous in a join. With SELECT A.COD_EMPL FROM ..., the field COD_EMPL gets the expression
// A.COD_EMPL.
std::vector<QbeColumn> qbeColumnsOf(const db::DataSet &dataSet, const QString &baseCommand)
{
    // The select list: what stands before the first FROM.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch fromMatch = from.match(baseCommand);
    // Without a FROM the list is empty, and each field keeps its bare name as its expression.
    const QString selectList = fromMatch.hasMatch() ? baseCommand.left(fromMatch.capturedStart()) : QString();

    std::vector<QbeColumn> columns;
    for (const db::Field &field : dataSet.fields()) {
        if (field.kind() != db::FieldKind::Data || !plainIdentifier().match(field.fieldName()).hasMatch())
            continue;
        QbeColumn column{field.fieldName(), field.fieldName(), field.dataType(), field.displayLabel()};
        // The field name goes into the pattern unescaped, which holds because the test above let
        // only plain identifiers through.
        const QRegularExpression qualified(
            QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*%1\\b").arg(field.fieldName()),
            QRegularExpression::CaseInsensitiveOption);
        // The expression is rebuilt from the first match, so blanks around the dot in the command
        // are dropped.
        if (const QRegularExpressionMatch m = qualified.match(selectList); m.hasMatch())
            column.expression = m.captured(1) + u'.' + field.fieldName();
        columns.push_back(column);
    }
    return columns;
}

// Keeps the condition's parameters apart from the command's own. A command with :QBE1 gives the
// prefix QBE_, and one that also has :QBE_X gives QBE__.
QString qbeParamPrefix(const QString &baseCommand)
{
    const QStringList names = db::Params::namesIn(baseCommand);
    QString prefix = QStringLiteral("QBE");
    // Captures prefix by reference, so each turn of the loop tests the lengthened one.
    const auto taken = [&] {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString &n) { return n.startsWith(prefix, Qt::CaseInsensitive); });
    };
    while (taken())
        prefix += u'_';
    return prefix;
}

} // namespace controls
