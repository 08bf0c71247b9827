/*
 * Narrows an SQL command to one company by adding a bound condition at its end. It does not parse
 * the SQL: a single scan collects the words at the outermost level, and the presence of certain
 * keywords among them decides whether the condition is refused, joined with AND or introduced by
 * WHERE. The base text itself is kept unchanged in front of the condition.
 */
#include "suite/framework/CompanyCondition.h"
#include "suite/framework/Texts.h"
#include "platform/core/Error.h"
#include "platform/db/Params.h"

#include <QStringList>

const char *const kCompanyParam = "FRM_COD_EMPR";

namespace {

// The words of the command that stand outside parentheses, quotes and comments, upper-cased.
QStringList topLevelWords(const QString &command)
{
    QStringList words;
    QString word;
    int depth = 0;
    const auto endWord = [&] {
        // Words inside parentheses are dropped: "SELECT A FROM (SELECT B FROM T WHERE C = 1) X"
        // leaves SELECT, A, FROM, X, so the inner WHERE does not count.
        if (!word.isEmpty() && depth == 0)
            words << word.toUpper();
        word.clear();
    };
    const qsizetype n = command.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = command.at(i);
        // A doubled quote needs no case of its own: 'it''s' is skipped as two literals side by
        // side.
        if (c == u'\'' || c == u'"') {
            endWord();
            const qsizetype close = command.indexOf(c, i + 1);
            // The index stops on the closing quote and the loop's increment steps past it; an
            // unclosed quote ends the scan.
            i = close < 0 ? n : close;
        } else if (c == u'-' && i + 1 < n && command.at(i + 1) == u'-') {
            endWord();
            const qsizetype eol = command.indexOf(u'\n', i);
            i = eol < 0 ? n : eol;
        } else if (c == u'/' && i + 1 < n && command.at(i + 1) == u'*') {
            endWord();
            const qsizetype close = command.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 1;
        } else if (c == u'(') {
            endWord();
            ++depth;
        } else if (c == u')') {
            // The word is ended before the depth drops, so that one touching the parenthesis is
            // still judged as inside it.
            endWord();
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c.isLetterOrNumber() || c == u'_') {
            word += c;
        } else {
            endWord();
        }
    }
    // A word that runs to the end of the text has no separator after it to end it.
    endWord();
    return words;
}

} // namespace

bool hasTopLevelWhere(const QString &command)
{
    return topLevelWords(command).contains(QLatin1String("WHERE"));
}

QString withCompanyCondition(const QString &base)
{
    const QString param = QString::fromLatin1(kCompanyParam);
    for (const QString &name : db::Params::namesIn(base))
        if (name.compare(param, Qt::CaseInsensitive) == 0)
            throw core::Error(framework::texts::parametroYaUsado(param, base.trimmed()));

    const QStringList words = topLevelWords(base);
    for (const char *clause : {"GROUP", "HAVING", "ORDER", "LIMIT", "UNION"})
        if (words.contains(QLatin1String(clause)))
            throw core::Error(framework::texts::condicionTrasClausula(QLatin1String(clause), base.trimmed()));

    // "SELECT * FROM T" becomes "SELECT * FROM T WHERE COD_EMPR = :FRM_COD_EMPR".
    const QString join = words.contains(QLatin1String("WHERE")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    return base + join + QStringLiteral("COD_EMPR = :") + param;
}
