#pragma once
// The preview of a prepared report: one page at a time, with printing, export to PDF and
// JPEG, zoom, text search, page setup and first/prior/next/last navigation. Every dialog it
// opens goes through ui::dialogs(), so tests answer them; every command runs through
// ui::guarded, so an error is shown instead of crossing Qt.
// The window holds the pages it shows (and a few shown last), not the report's every page: it
// counts the pages when it opens and prepares a page again when it is shown.
// Threading: the user-interface thread. Ownership: Qt parent; the report is not owned and must
// outlive the window, its datasets keep their rows while it is open; a page setup counts the
// pages anew.
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;

namespace report {

class Report;
class PreviewPages;

class REPORT_EXPORT PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Counts the report's pages from its rows as they are now.
    explicit PreviewWindow(Report &report, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    int pageCount() const;
    // The page (1-based, kept within the pages) as the window shows it.
    const PreparedPage &page(int number);
    int currentPage() const { return m_page + 1; } // 1-based
    void showPage(int number);                     // kept within the pages
    void firstPage() { showPage(1); }
    void priorPage() { showPage(currentPage() - 1); }
    void nextPage() { showPage(currentPage() + 1); }
    void lastPage() { showPage(pageCount()); }

    double zoom() const { return m_zoom; } // 1.0 = 100 %
    void setZoom(double zoom);             // kept between 25 % and 400 %

    // Finds the text (any letter case) in the objects after the last one found, going on
    // from the first page after the last; shows its page and marks it. False when absent.
    bool find(const QString &text);
    const PreparedObject *foundObject() const;

    // Commands of the tool bar; each opens its dialog through ui::dialogs().
    void print();
    void exportPdf();
    void exportJpeg();
    void askFind();
    void pageSetup();

    // What the page view shows now (for tests and tools).
    QImage pageViewImage() const;

private:
    QAction *addCommand(const char *name, const QString &text, const QKeySequence &shortcut,
                        std::function<void()> command);
    QString askSavePath(const char *name, const QString &title, const QString &filter, const QString &suffix);
    void refresh();

    Report &m_report;
    std::unique_ptr<PreviewPages> m_pages;
    std::shared_ptr<const PreparedPage> m_shown;     // the page in view
    std::shared_ptr<const PreparedPage> m_foundIn;   // the page of the text found last
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QScrollArea *m_area = nullptr;
    QLabel *m_view = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_findText;
    int m_foundPage = -1;
    int m_foundObject = -1;
};

} // namespace report
