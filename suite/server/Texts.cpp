/*
 * Builds the Spanish sentences that the server puts into its errors, with no state of its own.
 * Some functions return a finished sentence, some fill in their arguments here, and a few return a
 * pattern whose %1 and %2 the caller still has to fill. Others return lower-case fragments made to
 * stand inside another sentence, as its reason. Several of the names, words and statements
 * reported back pass through core::quotedInput before they go into a text.
 */
#include "suite/server/Texts.h"
#include "platform/core/Texts.h"

namespace server::texts {

QString rowChangedByAnotherUser()
{
    return QStringLiteral(u"Otro usuario modificó o eliminó el registro: consulte de nuevo los datos!!!");
}

QString rowsAlike(qint64 rows)
{
    return QStringLiteral(u"El cambio tocaría %1 registros iguales en todos sus campos, que no se pueden distinguir!!!")
        .arg(rows);
}

QString shareAbove() { return QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero"); }
QString shareNull() { return QStringLiteral(u"El valor de Proporción NO puede ser Nulo !!!"); }
QString notAShare() { return QStringLiteral(u"El valor de Proporción debe ser un número mayor o igual a cero !!!"); }

QString noRunningNumbersLeft(int company)
{
    // A plain %1 writes the number without digit grouping, so company 1200 reads 1200 in every
    // locale; only %L1 would localize it.
    return QStringLiteral(u"No Quedan Consecutivos para la Empresa %1 !!!").arg(company);
}

QString distributionLacksColumn(const QString &column)
{
    return QStringLiteral(u"A los cambios de la distribución les falta la columna %1").arg(column);
}

QString providerStoresNothing(const QString &provider)
{
    return QStringLiteral(u"%1: este proveedor no guarda cambios").arg(provider);
}

QString changesWithoutColumns() { return QStringLiteral(u"Los cambios no nombran ninguna columna"); }
QString changeWidth() { return QStringLiteral(u"Un cambio no tiene un valor por columna"); }

QString badIdentifier(const QString &name)
{
    return QStringLiteral(u"'%1' no es un nombre válido de tabla o de columna").arg(core::quotedInput(name));
}

// PostgreSQL answers the COMMIT of a failed transaction with a successful ROLLBACK, so
// PostgresBackend::commit has no server error to quote and raises this text instead.
QString transactionRolledBack() { return QStringLiteral(u"La transacción falló y se deshizo"); }

// One text covers a wrong user and a wrong password, so the answer does not tell which of them
// failed.
QString invalidLogin() { return QStringLiteral(u"Usuario o contraseña no válidos!!!"); }
QString credentialsIncomplete() { return QStringLiteral(u"Las credenciales están incompletas"); }
QString credentialsWithoutCompany() { return QStringLiteral(u"Las credenciales no nombran ninguna empresa"); }

QString companyNotAllowed(const QString &user, const QString &company)
{
    // Both values go into one arg call, which fills the markers in a single pass. With user A%2
    // and company 7 the user stays A%2; two chained calls would put the 7 into the user's name as
    // well.
    return QStringLiteral(u"El usuario %1 no tiene acceso a la empresa %2 !!!").arg(user, company);
}

QString rowOfOtherCompany() { return QStringLiteral(u"El usuario %1 no tiene acceso a la empresa de la fila !!! (%2)"); }
QString loginContext() { return QStringLiteral(u"Inicio de sesión"); }

QString unknownProvider(const QString &name)
{
    return QStringLiteral(u"Proveedor desconocido '%1'").arg(core::quotedInput(name));
}

QString unknownMethod(const QString &name)
{
    return QStringLiteral(u"Método del servidor desconocido '%1'").arg(core::quotedInput(name));
}

QString argumentCount(const QString &method, qsizetype expected, qsizetype given)
{
    // Each chained arg replaces the lowest-numbered marker left, so the calls must keep the order
    // of the markers: method, expected, given.
    return QStringLiteral(u"%1 espera %2 argumentos y se dieron %3").arg(method).arg(expected).arg(given);
}

// The reason lands in parentheses at the end: with noStatement() the sentence closes with "(el
// texto no tiene ninguna sentencia)". On PostgreSQL it can also be the engine's own message, when
// a write or a forbidden read is refused.
QString oneReadOnlySelect(const QString &reason)
{
    return QStringLiteral(u"Solo se acepta una única sentencia SELECT de lectura (%1)").arg(reason);
}

// The reasons from here to transactionControlNotAccepted are fragments: they start in lower case
// and carry no final punctuation.
QString noStatement() { return QStringLiteral(u"el texto no tiene ninguna sentencia"); }
QString moreAfterFirstStatement() { return QStringLiteral(u"hay más texto después de la primera sentencia"); }
QString notAccepted(const QString &word) { return QStringLiteral(u"%1 no se acepta").arg(core::quotedInput(word)); }
// PostgresBackend can tell this only after the run, when the result holds no rows or its command
// tag does not begin with SELECT.
QString notASelect() { return QStringLiteral(u"la sentencia no es un SELECT"); }
QString statementWrites() { return QStringLiteral(u"la sentencia escribe"); }
QString writesOrChangesSchema() { return QStringLiteral(u"la sentencia escribe o cambia el esquema"); }
QString passwordHashesHidden() { return QStringLiteral(u"un cliente no puede leer GN_USUAR.PAS_HASH"); }

QString functionNotAccepted(const QString &name)
{
    return QStringLiteral(u"la función %1 no se acepta").arg(core::quotedInput(name));
}

QString attachNotAccepted() { return QStringLiteral(u"ATTACH y DETACH no se aceptan"); }
QString transactionControlNotAccepted() { return QStringLiteral(u"el control de transacciones no se acepta"); }

// raiseResult puts this in place of PostgreSQL's message for SQLSTATE 57014, for the server's own
// statements as well as a client's.
QString statementTimeout()
{
    return QStringLiteral(u"La consulta se canceló por tardar más de lo permitido");
}

QString clientQueryInsideSave() { return QStringLiteral(u"Una consulta de un cliente no puede ejecutarse dentro de un guardado"); }

// Raised when the parameter is absent from the list; one that is present with a null value is
// passed on.
QString noParamValue(const QString &name)
{
    return QStringLiteral(u"No se dio valor para el parámetro '%1'").arg(name);
}

QString namedParamsOnly() { return QStringLiteral(u"Los parámetros deben tener nombre (:NOMBRE); '?' no se acepta"); }

QString statementEmpty(const QString &sql)
{
    return QStringLiteral(u"La sentencia está vacía: %1").arg(core::quotedInput(sql));
}

QString statementValueCount(qsizetype takes, qsizetype given)
{
    return QStringLiteral(u"La sentencia lleva %1 valores y se dieron %2").arg(takes).arg(given);
}

QString noDatabase() { return QStringLiteral(u"El servidor de aplicación no tiene base de datos"); }
QString noDatabaseFile() { return QStringLiteral(u"No se dio el archivo de la base de datos para el protocolo sqlite"); }

QString unknownProtocol(const QString &protocol)
{
    return QStringLiteral(u"Protocolo de base de datos desconocido '%1' (se espera sqlite o postgres)")
        .arg(core::quotedInput(protocol));
}

QString databaseFileMissing(const QString &path)
{
    return QStringLiteral(u"No existe el archivo de la base de datos '%1'").arg(path);
}

QString cannotOpenDatabaseFile(const QString &path, const QString &reason)
{
    return QStringLiteral(u"No se puede abrir el archivo de la base de datos '%1': %2").arg(path, reason);
}

QString noDescriptionLocks()
{
    // The two literals join into one, so the blank that ends the first keeps "datos" and "por"
    // apart.
    return QStringLiteral(u"La capa de archivos de SQLite no deja al servidor bloquear los archivos de la base de datos "
                          u"por descripción de archivo abierto");
}

QString cannotPrepareStatements(const QString &database, const QString &reason)
{
    return QStringLiteral(u"No se pueden preparar las sentencias del servidor en la base de datos PostgreSQL '%1': %2")
        .arg(database, reason);
}

// Returned unfilled because PostgresBackend::connect takes the pattern before it knows the reason.
// PostgresBackend.cpp copies this and the next three patterns into constants during static
// initialization, so a replacement text must be in place by then.
QString cannotConnect() { return QStringLiteral(u"No se puede conectar con la base de datos PostgreSQL '%1': %2"); }
QString noConnection() { return QStringLiteral(u"No hay conexión con la base de datos PostgreSQL '%1': %2"); }

QString notSaved()
{
    return QStringLiteral(u"No hay conexión con la base de datos PostgreSQL '%1'; los cambios no se guardaron: %2");
}

// Chosen only when the session is lost during COMMIT; a loss earlier in the save gives notSaved,
// since the server drops an uncommitted transaction with its session.
QString commitUnknown()
{
    return QStringLiteral(u"Se perdió la conexión con la base de datos PostgreSQL '%1' al confirmar los cambios; "
                          u"no se sabe si se guardaron: %2");
}

// This and sessionEnded stand in for libpq's reason as %2 when there is no connection object to
// ask for a message.
QString outOfMemory() { return QStringLiteral(u"no hay memoria"); }
QString sessionEnded() { return QStringLiteral(u"la sesión terminó"); }

QString unreadableColumn(const QString &column)
{
    return QStringLiteral(u"La columna '%1' llegó de PostgreSQL en una forma que no se puede leer").arg(column);
}

} // namespace server::texts
