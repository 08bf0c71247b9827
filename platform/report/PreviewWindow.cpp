/*
 * Shows one page of a report as an image and runs the tool bar's commands on it. Navigation, zoom
 * and a successful search change the page, zoom or found position, then call refresh, which draws
 * the view from that state. Page and found positions are held 0-based, while the public methods
 * and PreviewPages count from 1. Searching walks freshly prepared pages and keeps a copy of the
 * one with the hit, so the mark outlasts moving to other pages.
 */
#include "platform/report/PreviewWindow.h"
#include "platform/report/Texts.h"
#include "platform/ui/Texts.h"
#include "platform/report/PreviewPages.h"
#include "platform/report/PrinterSetup.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// In percent and ascending, which both zoom commands rely on; the ends match kMinZoom and
// kMaxZoom.
const int kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};

// Progress of a long export in a window that appears only when the work takes a while.
class ExportProgress {
public:
    ExportProgress(QWidget *parent, const QString &label) : m_dialog(label, QString(), 0, 0, parent)
    {
        m_dialog.setObjectName(QStringLiteral("ExportProgress"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setCancelButton(nullptr);
    }
    // The callback holds this object's address, so the object must live until the export has
    // returned.
    Progress callback()
    {
        return [this](int done, int total) {
            m_dialog.setMaximum(total);
            m_dialog.setValue(done);
        };
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

PreviewWindow::PreviewWindow(Report &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(texts::previewTitle());
    resize(900, 700);
    // Made before the widgets because refresh, at the end of the constructor, needs the page
    // count.
    m_pages = std::make_unique<PreviewPages>(m_report);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    layout->addWidget(m_toolBar);

    addCommand("actPrint", texts::print(), QKeySequence::Print, [this] { print(); });
    addCommand("actExportPdf", texts::exportPdf(), QKeySequence::Save, [this] { exportPdf(); });
    addCommand("actExportJpeg", texts::exportJpeg(), {}, [this] { exportJpeg(); });
    m_toolBar->addSeparator();
    addCommand("actZoomOut", texts::zoomOut(), QKeySequence::ZoomOut, [this] {
        double next = kZoomSteps[0] / 100.0;
        // The last step below the present zoom wins, so 100 % goes to 75 %. The small tolerance
        // keeps a rounding difference from counting as a step, and at 25 % nothing is lower, so
        // the zoom stays.
        for (const int step : kZoomSteps)
            if (step / 100.0 < m_zoom - 1e-9)
                next = step / 100.0;
        setZoom(next);
    });
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cmbZoom"));
    for (const int step : kZoomSteps)
        m_zoomBox->addItem(texts::zoomStep(step), step / 100.0);
    m_toolBar->addWidget(m_zoomBox);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so refresh
    // can set the box without starting another zoom.
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int index) { ui::guarded([&] { setZoom(m_zoomBox->itemData(index).toDouble()); }); });
    addCommand("actZoomIn", texts::zoomIn(), QKeySequence::ZoomIn, [this] {
        double next = kZoomSteps[std::size(kZoomSteps) - 1] / 100.0;
        // Walks down from the largest step, so the last one still above the present zoom is the
        // nearest: 100 % goes to 150 %.
        for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
            if (*it / 100.0 > m_zoom + 1e-9)
                next = *it / 100.0;
        setZoom(next);
    });
    addCommand("actFind", texts::find(), QKeySequence::Find, [this] { askFind(); });
    addCommand("actPageSetup", texts::pageSetup(), {}, [this] { pageSetup(); });
    m_toolBar->addSeparator();
    addCommand("actFirstPage", texts::firstPage(), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { firstPage(); });
    addCommand("actPriorPage", texts::priorPage(), QKeySequence::MoveToPreviousPage, [this] { priorPage(); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_toolBar->addWidget(m_pageLabel);
    addCommand("actNextPage", texts::nextPage(), QKeySequence::MoveToNextPage, [this] { nextPage(); });
    addCommand("actLastPage", texts::lastPage(), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { lastPage(); });
    m_toolBar->addSeparator();
    addCommand("actClose", texts::close(), QKeySequence::Close, [this] { reject(); });

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("PageArea"));
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    // Made without a parent; setWidget hands it to the scroll area, which then owns it.
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("PageView"));
    m_area->setWidget(m_view);
    layout->addWidget(m_area, 1);
    refresh();
}

// Defined here, where PreviewPages is a complete type, as the unique_ptr member needs to delete
// it.
PreviewWindow::~PreviewWindow() = default;

QAction *PreviewWindow::addCommand(const char *name, const QString &text, const QKeySequence &shortcut,
                                   std::function<void()> command)
{
    QAction *action = m_toolBar->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [command = std::move(command)] { ui::guarded(command); });
    return action;
}

int PreviewWindow::pageCount() const
{
    return m_pages->count();
}

const PreparedPage &PreviewWindow::page(int number)
{
    // The window shares ownership of the page, so the reference returned holds until the next call
    // or a page setup replaces m_shown, even if PreviewPages has dropped the page by then. The
    // upper bound is at least 1 because std::clamp needs ordered bounds; a report without pages
    // has no page 1 to give, so refresh returns before calling this.
    m_shown = m_pages->page(std::clamp(number, 1, std::max(1, pageCount())));
    return *m_shown;
}

void PreviewWindow::showPage(int number)
{
    m_page = std::clamp(number, 1, std::max(1, pageCount())) - 1;
    refresh();
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    refresh();
}

// Points into the copy kept by the last successful search, so it stays valid while other pages are
// shown, until another hit or a page setup replaces that copy.
const PreparedObject *PreviewWindow::foundObject() const
{
    if (m_foundPage < 0 || !m_foundIn)
        return nullptr;
    return &m_foundIn->objects.at(static_cast<size_t>(m_foundObject));
}

bool PreviewWindow::find(const QString &text)
{
    if (text.isEmpty())
        return false;
    // The same text in another letter case continues the search; a different text forgets the last
    // hit and starts at the page in view.
    if (text.compare(m_findText, Qt::CaseInsensitive) != 0) {
        m_findText = text;
        m_foundPage = -1;
        m_foundObject = -1;
    }
    const int pageTotal = pageCount();
    if (pageTotal == 0)
        return false;
    // From the object after the last found, through every page once, back to it: one walk
    // from the page to the last, then one from the first.
    const int startPage = m_foundPage >= 0 ? m_foundPage : m_page;
    const int startObject = m_foundPage >= 0 ? m_foundObject + 1 : 0;
    // Counts the pages passed without a hit. While it is 0 the search is on its first page and
    // skips the objects before startObject.
    int step = 0;
    const auto search = [&](const PreparedPage &page) {
        const int p = page.number - 1;
        const auto &objects = page.objects;
        for (int o = step == 0 ? startObject : 0; o < static_cast<int>(objects.size()); ++o) {
            if (objects[static_cast<size_t>(o)].text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = p;
                m_foundObject = o;
                // The page is made in passing and handed over by reference, so a copy is needed to
                // keep it after the walk.
                m_foundIn = std::make_shared<const PreparedPage>(page);
                return false;
            }
        }
        // Allows one visit more than there are pages, so the starting page is read again from its
        // first object. With 3 pages and a start on page 2 the order is 2, 3, 1, 2, and the fourth
        // visit makes step 4 and stops. A sole match is thus found again.
        return ++step <= pageTotal;
    };
    const int before = m_foundPage;
    const int beforeObject = m_foundObject;
    // Cleared so that a value of 0 or more after the walks means a hit; the old position is put
    // back when there is none, and still matches the untouched m_foundIn.
    m_foundPage = -1;
    m_pages->visitFrom(startPage + 1, search);
    if (m_foundPage < 0 && step <= pageTotal)
        m_pages->visitFrom(1, search);
    if (m_foundPage < 0) {
        m_foundPage = before;
        m_foundObject = beforeObject;
        return false;
    }
    // The found position is already set, so the refresh inside showPage draws the mark too.
    showPage(m_foundPage + 1);
    return true;
}

void PreviewWindow::askFind()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FindDialog"));
    dialog.setWindowTitle(texts::find());
    dialog.setLabelText(texts::findLabel());
    dialog.setOkButtonText(ui::texts::buttonText(QMessageBox::Ok));
    dialog.setCancelButtonText(ui::texts::buttonText(QMessageBox::Cancel));
    dialog.setTextValue(m_findText);
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted)
        return;
    if (!find(dialog.textValue()))
        ui::dialogs().information(texts::textNotFound(dialog.textValue()));
}

