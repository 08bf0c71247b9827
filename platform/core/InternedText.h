#pragma once
// Texts kept for the rest of the process, so that their copies share the characters without
// counting them: a copy of an interned text changes no reference count, which matters for the
// names a result and its fields copy at every open of a statement (a count changed by every
// copy is an atomic operation each time).
// Only short texts are kept, and a bounded number of them; any other text is given back as an
// ordinary copy, equal all the same.
// Threading: any thread.
#include "platform/core/Export.h"

#include <QString>
#include <QStringView>

namespace core {

CORE_EXPORT QString internedText(QStringView text);

} // namespace core
