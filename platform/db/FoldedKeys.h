#pragma once
// The texts a search compares, one per row of a column, made once when the column is first
// searched: an incremental search re-runs the same scan at every key typed, and converting,
// trimming and case-folding each row's value every time is most of its cost.
// A key is the row's text as the search reads it (the dataset gives it), case-folded when the
// search ignores letter case; all keys of a column sit in one buffer.
// Threading: one thread, the dataset's. Ownership: the dataset owns its FoldedKeys; the keys
// are copies, and the dataset clears them whenever a row may have changed.
#include "platform/db/Export.h"
#include "platform/core/Convert.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DB_EXPORT FoldedKeys {
public:
    // The keys of one column, in row order.
    class Column {
    public:
        int rowCount() const { return static_cast<int>(m_nulls.size()); }
        // As QString::startsWith and QString::compare do on the unfolded texts: a null
        // text begins only with a null key; null and empty are equal.
        bool startsWith(int row, QStringView key, bool keyIsNull) const
        {
            if (m_nulls[static_cast<size_t>(row)])
                return keyIsNull;
            const QStringView text = at(row);
            return text.size() >= key.size() && core::sameCharacters(text.first(key.size()), key);
        }
        // Compared in line, a few characters at a time: a keystroke compares every row.
        bool equals(int row, QStringView key) const { return core::sameCharacters(at(row), key); }

    private:
        friend class FoldedKeys;
        QStringView at(int row) const
        {
            const size_t r = static_cast<size_t>(row);
            return QStringView(m_chars.data() + m_starts[r], m_starts[r + 1] - m_starts[r]);
        }

        std::vector<char16_t> m_chars;
        std::vector<qsizetype> m_starts{0}; // row r: [m_starts[r], m_starts[r + 1])
        std::vector<bool> m_nulls;
    };

    // A text in the form its keys are held: case-folded when the search ignores letter case.
    // Folding keeps the length (every code point folds to one of as many UTF-16 units), so a
    // prefix of the folded text is the fold of the prefix.
    static QString fold(const QString &text, bool caseInsensitive);

    // The keys of the column for a search with or without letter case; made from textAt,
    // called once for each of rowCount rows, when not held yet.
    const Column &column(int fieldIndex, bool caseInsensitive, int rowCount,
                         const std::function<QString(int row)> &textAt);

    // The rows changed (an edit, an insert, a delete, a refresh, a close): every key goes.
    void clear() { m_columns.clear(); }
    bool isEmpty() const { return m_columns.empty(); }

private:
    struct Entry {
        int fieldIndex;
        bool caseInsensitive;
        std::unique_ptr<Column> keys;
    };
    std::vector<Entry> m_columns;
};

} // namespace db
