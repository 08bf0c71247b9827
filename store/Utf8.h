#pragma once
// The data module's names, commands and texts are written in UTF-8 in its sources: this reads
// one of them. Threading: any.
#include <QString>

namespace store {

inline QString utf8(const char *text) { return QString::fromUtf8(text); }

} // namespace store
