// Locate and lookup on the dataset's rows: the keys converted once, the texts of a searched
// column folded once (FoldedKeys) and the rows compared against them. Rows, cursor and
// editing are in DataSet.cpp.
#include "platform/db/DataSet.h"
#include "platform/db/DataSetCells.h"
#include "platform/db/Texts.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

namespace db {

// One key of a locate or lookup, converted once before the rows are walked.
struct DataSet::MatchKey {
    const Field *field = nullptr;
    bool isNull = false;
    bool textual = false;
    QString text;  // textual keys; fixed-length text without trailing blanks
    QVariant value; // other keys, in the field's stored form
    // A searched data field's keys; text is then folded as they are.
    const FoldedKeys::Column *rowKeys = nullptr;
};

// ---- locate and lookup ------------------------------------------------------------------

std::vector<DataSet::MatchKey> DataSet::matchKeys(const QString &fieldNames, const QVariantList &values) const
{
    const QStringList names = splitNames(fieldNames);
    if (names.size() != values.size())
        throw core::Error(qualified(texts::keyValueCount(values.size(), names.size())));
    std::vector<MatchKey> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        MatchKey key;
        key.field = &fieldByName(names[i]);
        const QVariant &v = values[i];
        key.isNull = isNullCell(v);
        key.textual = isTextType(key.field->dataType());
        if (!key.isNull) {
            if (key.textual)
                key.text = key.field->isFixedText() ? core::trimRight(valueToText(v)) : valueToText(v);
            else
                key.value = key.field->storedForm(v);
            key.isNull = !key.textual && isNullCell(key.value);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

QString DataSet::searchText(int row, const Field &field)
{
    // Text of the store as it lies; an empty one goes the long way, which tells null from empty.
    if (const std::optional<QStringView> text = storeText(row, field); text && !text->isEmpty())
        return text->toString();
    const QVariant cell = cellAt(row, field);
    const QString text = isNullCell(cell) ? QString() : valueToText(cell);
    return field.isFixedText() ? core::trimRight(text) : text;
}

bool DataSet::rowMatches(int row, const MatchKey &key, LocateOptions options)
{
    if (key.rowKeys)
        return options.testFlag(LocateOption::PartialKey) ? key.rowKeys->startsWith(row, key.text, key.text.isNull())
                                                          : key.rowKeys->equals(row, key.text);
    // Text of the store is compared where it lies, without a copy (kept without the trailing
    // blanks of fixed-length text).
    if (key.textual && !key.isNull)
        if (const std::optional<QStringView> text = storeText(row, *key.field))
            return textMatches(*text, key, options);
    if (key.isNull)
        return isNullCell(cellAt(row, *key.field));
    if (!key.textual)
        return sameValue(cellAt(row, *key.field), key.value); // PartialKey plays no part for numbers and dates
    return textMatches(searchText(row, *key.field), key, options);
}

bool DataSet::textMatches(QStringView text, const MatchKey &key, LocateOptions options)
{
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                   : Qt::CaseSensitive;
    if (options.testFlag(LocateOption::PartialKey))
        return text.startsWith(key.text, cs);
    return text.compare(key.text, cs) == 0;
}

int DataSet::findRow(std::vector<MatchKey> &keys, LocateOptions options, RowTexts texts)
{
    const int n = recordCount();
    // Calculated and lookup values change without an edit of this dataset: read as they are.
    if (texts == RowTexts::Folded) {
        const bool caseInsensitive = options.testFlag(LocateOption::CaseInsensitive);
        for (MatchKey &key : keys) {
            if (!key.textual || key.isNull || key.field->kind() != FieldKind::Data)
                continue;
            const Field &field = *key.field;
            key.rowKeys = &m_searchKeys.column(field.index(), caseInsensitive, n,
                                               [this, &field](int row) { return searchText(row, field); });
            key.text = FoldedKeys::fold(key.text, caseInsensitive);
        }
    }
    for (int row = 0; row < n; ++row) {
        bool all = true;
        for (const MatchKey &key : keys) {
            if (!rowMatches(row, key, options)) {
                all = false;
                break;
            }
        }
        if (all)
            return row;
    }
    return -1;
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    std::vector<MatchKey> keys = matchKeys(fieldNames, values);
    const int row = findRow(keys, options, RowTexts::Folded);
    if (row < 0)
        return false;
    moveTo(row, false, false);
    return true;
}

QVariant DataSet::lookupCell(const QString &keyFields, const QVariantList &values, const QString &resultField)
{
    checkActive();
    const Field &result = fieldByName(resultField);
    std::vector<MatchKey> keys = matchKeys(keyFields, values);
    const int row = findRow(keys, {}, RowTexts::Converted);
    return row < 0 ? QVariant() : cellAt(row, result);
}

QVariant DataSet::lookup(const QString &keyFields, const QVariantList &values, const QString &resultField)
{
    const QVariant cell = lookupCell(keyFields, values, resultField);
    return fieldByName(resultField).valueOf(cell);
}

} // namespace db
