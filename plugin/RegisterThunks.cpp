// The register entries for MSVC on 32-bit x86, which has no register convention: each exported
// entry is a thunk that takes the host's EAX, EDX, ECX and stack arguments, calls its body in
// CNmDiZem.cpp (stdcall, arguments in declaration order, named by QPX_REGISTER_BODY) and returns
// as the register convention does, removing the stack arguments. The body keeps EBX, ESI, EDI
// and EBP, as stdcall requires, and leaves its result in EAX.
#include "plugin/CNmDiZem.h"

#if defined(QPX_REGISTER_THUNKS)

extern "C" {

QpxWindowHandle __stdcall QPX_REGISTER_BODY(QOpLoadDll)(quint32 unread, BSTR protocol, BSTR alias,
                                                        BSTR server, BSTR user, BSTR password,
                                                        BSTR company, BSTR screenParameters,
                                                        BSTR versionAndDate);
void __stdcall QPX_REGISTER_BODY(QOpUnLoadDll)();
void __stdcall QPX_REGISTER_BODY(getServerGuidNet)(BSTR *result);
void __stdcall QPX_REGISTER_BODY(getServerNameNet)(BSTR *result);
void __stdcall QPX_REGISTER_BODY(getServerPublicT)(BSTR *result);
void __stdcall QPX_REGISTER_BODY(CambiarTamano)(qint32 width, qint32 height);
void __stdcall QPX_REGISTER_BODY(CambiarAltura)(qint32 height);

// On entry: EAX unread, EDX protocol, ECX alias; the host pushed server first, so [esp+4] holds
// version and date and [esp+24] the server. Each push below moves those slots 4 bytes further,
// hence the offsets growing by 8: the body's arguments go on from the last to the first.
__declspec(naked) QpxWindowHandle QPX_REGISTER QOpLoadDll(quint32, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR,
                                                          BSTR, BSTR)
{
    __asm {
        push dword ptr [esp + 4]   // version and date
        push dword ptr [esp + 12]  // screen parameters
        push dword ptr [esp + 20]  // company
        push dword ptr [esp + 28]  // password
        push dword ptr [esp + 36]  // user
        push dword ptr [esp + 44]  // server
        push ecx                   // alias
        push edx                   // protocol
        push eax                   // unread
        call QPX_REGISTER_BODY(QOpLoadDll)
        ret 24
    }
}

__declspec(naked) void QPX_REGISTER QOpUnLoadDll()
{
    __asm jmp QPX_REGISTER_BODY(QOpUnLoadDll)
}

__declspec(naked) void QPX_REGISTER getServerGuidNet(BSTR *)
{
    __asm {
        push eax
        call QPX_REGISTER_BODY(getServerGuidNet)
        ret
    }
}

__declspec(naked) void QPX_REGISTER getServerNameNet(BSTR *)
{
    __asm {
        push eax
        call QPX_REGISTER_BODY(getServerNameNet)
        ret
    }
}

__declspec(naked) void QPX_REGISTER getServerPublicT(BSTR *)
{
    __asm {
        push eax
        call QPX_REGISTER_BODY(getServerPublicT)
        ret
    }
}

__declspec(naked) void QPX_REGISTER CambiarTamano(qint32, qint32)
{
    __asm {
        push edx                   // height
        push eax                   // width
        call QPX_REGISTER_BODY(CambiarTamano)
        ret
    }
}

__declspec(naked) void QPX_REGISTER CambiarAltura(qint32)
{
    __asm {
        push eax
        call QPX_REGISTER_BODY(CambiarAltura)
        ret
    }
}

} // extern "C"

#endif
