/*
 * Turns cell values held in QVariant into the types of fields and parameters, and compares them.
 * convertValue is the hub: it lets null through first, then hands the value to the function for
 * the wanted type and adds the range check for integers or the trimming for fixed-length text.
 * Those functions can also be called alone, and then null reads as 0, empty text or an invalid
 * date-time.
 */
#include "platform/db/Value.h"
#include "platform/db/Texts.h"
#include "platform/core/Texts.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <cmath>

namespace db {

static bool isNullValue(const QVariant &v)
{
    // A variant can be valid and still null, when it carries a type but no value. Under Qt 6 a
    // variant holding an empty QString is not null.
    return !v.isValid() || v.isNull();
}

// The value a variant holds of exactly that type, read in place: the cells of thousands of rows
// are read so, without a conversion call each.
template <typename T>
const T &heldValue(const QVariant &value)
{
    // The cast is unchecked: T must be exactly the type that typeId reported, or the read is
    // undefined. The reference lasts only while the variant is alive and unchanged.
    return *static_cast<const T *>(value.constData());
}

FieldType typeOfVariant(const QVariant &value)
{
    // The stored type decides, not the size of the value: a qlonglong of 5 gives Float, and
    // convertValue limits Integer cells to 32 bits.
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return value.canConvert<QString>() ? FieldType::String : FieldType::Unknown;
    }
}

qint64 valueToInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return heldValue<int>(value);
    case QMetaType::LongLong:
        return heldValue<qlonglong>(value);
    case QMetaType::Double:
        // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(heldValue<double>(value)));
    case QMetaType::Float:
        return static_cast<qint64>(std::llround(value.toDouble()));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        return core::textToInteger(heldValue<QString>(value));
    default:
        // Null reads as 0, so a caller that must tell them apart tests for null first, as
        // convertValue does.
        if (isNullValue(value))
            return 0;
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            throw core::ConversionError(core::texts::notAnInteger(value.toString()));
        return v;
    }
}

double valueToFloat(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return heldValue<double>(value);
    case QMetaType::Int:
        return heldValue<int>(value);
    case QMetaType::LongLong:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return core::textToFloat(heldValue<QString>(value));
    default:
        if (isNullValue(value))
            return 0.0;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            throw core::ConversionError(core::texts::notANumber(value.toString()));
        return v;
    }
}

QString valueToText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return heldValue<QString>(value);
    case QMetaType::Double:
        return core::plainDigits(heldValue<double>(value));
    case QMetaType::Float:
        return core::plainDigits(value.toDouble());
    case QMetaType::QDateTime:
        return core::dateTimeToText(value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return isNullValue(value) ? QString() : value.toString();
    }
}

QDateTime valueToDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // A plain date becomes the first moment of that day in local time.
        return value.toDate().startOfDay();
    case QMetaType::QString:
        return core::textToDateTime(value.toString());
    default:
        if (isNullValue(value))
            return {};
        // Numbers end here too: they are refused, not read as a count of days.
        throw core::ConversionError(core::texts::notADateTime(value.toString()));
    }
}

QVariant convertValue(const QVariant &value, FieldType type)
{
    // This must come first: further down, null would turn into 0 or empty text.
    if (isNullValue(value))
        return {};
    switch (type) {
    case FieldType::FixedChar:
        return core::trimRight(valueToText(value));
    case FieldType::String:
        return valueToText(value);
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // Rounding comes before the range check: for a SmallInt, 32767.4 is stored as 32767, while
        // 32767.5 becomes 32768 and is refused.
        const qint64 v = valueToInteger(value);
        const qint64 lo = type == FieldType::SmallInt ? -32768 : INT32_MIN;
        const qint64 hi = type == FieldType::SmallInt ? 32767 : INT32_MAX;
        if (v < lo || v > hi)
            throw core::ConversionError(texts::outOfRange(v, lo, hi));
        return static_cast<int>(v);
    }
    case FieldType::Float:
        return valueToFloat(value);
    case FieldType::DateTime:
        return valueToDateTime(value);
    case FieldType::Blob:
        // Bytes pass unchanged; other values go in as the UTF-8 of their text, so the integer 12
        // becomes the two characters 1 and 2.
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(valueToText(value).toUtf8());
    case FieldType::Unknown:
        return value;
    }
    return value;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an && bn;
    const int ta = a.typeId(), tb = b.typeId();
    // The trimming applies to any two strings, whatever their field type, so "AB " equals "AB".
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return core::trimRight(a.toString()) == core::trimRight(b.toString());
    const auto numeric = [](int t) {
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Float;
    };
    // An Int 3 and a Double 3.0 are equal here, since both are compared as doubles.
    if (numeric(ta) && numeric(tb))
        return a.toDouble() == b.toDouble();
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a == b;
}

QString fieldTypeName(FieldType type)
{
    // There is no default, so a compiler can warn when a new FieldType lacks a name.
    switch (type) {
    case FieldType::Unknown: return QStringLiteral("Unknown");
    case FieldType::FixedChar: return QStringLiteral("FixedChar");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    return {};
}

} // namespace db
