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
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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

// Where a file is put, and the permissions it gets there: those of the file it replaces, or
// a new file's (read and write for all, less the process's umask).
QString finalPathOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path; // the link stays, its file is replaced
}

QFileDevice::Permissions permissionsFor(const QString &path)
{
    if (QFileInfo::exists(path))
        return QFile::permissions(path);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    using P = QFileDevice;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, P::ReadOwner | P::ReadUser}, {S_IWUSR, P::WriteOwner | P::WriteUser},
        {S_IRGRP, P::ReadGroup},               {S_IWGRP, P::WriteGroup},
        {S_IROTH, P::ReadOther},               {S_IWOTH, P::WriteOther}};
    QFileDevice::Permissions permissions;
    for (const auto &[bit, granted] : bits)
        if (!(mask & bit))
            permissions |= granted;
    return permissions;
}

struct PdfOutput::State {
    explicit State(const QString &target)
        : path(target), final(finalPathOf(target)), file(final + QStringLiteral(".XXXXXX"))
    {
    }
    QString path;  // as the caller named it
    QString final; // where the file goes
    DocumentInfo document;
    QDateTime created;
    // Beside the file, renamed onto it once complete; removed with this when not. Not a
    // QSaveFile: its commit waits for the disk (fsync), a good part of writing a long report.
    QTemporaryFile file; // opened for reading too: the trailer is read back from it
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    bool started = false;
};

PdfOutput::PdfOutput(const QString &path, const DocumentInfo &document, const QDateTime &created,
                     const PdfOptions &options)
{
    db::refuseDatabaseFileInUse(path);
    m = std::make_unique<State>(path);
    m->document = document;
    m->created = created;
    if (!m->file.open())
        throw core::Error(texts::pdfCannotBeWritten(path));
    m->writer = std::make_unique<QPdfWriter>(&m->file);
    m->writer->setResolution(options.resolution);
    m->writer->setTitle(document.title);
    m->writer->setCreator(document.creator);
    m->writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

PdfOutput::~PdfOutput()
{
    if (m && m->painter.isActive())
        m->painter.end();
    // A temporary file not renamed is removed with it.
}

bool PdfOutput::take(PreparedPage &&page)
{
    QPdfWriter &writer = *m->writer;
    writer.setPageSize(pageSizeOf(page));
    writer.setPageOrientation(orientationOf(page));
    if (!m->started) {
        if (!m->painter.begin(&writer))
            throw core::Error(texts::pdfCannotBeWritten(m->path));
        m->started = true;
    } else if (!writer.newPage()) {
        throw core::Error(texts::pdfCannotBeWritten(m->path));
    }
    renderPage(m->painter, page);
    return true;
}

void PdfOutput::finish()
{
    if (!m->started && !m->painter.begin(m->writer.get()))
        throw core::Error(texts::pdfCannotBeWritten(m->path));
    m->started = true;
    if (!m->painter.end())
        throw core::Error(texts::pdfCannotBeWritten(m->path));
    QFile &file = m->file;
    const qint64 size = file.size();
    if (!file.flush() || !file.seek(std::max<qint64>(0, size - detail::kPdfTailBytes)))
        throw core::Error(texts::pdfCannotBeCompleted(m->path, file.errorString()));
    const QByteArray update = detail::documentInfoUpdate(file.readAll(), size, m->path, m->document, m->created);
    if (!file.seek(size) || file.write(update) != update.size() || !file.flush())
        throw core::Error(texts::pdfCannotBeCompleted(m->path, m->file.errorString()));
    m->file.setPermissions(permissionsFor(m->final));
    // Over the earlier file in one step: a reader sees the old file or the new one.
    // rename(2), not QFile's, which refuses to replace a file.
    if (::rename(QFile::encodeName(m->file.fileName()).constData(), QFile::encodeName(m->final).constData()) != 0)
        throw core::Error(texts::pdfCannotBeCompleted(m->path, QString::fromLocal8Bit(std::strerror(errno))));
    m->file.setAutoRemove(false); // it is the file now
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

JpegOutput::JpegOutput(const QString &path, const JpegOptions &options) : m_options(options)
{
    const QFileInfo info(path);
    m_stem = info.dir().filePath(info.completeBaseName());
    m_suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
}

JpegOutput::~JpegOutput()
{
    if (!m_finished)
        for (const QString &file : std::as_const(m_files))
            QFile::remove(file);
}

bool JpegOutput::take(PreparedPage &&page)
{
    const QString file = QStringLiteral("%1.%2.%3").arg(m_stem).arg(m_files.size() + 1).arg(m_suffix);
    db::refuseDatabaseFileInUse(file);
    // Listed first: a file begun and not completed is removed with the rest.
    m_files << file;
    if (!pageImage(page, m_options.resolution).save(file, "JPEG", m_options.quality))
        throw core::Error(texts::imageCannotBeWritten(file));
    return true;
}

QStringList JpegOutput::finish()
{
    m_finished = true;
    return m_files;
}

struct PrinterOutput::State {
    QPrinter &printer;
    QString title;
    QPainter painter;
    bool finished = false;
};

PrinterOutput::PrinterOutput(QPrinter &printer, const QString &title) : m(new State{printer, title, {}, false})
{
    // A printer may write a file (print to a file, a PDF printer).
    if (!printer.outputFileName().isEmpty())
        db::refuseDatabaseFileInUse(printer.outputFileName());
}

PrinterOutput::~PrinterOutput()
{
    if (!m->painter.isActive() || m->finished)
        return;
    m->printer.abort();
    m->painter.end();
    // A print to a file that was begun is only part of the report: it goes.
    if (!m->printer.outputFileName().isEmpty())
        QFile::remove(m->printer.outputFileName());
}

bool PrinterOutput::take(PreparedPage &&page)
{
    QPrinter &printer = m->printer;
    if (!m->painter.isActive()) {
        printer.setFullPage(true);
        printer.setDocName(m->title);
        printer.setPageSize(pageSizeOf(page));
        printer.setPageOrientation(orientationOf(page));
        if (!m->painter.begin(&printer))
            throw core::Error(texts::printerCannotStart(printer.printerName()));
    } else {
        printer.setPageSize(pageSizeOf(page));
        printer.setPageOrientation(orientationOf(page));
        printer.newPage();
    }
    renderPage(m->painter, page);
    return true;
}

void PrinterOutput::finish()
{
    m->finished = true;
    if (m->painter.isActive())
        m->painter.end();
}

} // namespace report
