/*
 * Exports marked symbols while the server builds and imports them elsewhere.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_SERVER_BUILDING)
#  define SERVER_EXPORT QUELVO_DECL_EXPORT
#else
#  define SERVER_EXPORT QUELVO_DECL_IMPORT
#endif
