/*
 * Exports the control kit's symbols while the kit is built, and imports them everywhere else.
 */
#pragma once
#include "platform/core/Export.h"

#if defined(QUELVO_CONTROLS_BUILDING)
#  define CONTROLS_EXPORT QUELVO_DECL_EXPORT
#else
#  define CONTROLS_EXPORT QUELVO_DECL_IMPORT
#endif
