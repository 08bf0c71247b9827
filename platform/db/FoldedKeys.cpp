#include "platform/db/FoldedKeys.h"

#include <algorithm>

namespace db {

namespace {

// Qt's letter-case-blind comparison compares code points by their simple case folding: the
// same folding, done once, lets a plain comparison give its answers. Written into out, which
// holds as many units as text.
void foldInto(QStringView text, char16_t *out)
{
    const qsizetype n = text.size();
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = in[i];
        if (unit < 0x80) {
            out[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, in[i + 1]));
            out[i] = QChar::highSurrogate(folded);
            out[++i] = QChar::lowSurrogate(folded);
        } else {
            out[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
        }
    }
}

} // namespace

QString FoldedKeys::fold(const QString &text, bool caseInsensitive)
{
    if (!caseInsensitive || text.isEmpty())
        return text;
    QString folded(text.size(), Qt::Uninitialized);
    foldInto(text, reinterpret_cast<char16_t *>(folded.data()));
    return folded;
}

const FoldedKeys::Column &FoldedKeys::column(int fieldIndex, bool caseInsensitive, int rowCount,
                                             const std::function<QString(int row)> &textAt)
{
    // The row count is checked too: keys of fewer rows than asked for are never read past their end.
    for (const Entry &entry : m_columns)
        if (entry.fieldIndex == fieldIndex && entry.caseInsensitive == caseInsensitive
            && entry.keys->rowCount() == rowCount)
            return *entry.keys;
    auto keys = std::make_unique<Column>();
    keys->m_nulls.reserve(static_cast<size_t>(rowCount));
    keys->m_starts.reserve(static_cast<size_t>(rowCount) + 1);
    for (int row = 0; row < rowCount; ++row) {
        const QString text = textAt(row);
        const size_t start = keys->m_chars.size();
        keys->m_chars.resize(start + static_cast<size_t>(text.size()));
        if (caseInsensitive)
            foldInto(text, keys->m_chars.data() + start);
        else
            std::copy(text.utf16(), text.utf16() + text.size(), keys->m_chars.data() + start);
        keys->m_starts.push_back(static_cast<qsizetype>(keys->m_chars.size()));
        keys->m_nulls.push_back(text.isNull());
    }
    std::erase_if(m_columns, [&](const Entry &e) {
        return e.fieldIndex == fieldIndex && e.caseInsensitive == caseInsensitive;
    });
    m_columns.push_back({fieldIndex, caseInsensitive, std::move(keys)});
    return *m_columns.back().keys;
}

} // namespace db
