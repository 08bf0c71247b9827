#pragma once
// The suite's comma text: entries separated by commas (or by blanks outside double quotes);
// an entry that is empty or holds blanks, commas or quotes stands in double quotes, with
// its own quotes doubled. Plain functions, usable anywhere.
#include "platform/core/Export.h"

#include <QStringList>

namespace core {

CORE_EXPORT QStringList readCommaText(const QString &text);
CORE_EXPORT QString writeCommaText(const QStringList &entries);

} // namespace core
