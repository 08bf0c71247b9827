#pragma once
// The texts of the platform's core that a user reads, in one place so that a translation can
// replace them, and the one way a message quotes what the user typed.
// Threading: plain functions, usable anywhere.
#include "platform/core/Export.h"

#include <QString>

namespace core {

// How much of a typed text a message quotes: a box that quoted a whole pasted megabyte would
// not fit on any screen.
constexpr qsizetype kQuotedInputLimit = 200;

// The input as a message quotes it: whole up to kQuotedInputLimit characters, else its first
// kQuotedInputLimit characters and "…" (never half of a character outside the BMP).
CORE_EXPORT QString quotedInput(const QString &input);

namespace texts {

// A text that does not read as what was asked for; each quotes the input through quotedInput.
CORE_EXPORT QString notAnInteger(const QString &input);
CORE_EXPORT QString notANumber(const QString &input);
CORE_EXPORT QString notADateTime(const QString &input);

} // namespace texts

} // namespace core
