#pragma once
// Text and number conversions with the platform's own error texts (Texts.h).
// Numbers written into SQL text or shown as identifications go through plainDigits:
// plain decimal digits, never an exponent or a thousands separator.
#include "platform/core/Export.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstring>

namespace core {

// 12345678901 -> "12345678901"; 2.5 -> "2.5"; -0.0 -> "0". Up to 15 significant digits.
CORE_EXPORT QString plainDigits(double value);
CORE_EXPORT QString plainDigits(qint64 value);

// The text of a floating-point value as the platform shows it (same digits as plainDigits).
inline QString floatToText(double value) { return plainDigits(value); }

// Whole number from text, blanks around it allowed; otherwise ConversionError
// texts::notAnInteger.
CORE_EXPORT qint64 textToInteger(const QString &text);
// Floating point from text ('.' or ',' as decimal mark); otherwise ConversionError
// texts::notANumber.
CORE_EXPORT double textToFloat(const QString &text);
// Date and time from text in the short date format ("dd/MM/yyyy", optional time), or ISO;
// otherwise ConversionError texts::notADateTime.
CORE_EXPORT QDateTime textToDateTime(const QString &text);
CORE_EXPORT QString dateTimeToText(const QDateTime &value);

// The process's short date format, initially blank; the capture dialog sets it once.
CORE_EXPORT QString shortDateFormat();
CORE_EXPORT void setShortDateFormat(const QString &format);

// The same characters, unit for unit: the exact comparison, without the ordering compare
// Qt's operator== goes through (names are looked up by it at every open).
inline bool sameCharacters(QStringView a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    // Names are short: four characters at a time, not a call of the library's compare; copies
    // of one text (an interned name) share their characters.
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    if (x == y)
        return true;
    const qsizetype n = a.size();
    const auto sameFour = [x, y](qsizetype at) {
        quint64 p, q;
        std::memcpy(&p, x + at, sizeof p);
        std::memcpy(&q, y + at, sizeof q);
        return p == q;
    };
    if (n < 4) {
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4)
        if (!sameFour(i))
            return false;
    return i == n || sameFour(n - 4); // the last characters, overlapping the four before them
}

// The same name whatever the case of its letters, as Qt's case-insensitive comparison says;
// names of plain ASCII letters, the usual kind, are settled here without it.
inline bool sameNameIgnoringCase(QStringView a, QStringView b) noexcept
{
    if (a.size() != b.size())
        return false;
    if (a.utf16() == b.utf16()) // copies of one text (an interned name)
        return true;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    const qsizetype n = a.size();
    const auto sameFour = [&a, &b](qsizetype at) {
        quint64 p, q;
        std::memcpy(&p, a.utf16() + at, sizeof p);
        std::memcpy(&q, b.utf16() + at, sizeof q);
        return p == q;
    };
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) // the same spelling four characters at a time
        if (!sameFour(i))
            break;
    if (i + 4 > n && n >= 4 && (i == n || sameFour(n - 4))) // the last ones, overlapping those before
        return true;
    for (; i < n; ++i) {
        const char16_t x = a.utf16()[i];
        const char16_t y = b.utf16()[i];
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80) // a letter beyond ASCII may fold to one of it (the Kelvin sign)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

// Text without trailing blanks: how fixed-length text is compared.
CORE_EXPORT QString trimRight(const QString &text);
// Text filled with blanks to width characters (a longer text stays whole): how fixed-length
// text is given back.
CORE_EXPORT QString padRight(QStringView text, qsizetype width);

} // namespace core
