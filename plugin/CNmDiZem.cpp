// The library's exported entries: each turns the host's text forms into QString, runs its work
// through runEntry (no exception leaves the library) and returns the host's failure value.
#include "plugin/CNmDiZem.h"

#include "platform/com/Bstr.h"
#include "platform/com/HostString.h"
#include "platform/core/Error.h"
#include "plugin/EntryError.h"
#include "plugin/HostParameters.h"
#include "plugin/ScreenFactories.h"
#include "plugin/ScreenObjects.h"
#include "plugin/ServerIdentity.h"
#include "plugin/Texts.h"
#include "platform/ui/Application.h"


namespace {

using namespace cnmdizem;

// The module-wide screen objects and the remembered form; one load at a time, on the
// host's user-interface thread.
struct Screen {
    // Declared before the form, so the form is destroyed first when the library's static data
    // goes.
    ScreenObjects objects;
    RememberedForm form;
    Screen() { installScreenFactories(objects, form); }
};

Screen &screen()
{
    // Built on the first call, which the entries make inside runEntry: an exception from the
    // constructor is reported there, and the next call tries the construction again.
    static Screen instance;
    return instance;
}

QpxWindowHandle load(const HostArguments &arguments)
{
    // The login globals are written before any screen object is created, so code run by the
    // creation finds this load's values. They stay written if a later step fails.
    storeHostParameters(arguments);
    Screen &s = screen();
    // The earlier form is dropped before the objects are created; if create throws, no form of a
    // previous load is left remembered.
    s.form.remember(nullptr);
    s.objects.create(ui::application().owner());
    s.form.remember(s.objects.instance(ScreenSlot::Form));
    return s.form.windowHandle();
}

// Stores the pointer itself without copying, so text must live as long as the library. A null
// result raises an error, which runEntry reports.
void storeText(const char16_t **result, const char16_t *text)
{
    if (!result)
        throw core::Error(texts::noVariableForText());
    *result = text;
}

} // namespace

extern "C" {

QpxWindowHandle QPX_REGISTER QPX_REGISTER_BODY(QOpLoadDll)(
    quint32, BSTR protocol, BSTR alias,
    QPX_REGISTER_STACK6(BSTR server, BSTR user, BSTR password, BSTR company, BSTR screenParameters,
                        BSTR versionAndDate))
{
    // The conversions happen inside the body so that a failure there also ends as a reported error
    // and a 0 handle. The braces fill HostArguments in its declaration order, and since all eight
    // members are QStrings, a swapped pair would compile unnoticed.
    return runEntry(QpxWindowHandle(0), [&] {
        return load({com::fromBstr(protocol), com::fromBstr(alias), com::fromBstr(server),
                     com::fromBstr(user), com::fromBstr(password), com::fromBstr(company),
                     com::fromBstr(screenParameters), com::fromBstr(versionAndDate)});
    });
}

QpxWindowHandle QPX_STDCALL QOpLoadDllW(quint32, const char16_t *protocol, const char16_t *alias,
                                        const char16_t *server, const char16_t *user,
                                        const char16_t *password, const char16_t *company,
                                        const char16_t *screenParameters,
                                        const char16_t *versionAndDate)
{
    return runEntry(QpxWindowHandle(0), [&] {
        return load({com::fromWide(protocol), com::fromWide(alias), com::fromWide(server),
                     com::fromWide(user), com::fromWide(password), com::fromWide(company),
                     com::fromWide(screenParameters), com::fromWide(versionAndDate)});
    });
}

void QPX_REGISTER QPX_REGISTER_BODY(QOpUnLoadDll)()
{
    runEntry([] {
        Screen &s = screen();
        // Forgotten before the release, so the remembered form does not refer to an object being
        // destroyed. Without an earlier load, screen() first builds the Screen and then releases
        // it.
        s.form.remember(nullptr);
        s.objects.release();
    });
}

void QPX_REGISTER QPX_REGISTER_BODY(getServerGuidNet)(BSTR *result)
{
    // The constant is copied into a QString and from there into the caller's BSTR, so the caller's
    // text does not depend on the library staying loaded.
    runEntry([&] { com::replaceBstr(result, QString::fromUtf16(serverGuidNet)); });
}

void QPX_REGISTER QPX_REGISTER_BODY(getServerNameNet)(BSTR *result)
{
    runEntry([&] { com::replaceBstr(result, QString::fromUtf16(serverNameNet)); });
}

void QPX_REGISTER QPX_REGISTER_BODY(getServerPublicT)(BSTR *result)
{
    runEntry([&] { com::replaceBstr(result, QString::fromUtf16(publicKeyToken)); });
}

void QPX_STDCALL getServerGuidNetW(const char16_t **result)
{
    // Unlike the BSTR entry, this hands out the address of the constant, so nothing is allocated
    // for the caller to free.
    runEntry([&] { storeText(result, serverGuidNet); });
}

void QPX_STDCALL getServerNameNetW(const char16_t **result)
{
    runEntry([&] { storeText(result, serverNameNet); });
}

void QPX_STDCALL getServerPublicTW(const char16_t **result)
{
    runEntry([&] { storeText(result, publicKeyToken); });
}

void QPX_REGISTER QPX_REGISTER_BODY(CambiarTamano)(qint32 width, qint32 height)
{
    runEntry([&] { screen().form.cambiarTamano(width, height); });
}

void QPX_STDCALL CambiarTamanoW(const char16_t *width, const char16_t *height)
{
    // These arguments are the host's reference-counted strings, hence fromHostString where the
    // wide load entry uses fromWide. The converted values go to the form in the same order as in
    // the register entry.
    runEntry([&] { screen().form.cambiarTamano(com::fromHostString(width), com::fromHostString(height)); });
}

void QPX_REGISTER QPX_REGISTER_BODY(CambiarAltura)(qint32 height)
{
    runEntry([&] { screen().form.cambiarAltura(height); });
}

} // extern "C"
