#pragma once
// The host's job mode: the screen's report of the company's rows written to a PDF file, with
// no window shown. The file appears only once it is complete: it is written beside its final
// name and moved there at the end, so a failure leaves an earlier file as it was.
// Threading: the user-interface thread. Ownership: the form is the plug-in's.
#include <QString>

class QWidget;

namespace host {

// Raises core::Error when the form has no report, the file cannot be written or is one of
// the open database's (which is then left alone). Progress goes to the standard error
// stream, a line at each tenth of each step.
void writeReportPdf(QWidget &form, const QString &file);

} // namespace host
