/*
 * Turns the text of a report object into literal pieces and small trees of parsed expressions,
 * then prints them against a scope. The order is parse, bind once, then evaluate as often as
 * wanted. Binding lets field and count nodes keep the address of what the scope hands them, so
 * evaluation reads the value of that moment without another lookup by name; variables and page
 * numbers are asked of the scope at evaluation. A node offers a typed value for sums and a text
 * for printing, and for a field the two can differ.
 */
#include "platform/report/Expression.h"
#include "platform/core/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"

namespace report {

ExpressionScope::~ExpressionScope() = default;

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return db::valueToText(value);
}

namespace {

// Goes by the stored type, not the content: the text "12" is no number, so Add joins it instead of
// summing. A type outside the list, bool for one, is joined as text too.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// A node that needs something from the scope ahead of time overrides bind; a node with operands
// must pass the call down, or a field below it stays unbound and throws when it is evaluated.
class Expression {
public:
    virtual ~Expression() = default;
    virtual void bind(ExpressionScope &) {}
    virtual QVariant value(ExpressionScope &scope) const = 0;
    // The printed text; a bare field prints its display text.
    virtual QString text(ExpressionScope &scope) const { return valueText(value(scope)); }
};

namespace {

class Literal final : public Expression {
public:
    explicit Literal(QVariant v) : m_value(std::move(v)) {}
    QVariant value(ExpressionScope &) const override { return m_value; }

private:
    QVariant m_value;
};

// A field standing alone or inside Trim prints through text(), its display text. Inside '+' Add
// calls value() instead, so a numeric field keeps its type and can be summed.
class FieldRef final : public Expression {
public:
    FieldRef(QString alias, QString field) : m_alias(std::move(alias)), m_field(std::move(field)) {}
    // The address is kept, not the value, so the field object must stay where it is for as long as
    // the template is evaluated.
    void bind(ExpressionScope &scope) override { m_bound = &scope.field(m_alias, m_field); }
    QVariant value(ExpressionScope &) const override
    {
        const db::Field &f = bound();
        // A null field becomes an invalid variant, which isNumber refuses: with a null on one
        // side, Add prints the other operand's text alone.
        if (f.isNull())
            return {};
        // Text as an editor shows it (fixed-length text without its padding).
        return db::isTextType(f.dataType()) ? QVariant(f.displayText()) : f.value();
    }
    QString text(ExpressionScope &) const override { return bound().displayText(); }

private:
    const db::Field &bound() const
    {
        if (!m_bound)
            throw core::Error(QStringLiteral("Report field %1.\"%2\" used before the report was prepared")
                                  .arg(m_alias, m_field));
        return *m_bound;
    }
    QString m_alias;
    QString m_field;
    const db::Field *m_bound = nullptr;
};

class Variable final : public Expression {
public:
    explicit Variable(QString name) : m_name(std::move(name)) {}
    // Asked anew at each evaluation, so the answer may change from record to record. There is no
    // bind here, so an unknown name shows up only once the text is printed.
    QVariant value(ExpressionScope &scope) const override { return scope.variable(m_name); }

private:
    QString m_name;
};

class PageNumber final : public Expression {
public:
    QVariant value(ExpressionScope &scope) const override { return scope.pageNumber(); }
};

class TotalPages final : public Expression {
public:
    void bind(ExpressionScope &scope) override { scope.askTotalPages(); }
    QVariant value(ExpressionScope &scope) const override { return scope.totalPages(); }
};

class Moment final : public Expression {
public:
    explicit Moment(bool date) : m_date(date) {}
    QVariant value(ExpressionScope &scope) const override
    {
        const QDateTime at = scope.preparedAt();
        if (m_date)
            return core::dateTimeToText(QDateTime(at.date(), QTime(0, 0)));
        return at.time().toString(QStringLiteral("HH:mm:ss"));
    }

private:
    bool m_date;
};

class Count final : public Expression {
public:
    explicit Count(QString band) : m_band(std::move(band)) {}
    // Points at the running count itself, so later evaluations see it grow; the scope must keep
    // that int at the same address.
    void bind(ExpressionScope &scope) override { m_counter = &scope.counter(m_band); }
    QVariant value(ExpressionScope &) const override { return m_counter ? *m_counter : 0; }

private:
    QString m_band;
    const int *m_counter = nullptr;
};

class Trim final : public Expression {
public:
    explicit Trim(std::unique_ptr<Expression> arg) : m_arg(std::move(arg)) {}
    void bind(ExpressionScope &scope) override { m_arg->bind(scope); }
    QVariant value(ExpressionScope &scope) const override { return m_arg->text(scope).trimmed(); }

private:
    std::unique_ptr<Expression> m_arg;
};

class Add final : public Expression {
public:
    Add(std::unique_ptr<Expression> l, std::unique_ptr<Expression> r) : m_left(std::move(l)), m_right(std::move(r)) {}
    void bind(ExpressionScope &scope) override
    {
        m_left->bind(scope);
        m_right->bind(scope);
    }
    QVariant value(ExpressionScope &scope) const override
    {
        const QVariant l = m_left->value(scope);
        const QVariant r = m_right->value(scope);
        // Numbers are summed as doubles only if both sides are numbers. As '+' groups from the
        // left, [1 + 2 + 'x'] adds 1 and 2 before joining 'x', while ['x' + 1 + 2] joins three
        // texts.
        if (isNumber(l) && isNumber(r))
            return l.toDouble() + r.toDouble();
        return valueText(l) + valueText(r);
    }

private:
    std::unique_ptr<Expression> m_left, m_right;
};

// Recursive descent over one expression (the text between a pair of brackets):
//   sum     := primary ('+' primary)*
//   primary := 'text' | number | '(' sum ')' | '<' reference '>' | name '(' args ')' | reference
//   reference := Alias '.' "FIELD" | Alias '.' FIELD | name
class Parser {
public:
    Parser(const QString &source, const QString &owner) : m_s(source), m_owner(owner) {}

