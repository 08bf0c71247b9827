#pragma once
// The built CNmDiZem.qpx, loaded once per test program with dlopen as the host loads it, and
// what the tests observe of it: the COM strings it frees and the errors its entries report.
#include "plugin/CNmDiZem.h"
#include "platform/ui/RecordingDialogs.h"

#include <QString>
#include <QStringList>
#include <set>

namespace plugintest {

// The exported entry by name, or null.
void *findEntry(const char *name);

// The entry, typed as the host calls it.
#define PLUGIN_ENTRY(name) (reinterpret_cast<decltype(&::name)>(::plugintest::findEntry(#name)))

// Every BSTR passed to SysFreeString in this process since the last clear.
std::set<const void *> &freedStrings();

// The error texts shown by the entries while an instance lives.
// The error display shows its boxes through the dialog service; this records them.
class ReportedErrors {
public:
    QStringList texts() const;

private:
    ui::RecordingDialogs::Scope m_dialogs;
};

} // namespace plugintest
