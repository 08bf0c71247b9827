#include "platform/report/PrinterSetup.h"
#include "platform/report/Texts.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace report {

namespace {

void releaseDefaultPrinter();

// The process's printer. It must go before the application object, whose destructor runs
// the post routines; but when this library is unloaded first (a plug-in brought it and took
// it away), a post routine left behind would call code that is gone: then the printer goes
// with the library, while Qt is still there, and takes its post routine with it.
class DefaultPrinter {
public:
    ~DefaultPrinter() { release(); }

    QPrinter &printer()
    {
        if (!m_printer) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            qAddPostRoutine(releaseDefaultPrinter);
        }
        return *m_printer;
    }

    void release()
    {
        if (!m_printer)
            return;
        qRemovePostRoutine(releaseDefaultPrinter);
        m_printer.reset();
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

DefaultPrinter g_defaultPrinter;

void releaseDefaultPrinter()
{
    g_defaultPrinter.release();
}

} // namespace

QPrinter &defaultPrinter()
{
    return g_defaultPrinter.printer();
}

bool execPrinterSetup(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setWindowTitle(texts::printerSetup());
    return ui::dialogs().execModal(dialog) == QDialog::Accepted;
}

bool execPrint(Report &report, QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(texts::print());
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
    dialog.setWindowTitle(texts::pageSetup());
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
