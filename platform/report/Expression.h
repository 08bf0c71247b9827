#pragma once
// The texts of report objects: literal text with expressions in square brackets.
//   [Alias."FIELD"]            a field of a dataset registered under Alias, as its display text
//   [PAGE#] [DATE] [TIME]      the page number; the date and time the report was prepared
//   [TOTALPAGES#]              the number of pages of the report (a text that prints it makes
//                              the report count its pages first)
//   [COUNT(BandName)]          the records printed so far by that master-data band
//   [name]                     a variable, answered by the report's value handler
//   [Trim(x) + ' ' + <Alias."FIELD">]  functions, '+' on texts (sum on numbers), 'literals',
//                              and <Alias."FIELD"> or <name> as references inside expressions
// Parsing raises core::Error for a malformed text; binding raises for a dataset, field or band
// the report does not have, so that a wrong layout fails before any page is made.
// Threading: the thread of the datasets. Ownership: a template owns its parsed expressions;
// the fields it is bound to are the datasets'.
#include "platform/report/Export.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class Field;
}

namespace report {

// What the names of expressions mean while a report is prepared.
class REPORT_EXPORT ExpressionScope {
public:
    virtual ~ExpressionScope();
    // Raise core::Error when the alias or the field is unknown.
    virtual db::Field &field(const QString &alias, const QString &fieldName) = 0;
    // The running count of a master-data band; raises core::Error for an unknown band.
    virtual const int &counter(const QString &bandName) = 0;
    virtual int pageNumber() const = 0;
    // The report's page count; binding [TOTALPAGES#] tells the scope that it will be asked.
    virtual int totalPages() const = 0;
    virtual void askTotalPages() = 0;
    virtual QDateTime preparedAt() const = 0;
    // The value handler's answer; raises core::Error for a name neither declared nor answered.
    virtual QVariant variable(const QString &name) = 0;
};

class Expression;

class REPORT_EXPORT TextTemplate {
public:
    // `owner` names the object in error messages.
    static TextTemplate parse(const QString &text, const QString &owner);

    TextTemplate();
    TextTemplate(TextTemplate &&) noexcept;
    TextTemplate &operator=(TextTemplate &&) noexcept;
    ~TextTemplate();

    // No expression: the text is known without a scope.
    bool isConstant() const;
    // Resolves fields and band counters once, before the rows are walked.
    void bind(ExpressionScope &scope);
    QString evaluate(ExpressionScope &scope) const;

private:
    struct Segment {
        QString literal;
        std::unique_ptr<Expression> expression; // null: literal text
    };
    std::vector<Segment> m_segments;
    QString m_owner;
};

// The text of a value as a report prints it: null as "", numbers and dates as the platform
// writes them.
REPORT_EXPORT QString valueText(const QVariant &value);

} // namespace report
