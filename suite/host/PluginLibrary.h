#pragma once
// A plug-in library loaded with dlopen, and its entries as the host calls them: the load
// entry with the login values, the resize entries, the unload entry. The entries catch
// their own errors (none crosses the C boundary), so calling them raises nothing.
// Threading: the user-interface thread only. Ownership: owns the library handle; the
// library is unloaded (QOpUnLoadDll after a load, then dlclose) when the object goes.
#include <QString>
#include <QtGlobal>

// The suite's calling conventions: stdcall for the W entries and the register convention
// of the suite's compiler for the others on 32-bit Windows; the platform's C convention
// everywhere else (the plug-in declares its entries with the same rule).
#if defined(_WIN32) && !defined(_WIN64)
#  define QUELVO_HOST_STDCALL __stdcall
#else
#  define QUELVO_HOST_STDCALL
#endif
#if defined(__BORLANDC__)
#  define QUELVO_HOST_REGISTER __fastcall
#else
#  define QUELVO_HOST_REGISTER
#endif

namespace host {

// What the load entry receives, in its order after the unread first value.
struct LoadArguments {
    QString protocol;
    QString alias;
    QString server;
    QString user;
    QString password;
    QString company;
    QString params;
    QString versionAndDate; // "<version>;<date>"
};

class PluginLibrary {
public:
    // Raises core::Error when the file is missing, is no library, or lacks an entry.
    explicit PluginLibrary(const QString &path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    const QString &path() const { return m_path; }

    // QOpLoadDllW: the window handle of the plug-in's form, 0 when the load failed (the
    // plug-in has then shown its error itself). Pointer-sized, as the plug-in declares it:
    // 32 bits on the suite's own system.
    quintptr load(const LoadArguments &arguments);
    void resize(int width, int height); // CambiarTamano
    void resizeHeight(int height);      // CambiarAltura
    // QOpUnLoadDll, once, and only after a load.
    void unload();

private:
    using LoadDllW = quintptr(QUELVO_HOST_STDCALL *)(quint32, const char16_t *, const char16_t *, const char16_t *,
                                                     const char16_t *, const char16_t *, const char16_t *,
                                                     const char16_t *, const char16_t *);
    using UnLoadDll = void(QUELVO_HOST_REGISTER *)();
    using CambiarTamano = void(QUELVO_HOST_REGISTER *)(qint32, qint32);
    using CambiarAltura = void(QUELVO_HOST_REGISTER *)(qint32);

    void *entry(const char *name);

    QString m_path;
    void *m_handle = nullptr;
    LoadDllW m_load = nullptr;
    UnLoadDll m_unload = nullptr;
    CambiarTamano m_resize = nullptr;
    CambiarAltura m_resizeHeight = nullptr;
    bool m_loaded = false;
};

} // namespace host
