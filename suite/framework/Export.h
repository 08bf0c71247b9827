/*
 * Marks framework symbols as exported while building the library, imported elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_FRAMEWORK_BUILDING)
#  define FRAMEWORK_EXPORT QUELVO_DECL_EXPORT
#else
#  define FRAMEWORK_EXPORT QUELVO_DECL_IMPORT
#endif
