#pragma once
// Conversions between cell values (see Packet.h) and the types of fields and parameters.
// A value that does not convert raises core::ConversionError with the platform's text.
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QVariant>

namespace db {

DB_EXPORT FieldType typeOfVariant(const QVariant &value);
// The value as a cell of the given type; null stays null.
DB_EXPORT QVariant convertValue(const QVariant &value, FieldType type);

DB_EXPORT qint64 valueToInteger(const QVariant &value);
DB_EXPORT double valueToFloat(const QVariant &value);
DB_EXPORT QString valueToText(const QVariant &value);
DB_EXPORT QDateTime valueToDateTime(const QVariant &value);

// Equality of two cells as SQL compares them: fixed-length text without trailing blanks,
// numbers by value; null equals only null.
DB_EXPORT bool sameValue(const QVariant &a, const QVariant &b);

} // namespace db
