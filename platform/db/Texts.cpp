/*
 * Builds the Spanish messages with which the data layer refuses an operation. Functions without
 * arguments return a fixed literal; the others fill numbered placeholders through arg. They keep
 * no state and only return text, so raising the error is up to the caller, as convertValue does
 * with outOfRange. Text typed by a user and file paths first pass through core::quotedInput, while
 * labels, names and numbers go in as given.
 */
#include "platform/db/Texts.h"
#include "platform/core/Texts.h"

namespace db::texts {

QString notEditing()
{
    return QStringLiteral(u"El registro no está en edición ni en inserción!!!");
}

QString dataSetOpen()
{
    return QStringLiteral(u"No se puede hacer esta operación con los datos abiertos");
}

QString dataSetClosed()
{
    return QStringLiteral(u"No se puede hacer esta operación con los datos cerrados");
}

QString dataSetEmpty()
{
    return QStringLiteral(u"No hay ningún registro: no se puede hacer esta operación!!!");
}

QString recordNotFound()
{
    return QStringLiteral(u"Registro no encontrado!!!");
}

QString rowOutOfRange(int row)
{
    // The number is printed as given, with no shift of base: 7 gives "No existe la fila 7".
    return QStringLiteral(u"No existe la fila %1").arg(row);
}

QString applyBeforeRefresh()
{
    return QStringLiteral(u"Hay cambios sin enviar al servidor: guárdelos antes de actualizar los datos!!!");
}

QString fieldRequired(const QString &label)
{
    // A single arg call fills the placeholder, so a label that itself contains %1 is not filled
    // again.
    return QStringLiteral(u"El campo '%1' debe tener un valor!!!").arg(label);
}

QString fieldReadOnly(const QString &label)
{
    return QStringLiteral(u"El campo '%1' no se puede modificar!!!").arg(label);
}

QString fieldNotFound(const QString &name)
{
    return QStringLiteral(u"No existe el campo '%1'").arg(name);
}

QString duplicateField(const QString &name)
{
    return QStringLiteral(u"El campo '%1' está repetido").arg(name);
}

QString fieldOfAnotherDataSet(const QString &name)
{
    return QStringLiteral(u"El campo '%1' es de otro conjunto de datos").arg(name);
}

QString paramNotFound(const QString &name)
{
    return QStringLiteral(u"No existe el parámetro '%1'").arg(name);
}

QString paramValueCount(qsizetype given, qsizetype params)
{
    // Each arg fills the lowest placeholder left, so given must come first: 2 and 3 read "Se
    // dieron 2 valores para 3 parámetros".
    return QStringLiteral(u"Se dieron %1 valores para %2 parámetros").arg(given).arg(params);
}

QString keyValueCount(qsizetype given, qsizetype keys)
{
    return QStringLiteral(u"Se dieron %1 valores para %2 campos clave").arg(given).arg(keys);
}

QString notABoolean(const QString &input)
{
    return QStringLiteral(u"El valor '%1' no es un valor lógico válido!!!").arg(core::quotedInput(input));
}

QString outOfRange(qint64 value, qint64 lowest, qint64 highest)
{
    // convertValue passes the limits of the field type: 40000 for a SmallInt reads "El valor 40000
    // está fuera del rango permitido (de -32768 a 32767)!!!".
    return QStringLiteral(u"El valor %1 está fuera del rango permitido (de %2 a %3)!!!").arg(value).arg(lowest).arg(highest);
}

QString noProvider()
{
    return QStringLiteral(u"Faltan el proveedor de datos o los datos");
}

QString noRemoteServer()
{
    return QStringLiteral(u"No tiene servidor de aplicación");
}

QString noProviderName()
{
    return QStringLiteral(u"No tiene nombre de proveedor");
}

QString malformedPacket()
{
    return QStringLiteral(u"Los datos recibidos del servidor están mal formados");
}

QString malformedRow(qsizetype row, qsizetype values, qsizetype columns)
{
    // The inserted values are plain digits, so none can bring in a new placeholder for the next
    // arg.
    return QStringLiteral(u"Los datos recibidos del servidor están mal formados: la fila %1 tiene %2 valores para %3 columnas")
        .arg(row)
        .arg(values)
        .arg(columns);
}

QString storedRowWidth()
{
    return QStringLiteral(u"La fila guardada por el servidor no tiene un valor por campo");
}

QString columnTooLarge(const QString &column)
{
    return QStringLiteral(u"La columna '%1' trae más datos de los que caben en memoria: acote la consulta").arg(column);
}

QString databaseFileInUse(const QString &path)
{
    return QStringLiteral(u"No se puede escribir en \"%1\": es un archivo de la base de datos en uso. Elija otro nombre.")
        .arg(core::quotedInput(path));
}

} // namespace db::texts
