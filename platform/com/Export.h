/*
 * Switches COM_EXPORT between exporting and importing on QUELVO_COM_BUILDING alone.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_COM_BUILDING)
#  define COM_EXPORT QUELVO_DECL_EXPORT
#else
#  define COM_EXPORT QUELVO_DECL_IMPORT
#endif
