#include "tests/plugin/PluginLibrary.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include "tests/support/PluginModule.h"

#include <dlfcn.h>

namespace plugintest {

namespace {
// A load that fails shows its error in a box; in this program no box may wait for a user,
// so every box of every test goes to a recorder (ReportedErrors installs its own inside).
class RecordedBoxes : public ::testing::Environment {
public:
    void SetUp() override { m_dialogs = std::make_unique<ui::RecordingDialogs::Scope>(); }
    void TearDown() override { m_dialogs.reset(); }

private:
    std::unique_ptr<ui::RecordingDialogs::Scope> m_dialogs;
};

const auto *const recordedBoxes = ::testing::AddGlobalTestEnvironment(new RecordedBoxes);
} // namespace

void *findEntry(const char *name)
{
    return testsupport::pluginEntry(CNMDIZEM_PATH, name);
}

std::set<const void *> &freedStrings()
{
    static std::set<const void *> freed;
    return freed;
}

QStringList ReportedErrors::texts() const
{
    return m_dialogs->texts();
}

} // namespace plugintest

// This program's SysFreeString comes before the COM library's in the process's symbol lookup,
// so the plug-in's frees pass here; each is recorded, then handed to the real one.
extern "C" void SysFreeString(BSTR text)
{
    using Free = void (*)(BSTR);
    static const auto realFree = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "SysFreeString"));
    if (text)
        plugintest::freedStrings().insert(text);
    realFree(text);
}
