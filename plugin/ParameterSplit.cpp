#include "plugin/ParameterSplit.h"

namespace cnmdizem {

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// One token taken from the front of the remaining text, which is always a tail of the whole
// text: the token's characters and where what remains after it begins.
struct Token {
    QStringView text;
    qsizetype restFrom;
};

Token takeQuoted(QStringView text, qsizetype from)
{
    const qsizetype close = text.indexOf(u'"', from + 1);
    if (close < 0)
        return {QStringView(), from + 1};
    return {text.sliced(from + 1, close - from - 1), close + 1};
}

// The characters up to the first blank, or up to the last character that trimming would keep
// (the whole text's last, since the remaining text is a tail of it).
Token takePlain(QStringView text, qsizetype from, qsizetype keptEnd)
{
    qsizetype end = from;
    while (end < keptEnd && text[end] != u' ')
        ++end;
    return {text.sliced(from, end - from), end};
}

} // namespace

QString trimBlanksAndControls(const QString &text)
{
    return trimmed(text).toString();
}

SplitParameters splitScreenParameters(const QString &text)
{
    // Positions in the text in place of copies of what remains: each character is looked at a
    // bounded number of times, so a long text splits in time proportional to its length.
    const QStringView all(text);
    qsizetype keptEnd = all.size();
    while (keptEnd > 0 && isBlankOrControl(all[keptEnd - 1]))
        --keptEnd;
    QStringList tokens;
    qsizetype at = 0; // the remaining text is trimmed only after a token
    while (at < keptEnd) {
        const Token token = all[at] == u'"' ? takeQuoted(all, at) : takePlain(all, at, keptEnd);
        tokens.append(trimmed(token.text).toString());
        at = token.restFrom;
        while (at < keptEnd && isBlankOrControl(all[at]))
            ++at;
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
