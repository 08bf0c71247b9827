/*
 * Returns the report engine's user texts in Spanish and keeps no state between calls. Plain
 * captions come back fixed; the others fill numbered places such as %1 through QString::arg, so a
 * reworded text must keep its places, though it may reorder them. Names, paths and reasons go in
 * as given; only the search text is passed through core::quotedInput first.
 */
#include "platform/report/Texts.h"
#include "platform/core/Texts.h"

namespace report::texts {

QString previewTitle() { return QStringLiteral("Vista Preliminar"); }
QString print() { return QStringLiteral("Imprimir"); }
QString exportPdf() { return QStringLiteral("Exportar a PDF"); }
QString exportJpeg() { return QStringLiteral("Exportar a JPEG"); }
QString zoomOut() { return QStringLiteral("Alejar"); }
QString zoomIn() { return QStringLiteral("Acercar"); }
// Only %1 is a place; the lone % after it stays, so 150 gives "150 %".
QString zoomStep(int percent) { return QStringLiteral("%1 %").arg(percent); }
QString find() { return QStringLiteral("Buscar"); }
QString findLabel() { return QStringLiteral("Texto a buscar:"); }

QString textNotFound(const QString &typed)
{
    return QStringLiteral(u"No se encontró el texto \"%1\".").arg(core::quotedInput(typed));
}

QString pageSetup() { return QStringLiteral(u"Configurar página"); }
QString firstPage() { return QStringLiteral("Primera"); }
QString priorPage() { return QStringLiteral("Anterior"); }
QString nextPage() { return QStringLiteral("Siguiente"); }
QString lastPage() { return QStringLiteral(u"Última"); }
QString close() { return QStringLiteral("Cerrar"); }
// The outer spaces belong to the text: 2 and 5 give " Página 2 de 5 ".
QString pageOf(int page, int pages) { return QStringLiteral(u" Página %1 de %2 ").arg(page).arg(pages); }
// Has the form of a Qt file dialog filter: the pattern in parentheses selects the files, so a
// translation changes only the words before it.
QString pdfFiles() { return QStringLiteral("Archivo PDF (*.pdf)"); }
QString jpegFiles() { return QStringLiteral("Imagen JPEG (*.jpg)"); }
QString fileLookIn() { return QStringLiteral("Buscar en:"); }
QString fileName() { return QStringLiteral("Nombre del archivo:"); }
QString fileType() { return QStringLiteral("Tipo de archivo:"); }
QString exportingPdf() { return QStringLiteral("Exportando a PDF..."); }
QString exportingJpeg() { return QStringLiteral("Exportando a JPEG..."); }
QString printerSetup() { return QStringLiteral("Configurar impresora"); }

QString printerCannotStart(const QString &printer)
{
    // Without a name the other sentence would show an empty pair of quotes.
    if (printer.isEmpty())
        return QStringLiteral(u"No se puede imprimir: no hay ninguna impresora disponible");
    return QStringLiteral(u"No se puede iniciar la impresora \"%1\"").arg(printer);
}

QString pdfCannotBeWritten(const QString &path)
{
    return QStringLiteral(u"No se puede escribir el archivo PDF \"%1\"").arg(path);
}

QString pdfCannotBeCompleted(const QString &path, const QString &reason)
{
    // Both values go in with one arg call: chained calls would put the reason into a "%2" that is
    // part of the path.
    return QStringLiteral(u"No se puede completar el archivo PDF \"%1\": %2").arg(path, reason);
}

QString pdfWithoutTrailer(const QString &path)
{
    return QStringLiteral(u"No se puede completar el archivo PDF \"%1\": no tiene el final de un PDF").arg(path);
}

QString imageCannotBeWritten(const QString &path)
{
    return QStringLiteral(u"No se puede escribir la imagen \"%1\"").arg(path);
}

QString notPrepared(const QString &report)
{
    return QStringLiteral(u"El reporte \"%1\" no está preparado").arg(report);
}

QString layoutCannotBeRead(const QString &path, const QString &reason)
{
    // One arg call here too, so a "%2" in the path stays as it is.
    return QStringLiteral(u"No se puede leer el diseño del reporte %1: %2").arg(path, reason);
}

QString objectFailed(const QString &object, const QString &reason)
{
    return QStringLiteral(u"Objeto del reporte \"%1\": %2").arg(object, reason);
}

} // namespace report::texts
