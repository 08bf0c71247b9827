#pragma once
// The guard between Qt and the program's own code: no exception may cross Qt, so every slot
// and event handler that calls into user code runs that call through guarded(). A silent
// abort ends quietly; any other exception goes to the default error display.
// Threading: the user-interface thread (the display shows a box).
#include "platform/ui/Export.h"

#include <QString>
#include <exception>
#include <functional>

namespace ui {

// Runs the call; true when it ended normally, false when it threw (and was handled).
UI_EXPORT bool guarded(const std::function<void()> &call);

// Hands an exception to the default error display; a core::SilentAbort shows nothing.
// For catch blocks that must end an exported entry or Qt's own dispatch.
UI_EXPORT void showException(std::exception_ptr error);

// The text the error display shows for an exception; empty for a silent abort.
UI_EXPORT QString errorText(std::exception_ptr error);

} // namespace ui