void PreviewWindow::print()
{
    execPrint(m_report, defaultPrinter(), this);
}

// Returns an empty string when the dialog is cancelled, which the export commands take as a reason
// to do nothing.
QString PreviewWindow::askSavePath(const char *name, const QString &title, const QString &filter,
                                   const QString &suffix)
{
    QFileDialog dialog(this, title, QString(), filter);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the name typed has no suffix: with pdf, "list" becomes "list.pdf".
    dialog.setDefaultSuffix(suffix);
    // Qt's own dialog: its words are English unless Qt's translation is loaded.
    dialog.setLabelText(QFileDialog::LookIn, texts::fileLookIn());
    dialog.setLabelText(QFileDialog::FileName, texts::fileName());
    dialog.setLabelText(QFileDialog::FileType, texts::fileType());
    dialog.setLabelText(QFileDialog::Accept, ui::texts::buttonText(QMessageBox::Save));
    dialog.setLabelText(QFileDialog::Reject, ui::texts::buttonText(QMessageBox::Cancel));
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void PreviewWindow::exportPdf()
{
    const QString path = askSavePath("ExportPdfDialog", texts::exportPdf(), texts::pdfFiles(), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // Created after the path is chosen, and closed by its destructor when the export ends, also
    // when an error is thrown.
    ExportProgress progress(this, texts::exportingPdf());
    m_report.exportToPdf(path, progress.callback());
}

void PreviewWindow::exportJpeg()
{
    const QString path = askSavePath("ExportJpegDialog", texts::exportJpeg(), texts::jpegFiles(), QStringLiteral("jpg"));
    if (path.isEmpty())
        return;
    ExportProgress progress(this, texts::exportingJpeg());
    m_report.exportToJpeg(path, progress.callback());
}

void PreviewWindow::pageSetup()
{
    if (!execPageSetup(m_report, this))
        return;
    // A new setup can move objects to other pages, so the kept pages, the recorded starts and the
    // found position all become stale and are dropped together. The search text stays, and the
    // next search for it starts at the page in view.
    m_shown.reset();
    m_foundIn.reset();
    m_pages = std::make_unique<PreviewPages>(m_report);
    m_foundPage = -1;
    m_foundObject = -1;
    // Goes through the clamping in showPage, since the new count may be lower than the page that
    // was open.
    showPage(currentPage());
}

QImage PreviewWindow::pageViewImage() const
{
    // Gives a null image when the report has no pages, because refresh has then cleared the view.
    return m_view->pixmap().toImage();
}

void PreviewWindow::refresh()
{
    const int total = pageCount();
    // Limits the page again, as the count can change with a page setup; the inner max keeps the
    // upper bound at 0 when there are no pages.
    m_page = std::clamp(m_page, 0, std::max(0, total - 1));
    m_pageLabel->setText(texts::pageOf(total ? m_page + 1 : 0, total));
    // Compared with a tolerance because the zoom is a floating-point number.
    for (int i = 0; i < m_zoomBox->count(); ++i)
        if (qFuzzyCompare(m_zoomBox->itemData(i).toDouble(), m_zoom))
            m_zoomBox->setCurrentIndex(i);
    if (total == 0) {
        m_view->clear();
        return;
    }
    const PreparedPage &shown = page(m_page + 1);
    const double dpi = logicalDpiX() * m_zoom;
    QImage image = pageImage(shown, dpi);
    // Both are 0-based page positions, so the mark appears when the page with the hit is in view.
    // The object's index fits this newly prepared page as long as the datasets still hold the same
    // rows.
    if (m_foundPage == m_page && m_foundObject >= 0) {
        const QRectF mm = shown.objects.at(static_cast<size_t>(m_foundObject)).rect;
        // Pixels per millimetre: at 96 dpi and 150 % zoom the image has 144 dpi, so k is about
        // 5.67 and an object 10 mm wide is marked over about 57 pixels. The colour is translucent,
        // so the text beneath stays readable.
        const double k = dpi / 25.4;
        QPainter painter(&image);
        painter.fillRect(QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k),
                         QColor(255, 210, 0, 90));
    }
    m_view->setPixmap(QPixmap::fromImage(image));
    // The scroll area leaves its widget's size alone by default, so the label must take the new
    // image's size for the scroll bars to follow the zoom.
    m_view->resize(image.size());
}

} // namespace report
