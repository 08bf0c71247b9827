#pragma once
// The printer the reports print on and the dialogs that set it up.
// Threading: the user-interface thread. Ownership: defaultPrinter() is the process's, freed
// before the application object, or with this library when that is unloaded first; the
// dialogs run through ui::dialogs() and keep nothing.
#include "platform/report/Export.h"

class QPrinter;
class QWidget;

namespace report {

class Report;

// "Por defecto": the system's default printer, shared by every report of the process.
REPORT_EXPORT QPrinter &defaultPrinter();

// The standard printer-setup dialog on the printer; true when the user accepted it.
REPORT_EXPORT bool execPrinterSetup(QPrinter &printer, QWidget *parent = nullptr);
// The print dialog, then the report printed on the printer chosen; false when cancelled.
REPORT_EXPORT bool execPrint(Report &report, QPrinter &printer, QWidget *parent = nullptr);
// The page-setup dialog over the report's paper, orientation and margins; on acceptance the
// report takes them (its prepared pages are discarded). True when accepted.
REPORT_EXPORT bool execPageSetup(Report &report, QWidget *parent = nullptr);

} // namespace report
