#pragma once
// The host runtime's reference-counted UTF-16 strings, as they arrive at CambiarTamanoW: a
// pointer to the text, 12 bytes before it a header of code page (2 bytes), character size
// (2 bytes), reference count (4 bytes) and length in characters (4 bytes), and a zero after the
// text. Threading: plain values, usable anywhere.
#include "platform/com/Export.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace com {

// The text of a host string, read by the length in its header; null gives an empty string.
COM_EXPORT QString fromHostString(const char16_t *text);

// One host string built in its own block, as the host would pass it: code page 1200 (UTF-16),
// character size 2, reference count 1. Ownership: the block lives as long as this object.
class COM_EXPORT HostString {
public:
    explicit HostString(const QString &text);
    const char16_t *text() const;

private:
    QByteArray m_block;
};

} // namespace com
