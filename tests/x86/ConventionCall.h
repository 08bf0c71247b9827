#pragma once
// Calls an entry as the host calls it, from assembly that follows the conventions' rules by
// itself (ConventionCall.cpp), so that what the compiler made of the entries' attributes is
// checked against the rules and not against the compiler's own reading of them.
// Threading: any thread; nothing is shared.
#include <array>
#include <cstdint>
#include <vector>

namespace x86test {

// What the caller found when the entry returned.
struct CallResult {
    std::uint32_t eax = 0;
    // Bytes the entry left on the stack (positive) or took beyond its arguments (negative).
    std::int32_t stackLeft = 0;
    // EBX, ESI and EDI as they were before the call, as both conventions require.
    bool calleeSavedKept = false;
};

// The register convention: EAX, EDX and ECX hold registers[0], [1] and [2]; the stack words
// are pushed in order, the first one first. The entry must remove them.
CallResult callRegister(const void *entry, const std::array<std::uint32_t, 3> &registers,
                        const std::vector<std::uint32_t> &stack);

// stdcall: the arguments pushed from the last to the first; EAX, EDX and ECX hold garbage.
// The entry must remove them.
CallResult callStdcall(const void *entry, const std::vector<std::uint32_t> &arguments);

} // namespace x86test
