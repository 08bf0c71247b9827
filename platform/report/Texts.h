#pragma once
// The report engine's texts that a user reads: the preview window's commands, the print and
// setup dialogs' titles and the errors of printing and exporting, in one place so that a
// translation can replace them. The errors of a layout file or an expression, which only its
// author meets, stay in the engine's own words (Layout.cpp, Expression.cpp).
// Threading: plain functions, usable anywhere.
#include "platform/report/Export.h"

#include <QString>

namespace report::texts {

// The preview window.
REPORT_EXPORT QString previewTitle();
REPORT_EXPORT QString print();
REPORT_EXPORT QString exportPdf();
REPORT_EXPORT QString exportJpeg();
REPORT_EXPORT QString zoomOut();
REPORT_EXPORT QString zoomIn();
REPORT_EXPORT QString zoomStep(int percent);
REPORT_EXPORT QString find();
REPORT_EXPORT QString findLabel();
REPORT_EXPORT QString textNotFound(const QString &typed);
REPORT_EXPORT QString pageSetup();
REPORT_EXPORT QString firstPage();
REPORT_EXPORT QString priorPage();
REPORT_EXPORT QString nextPage();
REPORT_EXPORT QString lastPage();
REPORT_EXPORT QString close();
REPORT_EXPORT QString pageOf(int page, int pages);
REPORT_EXPORT QString pdfFiles();
REPORT_EXPORT QString jpegFiles();
REPORT_EXPORT QString fileLookIn();
REPORT_EXPORT QString fileName();
REPORT_EXPORT QString fileType();
REPORT_EXPORT QString exportingPdf();
REPORT_EXPORT QString exportingJpeg();

// The printer-setup dialog.
REPORT_EXPORT QString printerSetup();

// Printing and exporting. printer is the printer's name, empty for none.
REPORT_EXPORT QString printerCannotStart(const QString &printer);
REPORT_EXPORT QString pdfCannotBeWritten(const QString &path);
REPORT_EXPORT QString pdfCannotBeCompleted(const QString &path, const QString &reason);
REPORT_EXPORT QString pdfWithoutTrailer(const QString &path);
REPORT_EXPORT QString imageCannotBeWritten(const QString &path);
REPORT_EXPORT QString notPrepared(const QString &report);
REPORT_EXPORT QString layoutCannotBeRead(const QString &path, const QString &reason);
// An object's text that could not be worked out from the rows while preparing.
REPORT_EXPORT QString objectFailed(const QString &object, const QString &reason);

} // namespace report::texts
