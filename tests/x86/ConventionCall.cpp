#include "tests/x86/ConventionCall.h"

namespace {

// Filled by the assembly below: offsets 0, 4, 8, 12, 16.
struct CallTrace {
    std::uint32_t espBefore; // where the stack pointer must be again after the call
    std::uint32_t espAfter;
    std::uint32_t ebx, esi, edi;
};

// Values the entry finds in EBX, ESI and EDI and must leave there.
constexpr std::uint32_t ebxMark = 0xB0B0B0B0, esiMark = 0x5E5E5E5E, ediMark = 0xD1D1D1D1;

} // namespace

// Both callers are cdecl functions of this program:
//   x86testCallRegister(entry, registers, stack, count, trace)
//   x86testCallStdcall(entry, arguments, count, trace)
// Each keeps the trace pointer below its saved registers ([ebp-16]) and leaves the stack
// pointer 4 bytes off a 16-byte boundary at the call: the host promises 4-byte alignment only,
// not the 16 that this system's own calls keep. After the call it records the stack pointer
// and EBX, ESI, EDI, then puts its own stack back whatever the entry did to it.
asm(R"(
    .pushsection .text
    .intel_syntax noprefix

    .globl x86testCallRegister
    .type x86testCallRegister, @function
x86testCallRegister:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    push dword ptr [ebp+24]
    mov ecx, [ebp+20]
    lea eax, [ecx*4]
    sub esp, eax
    and esp, -16
    sub esp, 12
    add esp, eax
    mov eax, [ebp-16]
    mov [eax], esp
    mov esi, [ebp+16]
    xor edx, edx
.Lx86testPushInOrder:
    cmp edx, ecx
    jae .Lx86testRegisters
    push dword ptr [esi+edx*4]
    inc edx
    jmp .Lx86testPushInOrder
.Lx86testRegisters:
    mov ecx, [ebp+12]
    mov eax, [ecx]
    mov edx, [ecx+4]
    mov ecx, [ecx+8]
    jmp .Lx86testCall
    .size x86testCallRegister, .-x86testCallRegister

    .globl x86testCallStdcall
    .type x86testCallStdcall, @function
x86testCallStdcall:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    push dword ptr [ebp+20]
    mov ecx, [ebp+16]
    lea eax, [ecx*4]
    sub esp, eax
    and esp, -16
    sub esp, 12
    add esp, eax
    mov eax, [ebp-16]
    mov [eax], esp
    mov esi, [ebp+12]
.Lx86testPushLastFirst:
    test ecx, ecx
    jz .Lx86testGarbage
    dec ecx
    push dword ptr [esi+ecx*4]
    jmp .Lx86testPushLastFirst
.Lx86testGarbage:
    mov eax, 0xE1E1E1E1
    mov edx, 0xE2E2E2E2
    mov ecx, 0xE3E3E3E3

.Lx86testCall:
    mov ebx, 0xB0B0B0B0
    mov esi, 0x5E5E5E5E
    mov edi, 0xD1D1D1D1
    call dword ptr [ebp+8]
    mov ecx, [ebp-16]
    mov [ecx+4], esp
    mov [ecx+8], ebx
    mov [ecx+12], esi
    mov [ecx+16], edi
    lea esp, [ebp-12]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .size x86testCallStdcall, .-x86testCallStdcall

    .att_syntax prefix
    .popsection
)");

extern "C" std::uint32_t x86testCallRegister(const void *entry, const std::uint32_t *registers,
                                             const std::uint32_t *stack, std::uint32_t count,
                                             CallTrace *trace);
extern "C" std::uint32_t x86testCallStdcall(const void *entry, const std::uint32_t *arguments,
                                            std::uint32_t count, CallTrace *trace);

namespace x86test {

namespace {

CallResult resultOf(std::uint32_t eax, const CallTrace &trace)
{
    return {eax, std::int32_t(trace.espBefore - trace.espAfter),
            trace.ebx == ebxMark && trace.esi == esiMark && trace.edi == ediMark};
}

} // namespace

CallResult callRegister(const void *entry, const std::array<std::uint32_t, 3> &registers,
                        const std::vector<std::uint32_t> &stack)
{
    CallTrace trace{};
    const std::uint32_t eax =
        x86testCallRegister(entry, registers.data(), stack.data(), std::uint32_t(stack.size()), &trace);
    return resultOf(eax, trace);
}

CallResult callStdcall(const void *entry, const std::vector<std::uint32_t> &arguments)
{
    CallTrace trace{};
    const std::uint32_t eax =
        x86testCallStdcall(entry, arguments.data(), std::uint32_t(arguments.size()), &trace);
    return resultOf(eax, trace);
}

} // namespace x86test
