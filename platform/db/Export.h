/*
 * Exports this module's symbols while it is built, imports them elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_DB_BUILDING)
#  define DB_EXPORT QUELVO_DECL_EXPORT
#else
#  define DB_EXPORT QUELVO_DECL_IMPORT
#endif
