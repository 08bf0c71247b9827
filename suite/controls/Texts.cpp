/*
 * Supplies the wording that the suite's controls show, nearly all of it in Spanish, through
 * functions that keep no state and build a new string at each call. Fixed texts are returned as
 * they stand, while messages that name a column, operator or control fill numbered places in a
 * template.
 */
#include "suite/controls/Texts.h"

namespace controls::texts {

QString qbeTitle()
{
    return QStringLiteral("Query By Example");
}

QString beginsWith()
{
    return QStringLiteral("empieza por");
}

QString contains()
{
    return QStringLiteral("contiene");
}

QString columnCannotBeQueried(const QString &column)
{
    return QStringLiteral("La columna '%1' no se puede consultar").arg(column);
}

QString textOperatorOnly(const QString &op, const QString &column)
{
    // Both places are filled in one pass, so a "%2" that happened to be inside op would stay as
    // text and not be replaced by the column.
    return QStringLiteral(u"'%1' solo se aplica a columnas de texto: '%2' no lo es!!!").arg(op, column);
}

QString navigatorHint(TQNavegador::Button button)
{
    switch (button) {
    case TQNavegador::nbFirst: return QStringLiteral("Primer registro");
    case TQNavegador::nbPrior: return QStringLiteral("Registro anterior");
    case TQNavegador::nbNext: return QStringLiteral("Registro siguiente");
    case TQNavegador::nbLast: return QStringLiteral(u"Último registro");
    case TQNavegador::nbInsert: return QStringLiteral("Insertar registro");
    case TQNavegador::nbDelete: return QStringLiteral("Eliminar registro");
    case TQNavegador::nbEdit: return QStringLiteral("Modificar registro");
    case TQNavegador::nbPost: return QStringLiteral("Guardar cambios");
    case TQNavegador::nbCancel: return QStringLiteral("Cancelar cambios");
    case TQNavegador::nbRefresh: return QStringLiteral("Actualizar datos");
    }
    // Reached only for a value that no case names; the caller then gets a null string. A new
    // button needs its own case above, or its hint is blank.
    return {};
}

QString confirmDelete()
{
    return QStringLiteral(u"¿Desea eliminar el registro?");
}

QString noRecordForNotes()
{
    return QStringLiteral(u"No hay ningún registro al que tomarle notas!!!");
}

QString programLine(const QString &path)
{
    return QStringLiteral("Programa: ") + path;
}

QString noDataSetBound(const QString &name)
{
    return QStringLiteral("%1: no tiene conjunto de datos").arg(name);
}

QString noRemoteServer(const QString &name)
{
    return QStringLiteral(u"%1: no tiene servidor de aplicación").arg(name);
}

} // namespace controls::texts
