#pragma once
// A file that cannot be read as it stands, and where: each fault with its line and column
// (both from 1; column 0 when the fault is of a whole line, line 0 of the whole file). The
// message lists the faults in the user's words, one to a line.
// Threading: plain values, usable anywhere.
#include "exchange/Export.h"
#include "platform/core/Error.h"

#include <vector>

namespace exchange {

struct FileFault {
    int line = 0;
    int column = 0;
    QString reason;
};

class EXCHANGE_EXPORT FileError : public core::Error {
public:
    explicit FileError(std::vector<FileFault> faults);
    FileError(int line, int column, const QString &reason);

    const std::vector<FileFault> &faults() const { return m_faults; }

    // "Línea 4, columna 3: <reason>", "Línea 4: <reason>" or the reason alone.
    static QString describe(const FileFault &fault);

private:
    std::vector<FileFault> m_faults;
};

} // namespace exchange
