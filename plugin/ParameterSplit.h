#pragma once
// The split of the host's screen parameters into the parameter list and the condition.
// Threading: pure functions, usable anywhere.
#include <QString>
#include <QStringList>

namespace cnmdizem {

struct SplitParameters {
    QStringList params;  // the tokens in order, the condition's entries taken out
    QString condition;   // the first token in the text that begins with "AND" (any case), or empty
};

// The text without blanks and control characters (U+0000 to U+0020) at either end.
QString trimBlanksAndControls(const QString &text);

// Tokens are separated by blanks (U+0020 only; a tab belongs to the token). A token that begins
// with a double quote runs to the next double quote, blanks included; without a closing quote it
// is empty and the text after the opening quote is split on. A double quote inside an unquoted
// token is an ordinary character. A blank at the very start gives an empty first token. The
// text's length is not limited.
SplitParameters splitScreenParameters(const QString &text);

} // namespace cnmdizem
