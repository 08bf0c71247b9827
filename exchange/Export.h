/*
 * Marks the library's public symbols as exported while the library itself is built and as imported
 * for its users.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_EXCHANGE_BUILDING)
#  define EXCHANGE_EXPORT QUELVO_DECL_EXPORT
#else
#  define EXCHANGE_EXPORT QUELVO_DECL_IMPORT
#endif
