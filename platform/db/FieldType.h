#pragma once
#include "platform/db/Export.h"

#include <QString>

namespace db {

// Types of fields, parameters and packet columns. Unknown: a parameter not yet given a
// value, or a computed column whose type the database does not tell.
enum class FieldType { Unknown, FixedChar, String, SmallInt, Integer, Float, DateTime, Blob };

enum class FieldKind { Data, Calculated, Lookup };

DB_EXPORT QString fieldTypeName(FieldType type);
inline bool isTextType(FieldType t) { return t == FieldType::FixedChar || t == FieldType::String; }
inline bool isIntegerType(FieldType t) { return t == FieldType::SmallInt || t == FieldType::Integer; }

} // namespace db
