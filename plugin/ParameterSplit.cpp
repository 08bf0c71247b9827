#include "plugin/ParameterSplit.h"

namespace cnmdizem {

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

struct Token {
    QString text;
    QString rest;  // what remains after it, not yet trimmed
};

Token takeQuoted(const QString &remaining)
{
    const qsizetype close = remaining.indexOf(u'"', 1);
    if (close < 0)
        return {QString(), remaining.mid(1)};
    return {remaining.mid(1, close - 1), remaining.mid(close + 1)};
}

// The characters up to the first blank, or up to the last character that trimming would keep.
Token takePlain(const QString &remaining)
{
    qsizetype lastKept = remaining.size() - 1;
    while (lastKept >= 0 && isBlankOrControl(remaining.at(lastKept)))
        --lastKept;
    qsizetype end = 0;
    while (end < remaining.size() && remaining.at(end) != u' ' && end <= lastKept)
        ++end;
    return {remaining.left(end), remaining.mid(end)};
}

} // namespace

QString trimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

SplitParameters splitScreenParameters(const QString &text)
{
    QStringList tokens;
    QString remaining = text;
    while (!trimBlanksAndControls(remaining).isEmpty()) {
        const bool quoted = remaining.startsWith(u'"');
        const Token token = quoted ? takeQuoted(remaining) : takePlain(remaining);
        tokens.append(trimBlanksAndControls(token.text));
        remaining = trimBlanksAndControls(token.rest);
    }
    SplitParameters result;
    // Every condition leaves the list; the first one in the text is kept.
    bool conditionFound = false;
    for (const QString &token : std::as_const(tokens)) {
        if (!token.toUpper().startsWith(u"AND")) {
            result.params.append(token);
        } else if (!conditionFound) {
            result.condition = token;
            conditionFound = true;
        }
    }
    return result;
}

} // namespace cnmdizem
