/*
 * Gives CAPTURE_EXPORT export linkage where QUELVO_CAPTURE_BUILDING is defined, import linkage
 * elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_CAPTURE_BUILDING)
#  define CAPTURE_EXPORT QUELVO_DECL_EXPORT
#else
#  define CAPTURE_EXPORT QUELVO_DECL_IMPORT
#endif
