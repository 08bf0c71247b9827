/*
 * Reads and writes the active row through the owning dataset, converts values between their
 * stored, read and shown forms, and finds fields by name. Numbers, dates and booleans are read
 * from the raw cell, while value() asks the dataset for the value as the field reads it. The typed
 * setters and clear() pass through setValue to DataSet::setFieldValue. Name lookups scan the list
 * at first, then use two hashes that hold until the dataset calls changed().
 */
#include "platform/db/Field.h"
#include "platform/db/Texts.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetCells.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

namespace db {

Field::Field(DataSet &dataSet, QString name, FieldType type, int size, FieldKind kind) noexcept
    : m_dataSet(&dataSet), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind)
{
}

Field::~Field()
{
    // Takes the field off its lookup dataset's list, which would otherwise keep a pointer to a
    // destroyed field.
    setLookupDataSet(nullptr);
}

void Field::remake() noexcept
{
    // Made again in place, so that no member can be missed; the name moves, it is not copied.
    DataSet &dataSet = *m_dataSet;
    // The constructor's arguments are taken out first, since destroy_at ends the members' lives.
    // The field keeps its address, so pointers to it stay good, and its destructor has already
    // left any lookup dataset's list.
    QString name = std::move(m_name);
    const FieldType type = m_type;
    const int size = m_size;
    const FieldKind kind = m_kind;
    std::destroy_at(this);
    std::construct_at(this, dataSet, std::move(name), type, size, kind);
}

void Field::setLookupDataSet(DataSet *dataSet)
{
    if (dataSet == m_lookupDataSet)
        return;
    m_set = true;
    // The old list is left before the pointer is overwritten, so a field stands in one dataset's
    // list at most.
    if (m_lookupDataSet)
        std::erase(m_lookupDataSet->m_lookupFields, this);
    m_lookupDataSet = dataSet;
    if (m_lookupDataSet)
        m_lookupDataSet->m_lookupFields.push_back(this);
}

QVariant Field::cell() const
{
    return m_dataSet->activeCell(*this);
}

QVariant Field::valueOf(const QVariant &cell) const
{
    // With size 5, "AB" reads as "AB" and three blanks; a null stays null rather than turning into
    // blanks.
    if (m_type == FieldType::FixedChar && m_size > 0 && !isNullCell(cell)) {
        const QString text = cell.toString();
        if (text.size() < m_size)
            return core::padRight(text, m_size);
    }
    return cell;
}

QString Field::displayTextOf(const QVariant &cell) const
{
    if (isNullCell(cell))
        return {};
    switch (m_type) {
    case FieldType::FixedChar:
        return core::trimRight(cell.toString());
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return valueToText(cell); // floats and dates as the platform writes them
    }
}

QVariant Field::storedForm(const QVariant &value) const
{
    if (isNullCell(value))
        return {};
    // Must come before convertValue: blank text such as "  " on a number or date means null, not a
    // failed conversion. Text, Blob and Unknown fields keep it as a value.
    if (value.typeId() == QMetaType::QString && !isTextType(m_type) && m_type != FieldType::Unknown
        && m_type != FieldType::Blob && value.toString().trimmed().isEmpty())
        return {};
    QVariant stored = convertValue(value, m_type);
    if (isTextType(m_type) && m_size > 0) {
        QString text = stored.toString();
        // Cutting can leave a blank at the end: with size 3, "AB CD" becomes "AB ", stored as "AB"
        // in a FixedChar field and as "AB " in a String field.
        if (text.size() > m_size) {
            text.truncate(m_size);
            stored = m_type == FieldType::FixedChar ? core::trimRight(text) : text;
        }
    }
    return stored;
}

QVariant Field::value() const
{
    return m_dataSet->activeValue(*this);
}

bool Field::isNull() const
{
    return isNullCell(cell());
}

QString Field::asString() const
{
    if (std::optional<QString> text = m_dataSet->activeStoreText(*this))
        return *std::move(text); // without a variant made and dropped on the way
    const QVariant v = value();
    return isNullCell(v) ? QString() : valueToText(v);
}

int Field::asInteger() const
{
    // cell() returns by value; binding it to a const reference keeps the temporary alive to the
    // end of the function.
    const QVariant &c = cell();
    return isNullCell(c) ? 0 : static_cast<int>(valueToInteger(c));
}

double Field::asFloat() const
{
    const QVariant &c = cell();
    return isNullCell(c) ? 0.0 : valueToFloat(c);
}

QDateTime Field::asDateTime() const
{
    const QVariant &c = cell();
    return isNullCell(c) ? QDateTime() : valueToDateTime(c);
}

bool Field::asBoolean() const
{
    const QVariant &c = cell();
    if (isNullCell(c))
        return false;
    if (c.typeId() == QMetaType::QString) {
        // The first letter decides, in either case: " yes" is true, "No" is false, and "1" held as
        // text raises the error.
        const QString text = c.toString().trimmed();
        const QChar first = text.isEmpty() ? QChar() : text.at(0).toUpper();
        if (first == u'T' || first == u'Y')
            return true;
        if (first == u'F' || first == u'N')
            return false;
        throw core::ConversionError(texts::notABoolean(c.toString()));
    }
    return valueToFloat(c) != 0.0;
}

QString Field::displayText() const
{
    return displayTextOf(cell());
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(*this, value);
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

void Field::setAsInteger(int value)
{
    setValue(value);
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

void Field::setAsDateTime(const QDateTime &value)
{
    setValue(value);
}

void Field::clear()
{
    setValue(QVariant());
}

void Field::setText(const QString &text)
{
    // The handler replaces the write, so it must store the value itself.
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

void Fields::reindex() const
{
    m_byName.clear();
    m_byFoldedName.clear();
    // Last to first: of two names alike in letter case the first wins, as a search in order finds it.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        m_byName[(*it)->fieldName()] = it->get();
        m_byFoldedName[(*it)->fieldName().toCaseFolded()] = it->get();
    }
    m_indexed = true;
    m_lookupsUnindexed = 0;
}

Field *Fields::searchInOrder(const QString &name) const
{
    // The exact spelling goes first: with "ID" declared before "Id", asking for "Id" gives the
    // second field and "id" the first.
    for (const auto &f : m_items)
        if (core::sameCharacters(f->fieldName(), name))
            return f.get();
    const QString wanted = name.trimmed();
    for (const auto &f : m_items)
        if (core::sameNameIgnoringCase(f->fieldName(), wanted))
            return f.get();
    return nullptr;
}

Field *Fields::findField(const QString &name) const
{
    constexpr int kLookupsBeforeIndex = 16;
    if (!m_indexed) {
        // Lookups 1 to 15 scan; the 16th builds the index.
        if (++m_lookupsUnindexed < kLookupsBeforeIndex)
            return searchInOrder(name);
        reindex();
    }
    // Same precedence as searchInOrder; an unknown name gives nullptr from both hashes.
    if (Field *exact = m_byName.value(name))
        return exact;
    return m_byFoldedName.value(name.trimmed().toCaseFolded());
}

Field &Fields::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw core::Error(texts::fieldNotFound(name));
}

} // namespace db
