/*
 * Marks symbols exported while the library is built, imported otherwise.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_UI_BUILDING)
#  define UI_EXPORT QUELVO_DECL_EXPORT
#else
#  define UI_EXPORT QUELVO_DECL_IMPORT
#endif
