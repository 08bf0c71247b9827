/*
 * Marks functions as exported while the report library is built, imported elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_REPORTLAYOUT_BUILDING)
#  define REPORTLAYOUT_EXPORT QUELVO_DECL_EXPORT
#else
#  define REPORTLAYOUT_EXPORT QUELVO_DECL_IMPORT
#endif