    std::unique_ptr<Expression> parseAll()
    {
        // The whole text must be used up: for "A B" sum() stops after the variable A, and the rest
        // is reported as unexpected "B".
        auto e = sum();
        skipBlanks();
        if (m_pos < m_s.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_pos)));
        return e;
    }

private:
    std::unique_ptr<Expression> sum()
    {
        auto left = primary();
        while (accept(u'+'))
            left = std::make_unique<Add>(std::move(left), primary());
        return left;
    }

    std::unique_ptr<Expression> primary()
    {
        skipBlanks();
        if (m_pos >= m_s.size())
            fail(QStringLiteral("an operand is missing"));
        const QChar c = m_s.at(m_pos);
        if (c == u'\'')
            return std::make_unique<Literal>(quoted(u'\''));
        // Tested before name(), which takes digits as well and would read 12 as a variable. There
        // is no sign: "-5" fails in name().
        if (c.isDigit())
            return number();
        if (accept(u'(')) {
            auto inner = sum();
            expect(u')');
            return inner;
        }
        // Only a reference fits between the angle brackets: a call such as Trim(x) there fails, as
        // '>' is expected where its '(' stands.
        if (accept(u'<')) {
            auto ref = reference(name());
            expect(u'>');
            return ref;
        }
        const QString id = name();
        if (accept(u'('))
            return call(id);
        return reference(id);
    }

    std::unique_ptr<Expression> call(const QString &function)
    {
        if (function.compare(QLatin1String("Trim"), Qt::CaseInsensitive) == 0) {
            auto arg = sum();
            expect(u')');
            return std::make_unique<Trim>(std::move(arg));
        }
        if (function.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0) {
            const QString band = name();
            expect(u')');
            return std::make_unique<Count>(band);
        }
        fail(QStringLiteral("unknown function \"%1\"").arg(function));
    }

    std::unique_ptr<Expression> reference(const QString &id)
    {
        // The dot is tested first, so a dataset alias that is spelled like a built-in name, as in
        // DATE.Total, still reads a field. Without a dot the built-in names win over variables, in
        // upper or lower case.
        if (accept(u'.')) {
            skipBlanks();
            const QString field = m_pos < m_s.size() && m_s.at(m_pos) == u'"' ? quoted(u'"') : name();
            return std::make_unique<FieldRef>(id, field);
        }
        if (id.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
            return std::make_unique<PageNumber>();
        if (id.compare(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive) == 0)
            return std::make_unique<TotalPages>();
        if (id.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
            return std::make_unique<Moment>(true);
        if (id.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0)
            return std::make_unique<Moment>(false);
        return std::make_unique<Variable>(id);
    }

    std::unique_ptr<Expression> number()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && (m_s.at(m_pos).isDigit() || m_s.at(m_pos) == u'.'))
            ++m_pos;
        bool ok = false;
        const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a number").arg(m_s.mid(start, m_pos - start)));
        return std::make_unique<Literal>(v);
    }

