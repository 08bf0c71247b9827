/*
 * Exports the store's symbols while the store itself is built, and imports them everywhere else.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_STORE_BUILDING)
#  define STORE_EXPORT QUELVO_DECL_EXPORT
#else
#  define STORE_EXPORT QUELVO_DECL_IMPORT
#endif
