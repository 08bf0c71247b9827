/*
 * Marks demo symbols for export or import, depending on whether QUELVO_DEMO_BUILDING is defined.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_DEMO_BUILDING)
#  define DEMO_EXPORT QUELVO_DECL_EXPORT
#else
#  define DEMO_EXPORT QUELVO_DECL_IMPORT
#endif
