/*
 * Makes one user message out of a list of faults, each described with as much of its place as is
 * known, and keeps the full list for the caller.
 */
#include "exchange/FileError.h"

#include <QStringList>

namespace exchange {

namespace {

// Enough to point at what is wrong without burying the user: the rest is counted.
constexpr size_t kFaultsShown = 20;

QString messageOf(const std::vector<FileFault> &faults)
{
    QStringList lines;
    for (size_t i = 0; i < faults.size() && i < kFaultsShown; ++i)
        lines << FileError::describe(faults[i]);
    // With 23 faults the message has twenty lines and then "... y 3 errores más."
    if (faults.size() > kFaultsShown)
        lines << QStringLiteral(u"... y %1 errores más.").arg(faults.size() - kFaultsShown);
    return lines.join(u'\n');
}

} // namespace

// The base class is initialised before m_faults, so the message is made before the list is moved
// away.
FileError::FileError(std::vector<FileFault> faults) : core::Error(messageOf(faults)), m_faults(std::move(faults)) {}

FileError::FileError(int line, int column, const QString &reason) : FileError(std::vector<FileFault>{{line, column, reason}})
{
}

QString FileError::describe(const FileFault &fault)
{
    if (fault.line <= 0)
        return fault.reason;
    if (fault.column <= 0)
        return QStringLiteral(u"Línea %1: %2").arg(fault.line).arg(fault.reason);
    return QStringLiteral(u"Línea %1, columna %2: %3").arg(fault.line).arg(fault.column).arg(fault.reason);
}

} // namespace exchange
