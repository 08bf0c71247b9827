#pragma once
// How an exported entry ends when something inside it fails: no exception leaves the library;
// the error is shown and the entry returns its failure value.
// Threading: the host's user-interface thread (the display is a user-interface service).
#include <exception>
#include <utility>

namespace cnmdizem {

// The one place an entry's error is shown. A silent abort shows nothing; any other error shows
// its message. Until the toolkit's error display is wired in, the message goes to Qt's message
// handler as a critical message.
void reportEntryError(const std::exception &error);
// An error that is not a std::exception: shown with a fixed text.
void reportUnknownEntryError();

// Runs body; on an error reports it and returns failure.
template <typename Result, typename Body>
Result runEntry(Result failure, Body &&body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception &error) {
        reportEntryError(error);
    } catch (...) {
        reportUnknownEntryError();
    }
    return failure;
}

template <typename Body>
void runEntry(Body &&body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (const std::exception &error) {
        reportEntryError(error);
    } catch (...) {
        reportUnknownEntryError();
    }
}

} // namespace cnmdizem
