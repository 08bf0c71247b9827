#pragma once
// COM wide strings (BSTR): UTF-16 text preceded by its length in bytes (4 bytes) and followed
// by a zero terminator, allocated as one block by the system's string allocator. On Windows the
// allocator is OleAut32's; elsewhere this library provides the same four functions under the
// same names. Threading: the functions are thread-safe; a BSTR itself belongs to whoever holds it.
#include "platform/com/Export.h"

#include <QString>

#if defined(_WIN32)
#  include <oleauto.h>
#else
using BSTR = char16_t *;

extern "C" {
// A copy of the zero-terminated text; a null text gives a null BSTR.
COM_EXPORT BSTR SysAllocString(const char16_t *text);
// A BSTR of length characters copied from text; a null text gives zeroed characters.
COM_EXPORT BSTR SysAllocStringLen(const char16_t *text, unsigned int length);
// Frees a BSTR; null is allowed.
COM_EXPORT void SysFreeString(BSTR text);
// Characters in the BSTR (embedded zeros included); null gives 0.
COM_EXPORT unsigned int SysStringLen(BSTR text);
}
#endif

namespace com {

// The BSTR's text by its length prefix; null gives an empty string.
COM_EXPORT QString fromBstr(BSTR text);
// A new BSTR the caller frees with SysFreeString; an empty text gives an empty, non-null BSTR.
COM_EXPORT BSTR toBstr(const QString &text);
// Stores a new BSTR holding text in *variable and frees what it held before.
COM_EXPORT void replaceBstr(BSTR *variable, const QString &text);

// A zero-terminated UTF-16 text; null gives an empty string.
COM_EXPORT QString fromWide(const char16_t *text);

} // namespace com
