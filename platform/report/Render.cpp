#include "platform/report/Render.h"
#include "platform/report/Texts.h"
#include "platform/report/PdfInfo.h"
#include "platform/core/Error.h"
#include "platform/db/DatabaseFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

QPageSize pageSizeOf(const PreparedPage &page)
{
    // Page sizes are portrait; the orientation turns them.
    const QSizeF portrait = page.size.width() > page.size.height() ? page.size.transposed() : page.size;
    return QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

QPageLayout::Orientation orientationOf(const PreparedPage &page)
{
    return page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void drawPicture(QPainter &p, const PreparedObject &o, const QRectF &rect)
{
    if (!o.transparent)
        p.fillRect(rect, Qt::white);
    if (o.image.isNull())
        return;
    QSizeF size = o.image.size();
    if (o.keepAspectRatio)
        size.scale(rect.size(), Qt::KeepAspectRatio);
    else
        size = rect.size();
    QRectF target(rect.topLeft(), size);
    if (o.center)
        target.moveCenter(rect.center());
    p.drawImage(target, o.image);
}

} // namespace

void renderPage(QPainter &p, const PreparedPage &page)
{
    const double k = p.device()->logicalDpiX() / 25.4; // device pixels per mm
    const auto px = [k](const QRectF &r) { return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QFont *lastFont = nullptr;
    QColor lastColor;
    for (const PreparedObject &o : page.objects) {
        const QRectF rect = px(o.rect);
        if (o.kind == ObjectKind::Picture) {
            drawPicture(p, o, rect);
        } else if (!o.lines.empty()) {
            // Fonts and colours change seldom between objects: set only on change.
            if (!lastFont || !(*lastFont == o.font)) {
                p.setFont(o.font);
                lastFont = &o.font;
            }
            if (o.color != lastColor || p.pen().style() != Qt::SolidLine) {
                p.setPen(o.color);
                lastColor = o.color;
            }
            for (const TextLine &line : o.lines)
                p.drawText(QPointF(line.baseline.x() * k, line.baseline.y() * k), line.text);
        }
        if (o.frame) {
            p.setPen(QPen(Qt::black, o.frameWidth * k));
            lastColor = QColor();
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
        }
    }
    for (const PreparedBand &b : page.bands) {
        if (!b.frame)
            continue;
        p.setPen(QPen(Qt::black, b.frameWidth * k));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px(b.rect));
    }
    p.restore();
}

void writePdf(const PreparedReport &prepared, const QString &path, const Progress &progress, const PdfOptions &options)
{
    db::refuseDatabaseFileInUse(path);
    const int total = static_cast<int>(prepared.pages.size());
    {
        QPdfWriter writer(path);
        writer.setResolution(options.resolution);
        writer.setTitle(prepared.document.title);
        writer.setCreator(prepared.document.creator);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        if (total > 0) {
            writer.setPageSize(pageSizeOf(prepared.pages.front()));
            writer.setPageOrientation(orientationOf(prepared.pages.front()));
        }
        QPainter painter;
        if (!painter.begin(&writer))
            throw core::Error(texts::pdfCannotBeWritten(path));
        for (int i = 0; i < total; ++i) {
            const PreparedPage &page = prepared.pages[static_cast<size_t>(i)];
            if (i > 0) {
                writer.setPageSize(pageSizeOf(page));
                writer.setPageOrientation(orientationOf(page));
                writer.newPage();
            }
            renderPage(painter, page);
            if (progress)
                progress(i + 1, total);
        }
        if (!painter.end())
            throw core::Error(texts::pdfCannotBeWritten(path));
    }
    detail::addDocumentInfo(path, prepared.document, prepared.preparedAt);
}

QImage pageImage(const PreparedPage &page, double dpi)
{
    const QSize size(qRound(page.size.width() / 25.4 * dpi), qRound(page.size.height() / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    renderPage(painter, page);
    return image;
}

QStringList writeJpeg(const PreparedReport &prepared, const QString &path, const Progress &progress,
                      const JpegOptions &options)
{
    const QFileInfo info(path);
    const QString stem = info.dir().filePath(info.completeBaseName());
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    QStringList files;
    const int total = static_cast<int>(prepared.pages.size());
    for (int i = 0; i < total; ++i) {
        files << QStringLiteral("%1.%2.%3").arg(stem).arg(i + 1).arg(suffix);
        db::refuseDatabaseFileInUse(files.back());
    }
    for (int i = 0; i < total; ++i) {
        const QString &file = files[i];
        if (!pageImage(prepared.pages[static_cast<size_t>(i)], options.resolution).save(file, "JPEG", options.quality))
            throw core::Error(texts::imageCannotBeWritten(file));
        if (progress)
            progress(i + 1, total);
    }
    return files;
}

void printPages(const PreparedReport &prepared, QPrinter &printer, const Progress &progress)
{
    const int total = static_cast<int>(prepared.pages.size());
    if (total == 0)
        return;
    // A printer may write a file (print to a file, a PDF printer).
    if (!printer.outputFileName().isEmpty())
        db::refuseDatabaseFileInUse(printer.outputFileName());
    printer.setFullPage(true);
    printer.setDocName(prepared.document.title);
    printer.setPageSize(pageSizeOf(prepared.pages.front()));
    printer.setPageOrientation(orientationOf(prepared.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer))
        throw core::Error(texts::printerCannotStart(printer.printerName()));
    for (int i = 0; i < total; ++i) {
        const PreparedPage &page = prepared.pages[static_cast<size_t>(i)];
        if (i > 0) {
            printer.setPageSize(pageSizeOf(page));
            printer.setPageOrientation(orientationOf(page));
            printer.newPage();
        }
        renderPage(painter, page);
        if (progress)
            progress(i + 1, total);
    }
    painter.end();
}

} // namespace report
