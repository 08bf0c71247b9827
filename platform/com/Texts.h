#pragma once
// The texts of the COM strings' errors, which end an exported entry and so reach the user's
// error display, in one place so that a translation can replace them.
// Threading: plain functions, usable anywhere.
#include "platform/com/Export.h"

#include <QString>

namespace com::texts {

COM_EXPORT QString textTooLong();
COM_EXPORT QString outOfMemory(qsizetype characters);
COM_EXPORT QString noVariable();

} // namespace com::texts
