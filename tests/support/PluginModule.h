#pragma once
// The built plug-in, loaded with dlopen once per test program, as the host loads it.

namespace testsupport {

// The entry of that name in the plug-in at `path`; fails the test (and gives null) when the
// library or the entry cannot be found.
void *pluginEntry(const char *path, const char *name);

} // namespace testsupport
