#pragma once
// The twelve entries that the host calls, with the calling conventions it calls them with.
// Nothing else leaves the library: a linker export list (CNmDiZem.def on Windows,
// CNmDiZem.exports elsewhere) names exactly these.
#include "platform/com/Bstr.h"

#include <QtGlobal>

// The host was built for 32-bit Windows and calls the entries in two conventions:
// - QPX_STDCALL: the standard Windows convention: every argument on the stack, the last one
//   pushed first, removed by the callee;
// - QPX_REGISTER: the host's register convention: the first three arguments in EAX, EDX and ECX,
//   the others pushed in declaration order (so the last one lies nearest the return address),
//   removed by the callee.
// On 32-bit x86 the entries take them with every compiler we build with (the same on the 32-bit
// ELF build that tests them, tests/x86):
// - C++Builder: __fastcall is the register convention itself;
// - GCC and Clang: regparm(3) gives the registers and stdcall the callee's clean-up, but they
//   read the stack arguments the other way round, so an entry's stack arguments are declared in
//   reverse through QPX_REGISTER_STACK6 (its definition names them, so the order of the names
//   matters nowhere else). The host keeps its stack aligned to 4 bytes only, while code from
//   these compilers (Qt's SSE code among it) counts on 16: each entry realigns it on the way in
//   (force_align_arg_pointer);
// - MSVC, which has no register convention: the exported register entries are the assembly
//   thunks of RegisterThunks.cpp, which call the stdcall bodies defined here under the names
//   that QPX_REGISTER_BODY gives them.
// Everywhere else (x86-64, other processors) both are the platform's C convention.
#if defined(__i386__) || defined(_M_IX86)
#  if defined(__BORLANDC__)
#    define QPX_STDCALL __stdcall
#    define QPX_REGISTER __fastcall
#    define QPX_REGISTER_STACK6(a, b, c, d, e, f) a, b, c, d, e, f
#  elif defined(__GNUC__) || defined(__clang__)
#    define QPX_STDCALL __attribute__((stdcall, force_align_arg_pointer))
#    define QPX_REGISTER __attribute__((regparm(3), stdcall, force_align_arg_pointer))
#    define QPX_REGISTER_STACK6(a, b, c, d, e, f) f, e, d, c, b, a
#  elif defined(_MSC_VER)
#    define QPX_REGISTER_THUNKS 1
#    define QPX_STDCALL __stdcall
#    define QPX_REGISTER __stdcall
#    define QPX_REGISTER_STACK6(a, b, c, d, e, f) a, b, c, d, e, f
#  else
#    error "No way known to give the entries the host's register convention with this compiler"
#  endif
#else
#  define QPX_STDCALL
#  define QPX_REGISTER
#  define QPX_REGISTER_STACK6(a, b, c, d, e, f) a, b, c, d, e, f
#endif

// The name under which a register entry's body is defined: the entry's own, or with thunks the
// name the thunk calls (the thunk alone is exported, and C++ code does not call it).
#if defined(QPX_REGISTER_THUNKS)
#  define QPX_REGISTER_BODY(name) qpxRegisterBody_##name
#else
#  define QPX_REGISTER_BODY(name) name
#endif

#if defined(_WIN32)
#  define QPX_ENTRY __declspec(dllexport)
#else
#  define QPX_ENTRY __attribute__((visibility("default")))
#endif

// The window handle the load entries return: pointer-sized, 32 bits on the host's system.
using QpxWindowHandle = quintptr;

extern "C" {

// The first argument is not read. The texts: protocol, connection alias, server, user,
// password, company, screen parameters, version and date joined by ";". 0 when the load fails.
QPX_ENTRY QpxWindowHandle QPX_REGISTER QOpLoadDll(quint32 unread, BSTR protocol, BSTR alias,
                                                  QPX_REGISTER_STACK6(BSTR server, BSTR user,
                                                                      BSTR password, BSTR company,
                                                                      BSTR screenParameters,
                                                                      BSTR versionAndDate));
QPX_ENTRY QpxWindowHandle QPX_STDCALL QOpLoadDllW(quint32 unread, const char16_t *protocol,
                                                  const char16_t *alias, const char16_t *server,
                                                  const char16_t *user, const char16_t *password,
                                                  const char16_t *company,
                                                  const char16_t *screenParameters,
                                                  const char16_t *versionAndDate);
QPX_ENTRY void QPX_REGISTER QOpUnLoadDll();

// Each stores a new BSTR in *result and frees what the variable held before.
QPX_ENTRY void QPX_REGISTER getServerGuidNet(BSTR *result);
QPX_ENTRY void QPX_REGISTER getServerNameNet(BSTR *result);
QPX_ENTRY void QPX_REGISTER getServerPublicT(BSTR *result);

// Each stores the library's own zero-terminated copy in *result: valid while the library is
// loaded; the caller neither frees nor changes it.
QPX_ENTRY void QPX_STDCALL getServerGuidNetW(const char16_t **result);
QPX_ENTRY void QPX_STDCALL getServerNameNetW(const char16_t **result);
QPX_ENTRY void QPX_STDCALL getServerPublicTW(const char16_t **result);

// Passed on, in the order received, to the form's own resize.
QPX_ENTRY void QPX_REGISTER CambiarTamano(qint32 width, qint32 height);
// Two host reference-counted strings holding whole numbers in decimal.
QPX_ENTRY void QPX_STDCALL CambiarTamanoW(const char16_t *width, const char16_t *height);
QPX_ENTRY void QPX_REGISTER CambiarAltura(qint32 height);

} // extern "C"
