#pragma once
// What a test reads of a refusal: the message of the core::Error a call raises.
#include "platform/core/Error.h"

#include <QString>

namespace testsupport {

// The message of the core::Error (or subclass) the call raises; "" when it raises none, so
// that comparing with the expected message also fails when nothing was refused.
template <typename Call>
QString errorOf(Call &&call)
{
    try {
        call();
    } catch (const core::Error &error) {
        return error.message();
    }
    return {};
}

} // namespace testsupport
