/*
 * Converts between a list of entries and one line of comma text. The reader makes a single pass
 * with one index, taking a quoted or a bare entry and then the separator behind it; the writer
 * quotes just the entries that the reader would otherwise split or lose.
 */
#include "platform/core/CommaText.h"

namespace core {

namespace {
bool isSeparatorBlank(QChar c)
{
    return c.unicode() > 0 && c.unicode() <= u' ';
}

bool needsQuotes(const QString &entry)
{
    // Quotes keep a list of one empty entry ("") apart from an empty list, which is written as an
    // empty text.
    if (entry.isEmpty())
        return true;
    for (QChar c : entry)
        if (c.unicode() <= u' ' || c == u',' || c == u'"')
            return true;
    return false;
}
} // namespace

QStringList readCommaText(const QString &text)
{
    QStringList entries;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isSeparatorBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString entry;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // Two quotes in a row stand for one, so "a""b" reads as a"b; a single one
                    // closes the entry. Without a closing quote the entry runs to the end of the
                    // text.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
        } else {
            // A comma met here at once gives an empty entry: a,,b reads as three. A quote further
            // inside a bare entry is an ordinary character.
            const qsizetype start = i;
            while (i < n && !isSeparatorBlank(text.at(i)) && text.at(i) != u',')
                ++i;
            entry = text.mid(start, i - start);
        }
        entries << entry;
        skipBlanks();
        if (i < n && text.at(i) == u',') {
            ++i;
            if (i == n)
                entries << QString(); // a trailing comma ends with an empty entry
            skipBlanks();
        }
    }
    return entries;
}

QString writeCommaText(const QStringList &entries)
{
    QStringList parts;
    parts.reserve(entries.size());
    for (const QString &entry : entries) {
        if (!needsQuotes(entry)) {
            parts << entry;
            continue;
        }
        QString quoted = entry;
        quoted.replace(u'"', QStringLiteral("\"\""));
        parts << u'"' + quoted + u'"';
    }
    return parts.join(u',');
}

} // namespace core
