#include "suite/host/PluginLibrary.h"
#include "suite/host/Texts.h"
#include "platform/core/Error.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <dlfcn.h>

namespace host {

namespace {

QString lastLoaderError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : texts::unknownLoaderError();
}

const char16_t *utf16(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

PluginLibrary::PluginLibrary(const QString &path) : m_path(path)
{
    const QFileInfo file(path);
    if (!file.exists())
        throw core::Error(texts::pluginMissing(path));
    if (!file.isFile())
        throw core::Error(texts::pluginNotAFile(path));
    // RTLD_LOCAL: the entries are found through this handle, never by another library.
    m_handle = dlopen(QFile::encodeName(file.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw core::Error(texts::pluginCannotLoad(path, lastLoaderError()));
    try {
        m_load = reinterpret_cast<LoadDllW>(entry("QOpLoadDllW"));
        m_unload = reinterpret_cast<UnLoadDll>(entry("QOpUnLoadDll"));
        m_resize = reinterpret_cast<CambiarTamano>(entry("CambiarTamano"));
        m_resizeHeight = reinterpret_cast<CambiarAltura>(entry("CambiarAltura"));
    } catch (...) {
        dlclose(m_handle);
        throw;
    }
}

PluginLibrary::~PluginLibrary()
{
    unload();
    // Objects of the plug-in whose deletion was deferred must go while their code is there.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dlclose(m_handle);
}

void *PluginLibrary::entry(const char *name)
{
    dlerror();
    void *address = dlsym(m_handle, name);
    if (!address)
        throw core::Error(texts::pluginWithoutEntry(m_path, QLatin1String(name)));
    return address;
}

quintptr PluginLibrary::load(const LoadArguments &a)
{
    m_loaded = true; // a failed load may leave objects that only the unload entry releases
    return m_load(0, utf16(a.protocol), utf16(a.alias), utf16(a.server), utf16(a.user), utf16(a.password),
                  utf16(a.company), utf16(a.params), utf16(a.versionAndDate));
}

// The resize entries act on the plug-in's form without checking it: only while loaded.
void PluginLibrary::resize(int width, int height)
{
    if (m_loaded)
        m_resize(width, height);
}

void PluginLibrary::resizeHeight(int height)
{
    if (m_loaded)
        m_resizeHeight(height);
}

void PluginLibrary::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    m_unload();
}

} // namespace host
