/*
 * Gives the Spanish error texts as fixed literals, whose characters are laid down at compile time,
 * not copied per call.
 */
#include "plugin/Texts.h"

namespace cnmdizem::texts {

QString noVariableForText()
{
    return QStringLiteral(u"No se dio la variable que recibe el texto");
}

QString unknownError()
{
    return QStringLiteral("Error desconocido en el programa CNmDiZem");
}

QString screenObjectNotCreated()
{
    return QStringLiteral(u"No se pudo crear un objeto de la pantalla");
}

} // namespace cnmdizem::texts