    // A name: letters, digits, '_' and '#' (PAGE#), not starting with a digit.
    QString name()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_s.size()) {
            const QChar c = m_s.at(m_pos);
            if (!(c.isLetterOrNumber() || c == u'_' || c == u'#'))
                break;
            ++m_pos;
        }
        if (start == m_pos)
            fail(m_pos < m_s.size() ? QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_pos))
                                    : QStringLiteral("a name is missing"));
        return m_s.mid(start, m_pos - start);
    }

    // A quoted text; the quote doubled stands for itself.
    QString quoted(QChar quote)
    {
        QString out;
        ++m_pos;
        while (m_pos < m_s.size()) {
            const QChar c = m_s.at(m_pos++);
            if (c != quote) {
                out += c;
                continue;
            }
            // A second quote right behind the first adds one quote and goes on, so 'it''s' yields
            // it's; a single one ends the text.
            if (m_pos < m_s.size() && m_s.at(m_pos) == quote) {
                out += quote;
                ++m_pos;
                continue;
            }
            return out;
        }
        fail(QStringLiteral("a text is not closed by %1").arg(quote));
    }

    bool accept(QChar c)
    {
        // Blanks are skipped even when the character does not match, which is how they may stand
        // between tokens.
        skipBlanks();
        if (m_pos < m_s.size() && m_s.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expect(QChar c)
    {
        if (!accept(c))
            fail(QStringLiteral("\"%1\" expected").arg(c));
    }
    void skipBlanks()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    [[noreturn]] void fail(const QString &message) const
    {
        throw core::Error(QStringLiteral("Report object \"%1\": expression [%2]: %3").arg(m_owner, m_s, message));
    }

    const QString &m_s;
    const QString &m_owner;
    qsizetype m_pos = 0;
};

// The end of the expression opened at `open` (the index of its '['): the matching ']',
// skipping quoted texts and nested brackets; -1 when there is none.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes a bracket does not count, so [A."x]y"] ends at the last ']'. A doubled
        // quote closes and reopens at once, which leaves the state right without a special case.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

// These four stand here because Expression is complete only in this source, and destroying a
// segment's unique_ptr needs the complete type.
TextTemplate::TextTemplate() = default;
TextTemplate::TextTemplate(TextTemplate &&) noexcept = default;
TextTemplate &TextTemplate::operator=(TextTemplate &&) noexcept = default;
TextTemplate::~TextTemplate() = default;

// Cuts the text at its outermost brackets: "Page [PAGE#] of [TOTALPAGES#]" gives four segments,
// "Page ", an expression, " of " and an expression. A ']' outside brackets stays literal text. One
// malformed expression throws and nothing is returned.
TextTemplate TextTemplate::parse(const QString &text, const QString &owner)
{
    TextTemplate t;
    t.m_owner = owner;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            literal += text.mid(i);
            break;
        }
        literal += text.mid(i, open - i);
        const qsizetype close = closingBracket(text, open);
        if (close < 0)
            throw core::Error(QStringLiteral("Report object \"%1\": the \"[\" at %2 of \"%3\" is not closed")
                                  .arg(owner)
                                  .arg(open + 1)
                                  .arg(text));
        if (!literal.isEmpty())
            t.m_segments.push_back({std::move(literal), nullptr});
        // A moved-from string has no promised content, so it is emptied before the next piece is
        // collected.
        literal.clear();
        // A named local, since the parser refers to it until parseAll returns.
        const QString source = text.mid(open + 1, close - open - 1);
        t.m_segments.push_back({QString(), Parser(source, owner).parseAll()});
        i = close + 1;
    }
    if (!literal.isEmpty())
        t.m_segments.push_back({std::move(literal), nullptr});
    return t;
}

bool TextTemplate::isConstant() const
{
    for (const Segment &s : m_segments)
        if (s.expression)
            return false;
    return true;
}

void TextTemplate::bind(ExpressionScope &scope)
{
    for (Segment &s : m_segments)
        if (s.expression) {
            // The scope is not told which object asks, so the owner's name is put in front of its
            // message here.
            try {
                s.expression->bind(scope);
            } catch (const core::Error &e) {
                throw core::Error(QStringLiteral("Report object \"%1\": %2").arg(m_owner, e.message()));
            }
        }
}

QString TextTemplate::evaluate(ExpressionScope &scope) const
{
    if (m_segments.size() == 1)
        return m_segments.front().expression ? m_segments.front().expression->text(scope) : m_segments.front().literal;
    QString out;
    for (const Segment &s : m_segments)
        out += s.expression ? s.expression->text(scope) : s.literal;
    return out;
}

} // namespace report
