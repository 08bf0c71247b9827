/*
 * Words the conversion errors in Spanish, each passing the refused input through quotedInput so
 * that a long one is cut before it enters the message.
 */
#include "platform/core/Texts.h"

namespace core {

QString quotedInput(const QString &input)
{
    if (input.size() <= kQuotedInputLimit)
        return input;
    qsizetype cut = kQuotedInputLimit;
    // When the 200th character is the first half of a surrogate pair, its second half lies beyond
    // the cut, so only 199 are kept.
    if (input.at(cut - 1).isHighSurrogate())
        --cut;
    return input.left(cut) + u'\u2026';
}

namespace texts {

QString notAnInteger(const QString &input)
{
    return QStringLiteral(u"El valor '%1' no es un número entero válido!!!").arg(quotedInput(input));
}

QString notANumber(const QString &input)
{
    return QStringLiteral(u"El valor '%1' no es un número válido!!!").arg(quotedInput(input));
}

QString notADateTime(const QString &input)
{
    return QStringLiteral(u"El valor '%1' no es una fecha válida!!!").arg(quotedInput(input));
}

} // namespace texts

} // namespace core
