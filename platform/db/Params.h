#pragma once
// Named, typed parameters of a command (":NAME" in the text), found by name in any
// letter case, kept in the order of their first appearance in the command.
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

class DB_EXPORT Param {
public:
    explicit Param(QString name = {}, FieldType type = FieldType::Unknown);

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    void setType(FieldType type) { m_type = type; }

    const QVariant &value() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    // Stores the value converted to the parameter's type; an untyped parameter takes the
    // type of the value. Raises core::ConversionError when the value does not convert.
    void setValue(const QVariant &value);
    void clear() { m_value = QVariant(); }

    // Each setter also gives the parameter its type, as the toolkit's parameters do.
    void setAsSmallInt(int value);
    void setAsInteger(int value);
    void setAsFloat(double value);
    void setAsString(const QString &value);
    void setAsDateTime(const QDateTime &value);

    int asInteger() const;
    double asFloat() const;
    QString asString() const;
    QDateTime asDateTime() const;

private:
    QString m_name;
    FieldType m_type;
    QVariant m_value;
};

class DB_EXPORT Params {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    Param &operator[](int index) { return m_items.at(static_cast<size_t>(index)); }
    const Param &operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    Param *findParam(const QString &name);
    const Param *findParam(const QString &name) const;
    // Raises core::Error "Parameter '<name>' not found".
    Param &paramByName(const QString &name);
    const Param &paramByName(const QString &name) const;

    Param &add(const QString &name, FieldType type = FieldType::Unknown);
    void clear() { m_items.clear(); }

    // Rebuilds the list from the names in a command; a name already present keeps its type
    // and value.
    void parseCommand(const QString &commandText);

    // The parameter names of a command in order of first appearance, each once. Quoted
    // text, comments and "::" casts are skipped.
    static QStringList namesIn(const QString &commandText);

private:
    std::vector<Param> m_items;
};

} // namespace db
