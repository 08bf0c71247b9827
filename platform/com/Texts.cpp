/*
 * Builds the Spanish messages for failures with COM strings; only outOfMemory varies, putting the
 * character count it is given into its text.
 */
#include "platform/com/Texts.h"

namespace com::texts {

QString textTooLong()
{
    return QStringLiteral("El texto es demasiado largo para una cadena COM");
}

QString outOfMemory(qsizetype characters)
{
    return QStringLiteral("No hay memoria para una cadena COM de %1 caracteres").arg(characters);
}

QString noVariable()
{
    return QStringLiteral(u"No se dio la variable que recibe la cadena COM");
}

} // namespace com::texts
