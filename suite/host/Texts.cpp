/*
 * Supplies the Spanish wording for the host's help, refusals, status bar and progress lines. The
 * functions keep no changing state: they return a fixed text or fill numbered placeholders with
 * what the caller passes. The decision to show a message stays with the caller, so limits and
 * option names quoted here repeat rules enforced elsewhere and must change together with them.
 * Command-line text that failed a check goes through core::quotedInput before it is inserted.
 */
#include "suite/host/Texts.h"
#include "platform/core/Texts.h"

#include <utility>

namespace host::texts {

// Returns a string literal, which lives as long as the program, so kHostUsage can keep the pointer
// and nobody frees it.
const char *usage()
{
    // Written by hand, apart from the parser: an option added to or dropped from parseHostOptions
    // has to be edited here as well. The line breaks are part of the text, and continuation lines
    // are indented to the description column.
    return "uso: quelvo-host --database ARCHIVO --user CODIGO --company N [opciones]\n"
           "     quelvo-host --protocol postgres --server SERVIDOR --alias BD --user CODIGO --company N [opciones]\n"
           "\n"
           "Inicia la sesión del usuario, carga el módulo y muestra su pantalla en la ventana del programa.\n"
           "La contraseña del usuario se lee solo de la variable de entorno QUELVO_PASSWORD.\n"
           "\n"
           "  --database ARCHIVO  el archivo de la base de datos SQLite (protocolo sqlite)\n"
           "  --protocol P        sqlite o postgres\n"
           "  --server SERVIDOR   el servidor PostgreSQL\n"
           "  --port N            el puerto del servidor PostgreSQL (por omisión: PGPORT, si no 5432)\n"
           "  --alias NOMBRE      la base de datos: la de PostgreSQL, o el archivo SQLite\n"
           "  --user CODIGO       el código del usuario\n"
           "  --company N         la empresa en la que se trabaja\n"
           "  --params TEXTO      los parámetros de pantalla que recibe el módulo\n"
           "  --pdf ARCHIVO       escribe el reporte de la empresa en ARCHIVO en lugar de mostrar la pantalla\n"
           "  --check ARCHIVO     escribe la revisión de la distribución de la empresa en ARCHIVO (.pdf o .csv)\n"
           "                      en lugar de mostrar la pantalla; estado de salida 3 si encuentra fallas\n"
           "  --export ARCHIVO    escribe las filas de la distribución de la empresa en ARCHIVO: CSV (RFC 4180,\n"
           "                      UTF-8), o un libro de Excel si ARCHIVO termina en .xlsx\n"
           "  --delimiter C       el separador de un CSV exportado: ; (por omisión) o ,\n"
           "  --import ARCHIVO    guarda las filas del archivo CSV ARCHIVO en las de la empresa, todas o ninguna\n"
           "  --dry-run           con --import: no guarda nada, dice qué haría cada línea\n"
           "  --replace           con --import: las filas del archivo reemplazan las filas guardadas de cada\n"
           "                      contrato o tercero que nombra (sin la opción se añaden)\n"
           "  --plugin RUTA       el módulo que se carga (por omisión: CNmDiZem.qpx junto a quelvo-host)\n"
           "  --help              este texto\n"
           "\n"
           "Estado de salida: 0 terminado, 1 rechazado o fallido (inicio de sesión, empresa, módulo, un trabajo,\n"
           "un archivo importado con líneas rechazadas), 2 línea de órdenes errónea o sin contraseña en el\n"
           "entorno, 3 la revisión encontró fallas.\n";
}

const char *seeHelp()
{
    return "Ejecute quelvo-host --help para ver las opciones.\n";
}

// The range repeats the test in companyCode. The caller passes the text as typed, before trimming,
// so the user sees their own input.
QString badCompany(const QString &typed)
{
    return QStringLiteral(u"--company necesita un código de empresa de 1 a 32767, no '%1'").arg(core::quotedInput(typed));
}

// The bounds are those of portNumber; 0 is outside them because HostOptions uses it for "no port
// given".
QString badPort(const QString &typed)
{
    return QStringLiteral(u"--port necesita un número de puerto de 1 a 65535, no '%1'").arg(core::quotedInput(typed));
}

QString badProtocol(const QString &typed)
{
    return QStringLiteral(u"--protocol es sqlite o postgres, no '%1'").arg(core::quotedInput(typed));
}

QString databaseWithPostgres()
{
    return QStringLiteral(u"--database nombra un archivo SQLite; no va con --protocol postgres");
}

// Thrown by takeDatabaseFile when the two texts differ; an identical --alias raises nothing.
QString twoDatabases() { return QStringLiteral(u"--database y --alias nombran dos bases de datos"); }
// Raised when no protocol is known after parsing. It offers both ways out because --database
// implies sqlite by itself, while postgres has to be named.
QString noDatabase() { return QStringLiteral(u"no se dio la base de datos: use --database ARCHIVO o --protocol postgres"); }
QString noDatabaseFile() { return QStringLiteral(u"no se dio el archivo de la base de datos (--database ARCHIVO)"); }
QString postgresNeedsAlias() { return QStringLiteral(u"--protocol postgres necesita --alias BD"); }
QString postgresNeedsServer() { return QStringLiteral(u"--protocol postgres necesita --server SERVIDOR"); }
QString serverOnlyForPostgres() { return QStringLiteral(u"--server es solo para --protocol postgres"); }
QString portOnlyForPostgres() { return QStringLiteral(u"--port es solo para --protocol postgres"); }
QString noUser() { return QStringLiteral(u"no se dio el usuario (--user CODIGO)"); }
QString noCompany() { return QStringLiteral(u"no se dio la empresa (--company N)"); }

// Tells the user where the password belongs without repeating any of what was typed, so the
// function takes no argument.
QString passwordOnCommandLine()
{
    return QStringLiteral(u"la contraseña no se toma de la línea de órdenes: ponga la variable de entorno QUELVO_PASSWORD");
}

// For an argument without a leading dash, which is shown whole, unlike an option with '='.
QString unexpectedArgument(const QString &typed)
{
    return QStringLiteral(u"argumento inesperado '%1'").arg(core::quotedInput(typed));
}

// parseHostOptions passes the name without any '=' part: for "--usr=ann" the text shows "--usr".
QString unknownOption(const QString &typed)
{
    return QStringLiteral(u"opción desconocida %1").arg(core::quotedInput(typed));
}

// The option comes from an argument already matched against a known name, so it is inserted
// without core::quotedInput; the same holds for givenTwice.
QString needsValue(const QString &option) { return QStringLiteral(u"%1 necesita un valor").arg(option); }
QString givenTwice(const QString &option) { return QStringLiteral(u"%1 se dio dos veces").arg(option); }

// An unset and an empty variable share this one text.
QString noPassword()
{
    return QStringLiteral(u"QUELVO_PASSWORD no está puesta o está vacía: da la contraseña del usuario "
                          u"(el programa la toma solo del entorno)");
}

QString oneJobOnly() { return QStringLiteral(u"--pdf, --check, --export e --import son trabajos aparte: dé uno solo"); }
// checkComplete passes one of two fixed names, "--dry-run" or "--replace".
QString goesWithImport(const QString &option) { return QStringLiteral(u"%1 va con --import ARCHIVO").arg(option); }

QString badDelimiter(const QString &typed)
{
    return QStringLiteral(u"--delimiter es ; o , no '%1'").arg(core::quotedInput(typed));
}

// Covers two cases in parseHostOptions: --delimiter without --export, and --delimiter with an
// export file ending in .xlsx.
QString delimiterWithCsvExport() { return QStringLiteral(u"--delimiter va con --export a un archivo CSV"); }
// checkComplete tests the ending without regard to case, so "A.PDF" does not bring up this
// message.
QString checkFileKind() { return QStringLiteral(u"--check necesita un archivo terminado en .pdf o .csv"); }

QString companyNotAllowed(const QString &user, const QString &company)
{
    // Passing both values in one arg call fills the placeholders in a single pass, so a "%2"
    // inside the user text is not taken for the company's place.
    return QStringLiteral(u"El usuario %1 no tiene acceso a la empresa %2 !!!").arg(user, company);
}

QString pluginMissing(const QString &path) { return QStringLiteral(u"No existe el módulo %1").arg(path); }
QString pluginNotAFile(const QString &path) { return QStringLiteral(u"El módulo %1 no es un archivo").arg(path); }

// The reason is the loader's own message from dlerror, or unknownLoaderError when it has none, so
// this part may not be in Spanish.
QString pluginCannotLoad(const QString &path, const QString &reason)
{
    return QStringLiteral(u"No se puede cargar el módulo %1: %2").arg(path, reason);
}

QString pluginWithoutEntry(const QString &path, const QString &entry)
{
    return QStringLiteral(u"El módulo %1 no tiene la entrada %2").arg(path, entry);
}

QString unknownLoaderError() { return QStringLiteral(u"error desconocido"); }

QString screenNotOpened(const QString &path)
{
    return QStringLiteral(u"el módulo %1 no abrió su pantalla").arg(path);
}

QString notAWindow(const QString &path, quintptr handle)
{
    // The handle is inserted as a decimal number.
    return QStringLiteral(u"El módulo %1 devolvió la ventana %2, que no es una ventana de este programa").arg(path).arg(handle);
}

// HostWindow calls this again at each change of company, with the code already turned into digits.
QString login(const QString &user, const QString &company)
{
    return QStringLiteral(u"Usuario %1 - Empresa %2").arg(user, company);
}

QString notAScreen(const QString &window)
{
    return QStringLiteral(u"La ventana %1 no es una pantalla del marco de trabajo: no tiene reporte").arg(window);
}

// The file is shown as given and the folder as an absolute path: "out/a.pdf" run from /work names
// the folder /work/out.
QString folderMissing(const QString &file, const QString &folder)
{
    return QStringLiteral(u"No se puede escribir el archivo '%1': no existe la carpeta %2").arg(file, folder);
}

// In writeThroughPartial this means the earlier file could not be removed; cannotWrite means the
// final rename failed.
QString cannotReplace(const QString &file) { return QStringLiteral(u"No se puede reemplazar el archivo '%1'").arg(file); }
QString cannotWrite(const QString &file) { return QStringLiteral(u"No se puede escribir el archivo '%1'").arg(file); }

// Builds the line that ProgressLines prints. Job "report", step "rows", 30 and 120 give "reporte:
// filas 30 de 120".
QString progress(const QString &job, const QString &step, int done, int total)
{
    // One lookup serves both jobs and steps, since "check" can be either.
    const auto word = [](const QString &name) {
        static const std::pair<const char *, const char16_t *> kWords[] = {
            {"report", u"reporte"},   {"export", u"exportación"}, {"import", u"importación"},
            {"check", u"revisión"},   {"rows", u"filas"},          {"pages", u"páginas"}};
        for (const auto &[english, spanish] : kWords)
            if (name == QLatin1String(english))
                return QString::fromUtf16(spanish);
        // A name missing from the table is shown as it came, so a new step still gets a line, only
        // untranslated.
        return name;
    };
    // The first call fills %1 and %2 together; the two numbers then take the lowest placeholders
    // left, so done must come before total.
    return QStringLiteral(u"%1: %2 %3 de %4").arg(word(job), word(step)).arg(done).arg(total);
}

QString notAScreenForCheck(const QString &window)
{
    return QStringLiteral(u"La ventana %1 no es una pantalla del marco de trabajo: no tiene revisión").arg(window);
}

// The title is the one part of the dialog that appears in the refusal.
QString dialogRefused(const QString &title)
{
    return QStringLiteral(u"'%1' necesita una respuesta, y este trabajo no tiene ventana: rechazado").arg(title);
}

} // namespace host::texts
