#pragma once
// The twelve entries that the host calls, with the calling conventions it calls them with.
// Nothing else leaves the library: a linker export list (CNmDiZem.def on Windows,
// CNmDiZem.exports elsewhere) names exactly these.
#include "platform/com/Bstr.h"

#include <QtGlobal>

// The host was built for 32-bit Windows and calls the entries in two conventions:
// - QPX_STDCALL: the standard Windows convention (__stdcall) on 32-bit Windows;
// - QPX_REGISTER: the host's register convention (EAX, EDX, ECX, then the stack), which only a
//   compiler of the host's toolkit family offers, as C++Builder's __fastcall.
// Everywhere else, 64-bit Windows and other systems alike, both are the platform's C convention.
#if defined(_WIN32) && !defined(_WIN64)
#  define QPX_STDCALL __stdcall
#  if defined(__BORLANDC__)
#    define QPX_REGISTER __fastcall
#  else
#    define QPX_REGISTER
#  endif
#else
#  define QPX_STDCALL
#  define QPX_REGISTER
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
                                                  BSTR server, BSTR user, BSTR password,
                                                  BSTR company, BSTR screenParameters,
                                                  BSTR versionAndDate);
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
