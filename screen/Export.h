/*
 * Marks classes as exported while the screen library is built, imported elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_SCREEN_BUILDING)
#  define SCREEN_EXPORT QUELVO_DECL_EXPORT
#else
#  define SCREEN_EXPORT QUELVO_DECL_IMPORT
#endif
