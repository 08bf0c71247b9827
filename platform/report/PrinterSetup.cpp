#include "platform/report/PrinterSetup.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

QPrinter *g_defaultPrinter = nullptr;

void freeDefaultPrinter()
{
    delete g_defaultPrinter;
    g_defaultPrinter = nullptr;
}

} // namespace

QPrinter &defaultPrinter()
{
    if (!g_defaultPrinter) {
        g_defaultPrinter = new QPrinter(QPrinter::HighResolution);
        // Printers must go before the application object does.
        qAddPostRoutine(freeDefaultPrinter);
    }
    return *g_defaultPrinter;
}

bool execPrinterSetup(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Configurar impresora"));
    return ui::dialogs().execModal(dialog) == QDialog::Accepted;
}

bool execPrint(Report &report, QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted)
        return false;
    report.print(printer);
    return true;
}

bool execPageSetup(Report &report, QWidget *parent)
{
    const PageLayout &page = report.layout().page;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(page.paperSize, QPageSize::Millimeter, page.paperName,
                                                QPageSize::FuzzyMatch),
                                      page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, page.margins,
                                      QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Configurar página"));
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted)
        return false;
    const QPageLayout chosen = printer.pageLayout();
    PageLayout next = page;
    next.paperName = chosen.pageSize().name();
    next.paperSize = chosen.pageSize().size(QPageSize::Millimeter);
    next.landscape = chosen.orientation() == QPageLayout::Landscape;
    next.margins = chosen.margins(QPageLayout::Millimeter);
    report.setPageLayout(next);
    return true;
}

} // namespace report
