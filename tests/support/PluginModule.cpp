#include "tests/support/PluginModule.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

namespace testsupport {

void *pluginEntry(const char *path, const char *name)
{
    // One test program loads one plug-in: the first path asked for is the one kept.
    static void *const handle = [path] {
        void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!h)
            ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
        return h;
    }();
    void *entry = handle ? dlsym(handle, name) : nullptr;
    if (!entry)
        ADD_FAILURE() << "no entry " << name;
    return entry;
}

} // namespace testsupport
