/*
 * Marks the report library's symbols for export while building it, import elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_REPORT_BUILDING)
#  define REPORT_EXPORT QUELVO_DECL_EXPORT
#else
#  define REPORT_EXPORT QUELVO_DECL_IMPORT
#endif
