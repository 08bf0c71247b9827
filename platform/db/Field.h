#pragma once
// A column of a dataset as the program sees it: stored (data), calculated, or looked up in
// another dataset. A field reads and writes the active row of its dataset.
// Threading: the thread of its dataset (the user-interface thread).
// Ownership: the dataset owns its fields; fields created at open from the packet's columns
// are destroyed at close, persistent fields (DataSet::addField) live as long as the dataset.
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSet;

class DB_EXPORT Field {
public:
    Field(DataSet &dataSet, QString name, FieldType type, int size, FieldKind kind) noexcept;
    ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet &dataSet() const { return *m_dataSet; }
    const QString &fieldName() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; } // characters for text; 0 when not bounded
    int index() const { return m_index; } // position among the dataset's fields
    int column() const { return m_column; } // data fields: the packet column while open, else -1
    bool isFixedText() const { return m_type == FieldType::FixedChar; }

    const QString &displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; m_set = true; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; m_set = true; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; m_set = true; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; m_set = true; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; m_set = true; }
    // Part of the row's key as the provider declares it (sent with the change log).
    bool providerKey() const { return m_providerKey; }
    void setProviderKey(bool key) { m_providerKey = key; m_set = true; }

    // Lookup fields: the value is lookupResultField of the lookupDataSet row whose
    // lookupKeyFields equal this dataset's keyFields (names ";"-separated). The lookup
    // dataset is not owned and its cursor is not moved; destroyed first, it leaves the field
    // without one (the value reads null).
    const QString &keyFields() const { return m_keyFields; }
    void setKeyFields(const QString &names) { m_keyFields = names; m_set = true; }
    DataSet *lookupDataSet() const { return m_lookupDataSet; }
    void setLookupDataSet(DataSet *dataSet);
    const QString &lookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString &names) { m_lookupKeyFields = names; m_set = true; }
    const QString &lookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &name) { m_lookupResultField = name; m_set = true; }

    // Reading the active row (the proposed value while this field's onValidate runs).
    // Fixed-length text comes padded with blanks to its size.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;      // null: ""
    int asInteger() const;         // null: 0
    double asFloat() const;        // null: 0
    QDateTime asDateTime() const;  // null: invalid
    bool asBoolean() const;        // null: false
    // What an editor shows: fixed-length text without its padding, numbers and dates as
    // the platform writes them, null as "".
    QString displayText() const;

    // Writing the active row: only in edit or insert state (calculated fields also while
    // the dataset calculates). The value is converted to the field's type; text is cut to
    // the field's size; an empty text on a non-text field stores null.
    void setValue(const QVariant &value);
    void setAsString(const QString &text);
    void setAsInteger(int value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime &value);
    void clear();
    // The text an editor writes: through onSetText when the field has one, else setAsString.
    void setText(const QString &text);

    // A cell of this field's column as the field reads it (padding added) and shows it.
    QVariant valueOf(const QVariant &cell) const;
    QString displayTextOf(const QVariant &cell) const;
    // A value in this field's stored form (converted, cut to size, trailing blanks
    // dropped for fixed-length text). Raises core::ConversionError.
    QVariant storedForm(const QVariant &value) const;

    // Runs before a new value is stored; value() returns the proposed value meanwhile.
    // A throw refuses the value: the field keeps its old one.
    std::function<void(Field &)> onValidate;
    // Runs after a new value is stored.
    std::function<void(Field &)> onChange;
    // Turns an editor's text into the field's value in place of setAsString; a throw refuses
    // the text and the field keeps its value.
    std::function<void(Field &, const QString &)> onSetText;

private:
    friend class DataSet;
    QVariant cell() const;
    // The field as it was made: handlers, settings and links gone, its name, type and size kept.
    // A field nothing was set on (the usual case) only forgets its place, here in line.
    void renew() noexcept
    {
        if (!isAsMade())
            return remake();
        m_index = -1;
        m_column = -1;
    }
    void remake() noexcept;
    // Nothing set on it since it was made (a field a program only reads, the usual case).
    bool isAsMade() const noexcept
    {
        return !m_set && m_calcSlot == -1 && !m_persistent && !m_lookupDataSet && !onValidate && !onChange
               && !onSetText;
    }

    // Every setter of a setting below sets m_set, which isAsMade() reads.
    DataSet *m_dataSet;
    QString m_name;
    QString m_displayLabel;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    int m_column = -1;     // data fields: the packet column while open
    int m_calcSlot = -1;   // calculated and lookup fields: slot in the row's derived values
    bool m_persistent = false;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_providerKey = false;
    int m_tag = 0;
    QString m_keyFields;
    DataSet *m_lookupDataSet = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    bool m_set = false; // a setting was set since the field was made
};

// The fields of a dataset in declaration order, found by name in any letter case.
class DB_EXPORT Fields {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    Field &operator[](int index) const { return *m_items.at(static_cast<size_t>(index)); }
    Field *findField(const QString &name) const;
    // Raises core::Error "Field '<name>' not found".
    Field &fieldByName(const QString &name) const;

    class const_iterator {
    public:
        using Base = std::vector<std::unique_ptr<Field>>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        Field &operator*() const { return **m_it; }
        Field *operator->() const { return m_it->get(); }
        const_iterator &operator++() { ++m_it; return *this; }
        bool operator==(const const_iterator &o) const { return m_it == o.m_it; }
    private:
        Base m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    friend class DataSet;
    // The dataset calls this whenever it adds or drops fields.
    void changed() { m_indexed = false; m_lookupsUnindexed = 0; }
    void reindex() const;

    std::vector<std::unique_ptr<Field>> m_items;
    Field *searchInOrder(const QString &name) const;

    // By name as declared, and case-folded, for fields looked up again and again (a screen's
    // persistent fields); made only after a few lookups, since fields made at each open of a
    // query are looked up once or twice before they go.
    mutable QHash<QString, Field *> m_byName;
    mutable QHash<QString, Field *> m_byFoldedName;
    mutable bool m_indexed = false;
    mutable int m_lookupsUnindexed = 0;
};

} // namespace db
