/*
 * Turns numbers and dates into text and back, and trims or fills fixed-length text. The readers
 * trim their input first and, when nothing fits, throw a ConversionError that quotes the text as
 * it was given. Dates are read and written through the same effectiveDateFormat, so a change of
 * g_shortDateFormat affects both directions.
 */
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/core/Texts.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace core {

namespace {
QString g_shortDateFormat;

const QString &effectiveDateFormat()
{
    static const QString fallback = QStringLiteral("dd/MM/yyyy");
    return g_shortDateFormat.trimmed().isEmpty() ? fallback : g_shortDateFormat;
}
} // namespace

QString plainDigits(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    // Below 9.0e15 a double holds whole numbers exactly and they fit a qint64, so the cast loses
    // nothing.
    if (std::fabs(value) < 9.0e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, fixed notation, trailing zeros removed.
    char buffer[400];
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The place of the first digit decides how many decimals make fifteen digits: 2.5 has
    // magnitude 0 and gets 14, 0.05 has -2 and gets 16, 1e20 gets none. The cap of 340 keeps the
    // text within the buffer, since many decimals occur only with values below 1.
    const int decimals = std::clamp(14 - magnitude, 0, 340);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    QString text = QString::fromLatin1(buffer);
    // Zeros are dropped only behind a decimal point; without this check 1e16 would shrink to 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        return QStringLiteral("0");
    return text;
}

QString plainDigits(qint64 value)
{
    return QString::number(value);
}

qint64 textToInteger(const QString &text)
{
    bool ok = false;
    // A number beyond the range of qint64 also clears ok and is refused.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ConversionError(texts::notAnInteger(text));
    return value;
}

double textToFloat(const QString &text)
{
    QString normal = text.trimmed();
    // Either mark is a decimal mark, never a thousands separator: "1,234" reads as 1.234, and
    // "1.234,5" becomes "1.234.5" and is refused.
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || normal.isEmpty())
        throw ConversionError(texts::notANumber(text));
    return value;
}

QDateTime textToDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QString format = effectiveDateFormat();
    // Each format must match the whole text: "05/03/2024 14:30" fails the first and fits the
    // second. A date alone gets midnight.
    for (const QString &f : {format + QStringLiteral(" HH:mm:ss"), format + QStringLiteral(" HH:mm"), format}) {
        const QDateTime value = QDateTime::fromString(t, f);
        if (value.isValid())
            return value;
    }
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    // The second try accepts a blank between date and time, as in "2024-03-05 14:30:00".
    if (!iso.isValid())
        iso = QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODateWithMs);
    if (iso.isValid())
        return iso;
    throw ConversionError(texts::notADateTime(text));
}

QString dateTimeToText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QString date = value.toString(effectiveDateFormat());
    // Midnight is left out of the text; textToDateTime gives it back for a date alone.
    if (value.time() == QTime(0, 0))
        return date;
    return date + u' ' + value.toString(QStringLiteral("HH:mm:ss"));
}

QString shortDateFormat()
{
    return g_shortDateFormat;
}

void setShortDateFormat(const QString &format)
{
    g_shortDateFormat = format;
}

QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    // Only the blank itself is dropped; tabs and other white space stay.
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return end == text.size() ? text : text.left(end);
}

QString padRight(QStringView text, qsizetype width)
{
    if (text.size() >= width)
        return text.toString();
    // The blanks are copied in blocks: a name of 255 characters is mostly blanks, and it is
    // read at every look at its field.
    static constexpr auto kBlanks = [] {
        std::array<char16_t, 256> blanks{};
        blanks.fill(u' ');
        return blanks;
    }();
    // The characters start uninitialized, so the copy and the loop together must fill all of
    // width. With 3 characters and width 600 the loop adds 256, 256 and 85 blanks.
    QString padded(width, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(padded.data());
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    for (qsizetype at = text.size(); at < width;) {
        const qsizetype block = std::min<qsizetype>(width - at, qsizetype(kBlanks.size()));
        std::memcpy(out + at, kBlanks.data(), size_t(block) * sizeof(char16_t));
        at += block;
    }
    return padded;
}

} // namespace core
