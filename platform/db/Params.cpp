#include "platform/db/Params.h"
#include "platform/db/Texts.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/core/InternedText.h"

namespace db {

Param::Param(QString name, FieldType type) : m_name(std::move(name)), m_type(type) {}

void Param::setValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        m_value = QVariant();
        return;
    }
    if (m_type == FieldType::Unknown)
        m_type = typeOfVariant(value);
    m_value = convertValue(value, m_type);
}

// A query re-run with new values sets each parameter again to a value of the same type: the
// value is written over the one held (QVariant::setValue), without a variant made and one
// dropped. The value held is never a null of a type (setValue and clear hold an invalid one),
// which that write would leave null.
void Param::setAsSmallInt(int value) { m_type = FieldType::SmallInt; m_value.setValue(value); }
void Param::setAsInteger(int value) { m_type = FieldType::Integer; m_value.setValue(value); }
void Param::setAsFloat(double value) { m_type = FieldType::Float; m_value.setValue(value); }
void Param::setAsString(const QString &value) { m_type = FieldType::String; m_value.setValue(value); }
void Param::setAsDateTime(const QDateTime &value) { m_type = FieldType::DateTime; m_value.setValue(value); }

int Param::asInteger() const { return isNull() ? 0 : static_cast<int>(valueToInteger(m_value)); }
double Param::asFloat() const { return isNull() ? 0.0 : valueToFloat(m_value); }
QString Param::asString() const { return isNull() ? QString() : valueToText(m_value); }
QDateTime Param::asDateTime() const { return isNull() ? QDateTime() : valueToDateTime(m_value); }

namespace {

// The first parameter of the name in any letter case, searched here in line for each of the
// lookups below (a re-run query asks for each of its parameters by name).
template <typename Item>
Item *firstNamed(std::vector<Item> &items, const QString &name)
{
    for (Item &p : items)
        if (core::sameNameIgnoringCase(p.name(), name))
            return &p;
    return nullptr;
}

} // namespace

Param *Params::findParam(const QString &name)
{
    return firstNamed(m_items, name);
}

const Param *Params::findParam(const QString &name) const
{
    return firstNamed(const_cast<std::vector<Param> &>(m_items), name);
}

Param &Params::paramByName(const QString &name)
{
    if (Param *p = firstNamed(m_items, name))
        return *p;
    throw core::Error(texts::paramNotFound(name));
}

const Param &Params::paramByName(const QString &name) const
{
    if (const Param *p = firstNamed(const_cast<std::vector<Param> &>(m_items), name))
        return *p;
    throw core::Error(texts::paramNotFound(name));
}

Param &Params::add(const QString &name, FieldType type)
{
    m_items.emplace_back(name, type);
    return m_items.back();
}

void Params::parseCommand(const QString &commandText)
{
    std::vector<Param> rebuilt;
    for (const QString &name : namesIn(commandText)) {
        if (const Param *old = findParam(name))
            rebuilt.push_back(*old);
        else
            rebuilt.emplace_back(core::internedText(name)); // the server's names of the command share it
    }
    m_items = std::move(rebuilt);
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QStringList Params::namesIn(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype close = sql.indexOf(c, i + 1);
            i = close < 0 ? n : close;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', i);
            i = eol < 0 ? n : eol;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 1;
        } else if (c == u':') {
            if (i + 1 < n && sql.at(i + 1) == u':') {
                ++i; // a cast, not a parameter
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString &s : names)
                    seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
                if (!seen)
                    names << name;
            }
            i = j - 1;
        }
    }
    return names;
}

} // namespace db
