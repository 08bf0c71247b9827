#pragma once
// The condition of a query-by-example entry: what the user stated per column, turned into
// SQL text that names only the dataset's own columns and carries every typed value as a
// bound parameter, never as SQL text. Kept apart from the dialog so it can be read alone.
// Threading: plain values and functions, usable anywhere.
#include "suite/controls/Export.h"
#include "platform/db/FieldType.h"
#include "platform/db/Params.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class DataSet;
}

namespace controls {

enum class QbeOperator { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, BeginsWith, Contains };

// The operators in the order the entry offers them, and how it shows each.
CONTROLS_EXPORT const std::vector<QbeOperator> &qbeOperators();
CONTROLS_EXPORT QString qbeOperatorText(QbeOperator op);
// BeginsWith and Contains compare text only.
inline bool qbeOperatorNeedsText(QbeOperator op)
{
    return op == QbeOperator::BeginsWith || op == QbeOperator::Contains;
}

// A column that may be queried: its name in the result, the expression that names it in the
// command ("A.COD_EMPL" where the command's select list qualifies it), its type and label.
struct QbeColumn {
    QString name;
    QString expression;
    db::FieldType type = db::FieldType::String;
    QString label;
};

// What the user stated for one column; an empty value states nothing.
struct QbeTerm {
    QString column;
    QbeOperator op = QbeOperator::Equal;
    QString value;
};

struct QbeSettings {
    bool baseHasWhere = false;  // the button's Tag: 1 when the base command has a WHERE
    bool upperCase = false;     // SQLUpperCase: text compared upper-cased on both sides, every letter
    QString dateFormat;         // how dates are typed ("dd/MM/yyyy"); blank: the platform's
    QString paramPrefix = QStringLiteral("QBE");
};

struct QbeCondition {
    QString text;      // to append to the base command; empty when nothing was stated
    db::Params params; // one per stated value, named <prefix>1, <prefix>2, ...
    QStringList columns; // the labels of the columns stated, in order (the user is told of them)
    bool isEmpty() const { return text.isEmpty(); }
};

// Raises core::Error for a column not among the columns or a text operator on a column
// that is not text, core::ConversionError for a value that does not read as the column's type.
CONTROLS_EXPORT QbeCondition buildQbeCondition(const std::vector<QbeColumn> &columns,
                                               const std::vector<QbeTerm> &terms,
                                               const QbeSettings &settings);

// The dataset's stored fields that may be queried, in order: only fields whose names are
// plain identifiers, each qualified as the base command's select list qualifies it.
CONTROLS_EXPORT std::vector<QbeColumn> qbeColumnsOf(const db::DataSet &dataSet, const QString &baseCommand);

// "QBE", lengthened until no parameter of the base command begins with it.
CONTROLS_EXPORT QString qbeParamPrefix(const QString &baseCommand);

} // namespace controls
