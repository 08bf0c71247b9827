/*
 * Reads a command text once from left to right, copying it to the output while it replaces
 * parameter markers with numbers. At each position skipQuoted is asked first, so a colon or
 * semicolon inside a quoted part is copied without being interpreted. The other branches act only
 * up to the first semicolon; after it the text is copied as it stands, its markers unnumbered, and
 * only checked for more than blanks.
 */
#include "suite/server/postgres/PostgresText.h"

namespace server {

namespace {

bool isIdentifierStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentifierPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The index just past a quoted part that opens at `i`, or -1 when no quoted part opens there.
// An unclosed part runs to the end of the text (the server reports it).
qsizetype skipQuoted(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    const auto closeAt = [&](qsizetype from, const QString &close) {
        const qsizetype at = sql.indexOf(close, from);
        return at < 0 ? n : at + close.size();
    };
    if (c == u'\'') {
        // E'...' takes backslash escapes; elsewhere a doubled quote is two quoted parts in a row.
        const bool escapes = i > 0 && (sql.at(i - 1) == u'E' || sql.at(i - 1) == u'e')
                             && (i < 2 || !isIdentifierPart(sql.at(i - 2)));
        for (qsizetype j = i + 1; j < n; ++j) {
            if (escapes && sql.at(j) == u'\\')
                ++j;
            else if (sql.at(j) == u'\'')
                return j + 1;
        }
        return n;
    }
    if (c == u'"')
        return closeAt(i + 1, QStringLiteral("\""));
    if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
        const qsizetype eol = sql.indexOf(u'\n', i);
        return eol < 0 ? n : eol + 1;
    }
    if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
        // Comments nest in PostgreSQL.
        int depth = 0;
        for (qsizetype j = i; j + 1 < n; ++j) {
            if (sql.at(j) == u'/' && sql.at(j + 1) == u'*') {
                ++depth;
                ++j;
            } else if (sql.at(j) == u'*' && sql.at(j + 1) == u'/') {
                ++j;
                if (--depth == 0)
                    return j + 1;
            }
        }
        return n;
    }
    // A dollar sign after an identifier character belongs to that identifier, as in a$b$, and
    // opens no quote.
    if (c == u'$' && (i == 0 || !isIdentifierPart(sql.at(i - 1)))) {
        // $tag$ ... $tag$, the tag empty or an identifier ($1 is a parameter, not a quote).
        qsizetype j = i + 1;
        if (j < n && isIdentifierStart(sql.at(j)))
            while (j < n && isIdentifierPart(sql.at(j)))
                ++j;
        // For $fn$ the closing text searched for is the whole "$fn$", so a plain "$$" inside the
        // body does not end it.
        if (j < n && sql.at(j) == u'$')
            return closeAt(j + 1, sql.mid(i, j - i + 1));
    }
    return -1;
}

bool isBlank(QChar c) { return c.isSpace(); }

} // namespace

PostgresText readPostgresText(const QString &sql)
{
    PostgresText text;
    QString &out = text.numbered;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    bool afterFirst = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // An end past i also guarantees progress, since every quoted part is at least one
        // character long.
        if (const qsizetype end = skipQuoted(sql, i); end >= 0) {
            // A comment after the first semicolon counts as more text too, not as a blank.
            if (afterFirst)
                text.moreAfterFirst = true;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (afterFirst) {
            if (!isBlank(c))
                text.moreAfterFirst = true;
            out += c;
            ++i;
            continue;
        }
        if (c == u';') {
            afterFirst = true;
            out += c;
            ++i;
            continue;
        }
        if (text.firstWord.isEmpty() && isIdentifierStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentifierPart(sql.at(j)))
                ++j;
            text.firstWord = sql.mid(i, j - i).toUpper();
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        // Both colons are taken at once; otherwise the second one in x::int would be read as a
        // marker named int.
        if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            out += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < n && isIdentifierStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isIdentifierPart(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype index = -1;
            // Names match without regard to case and keep their first spelling: ":Id, :x, :ID"
            // becomes "$1, $2, $1" with the names Id and x.
            for (qsizetype k = 0; k < text.names.size() && index < 0; ++k)
                if (text.names.at(k).compare(name, Qt::CaseInsensitive) == 0)
                    index = k;
            if (index < 0) {
                text.names.append(name);
                index = text.names.size() - 1;
            }
            out += u'$' + QString::number(index + 1);
            i = j;
            continue;
        }
        // Any other character ends the search for the first word, so "1 select" gives "1", while
        // "(select" still gives SELECT.
        if (text.firstWord.isEmpty() && !isBlank(c) && c != u'(')
            text.firstWord = QString(c);
        out += c;
        ++i;
    }
    return text;
}

} // namespace server
