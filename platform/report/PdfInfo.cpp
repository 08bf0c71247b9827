/*
 * Builds the bytes that give a finished PDF new document information without rewriting it. It
 * reads the object count, the root and the cross-reference offset from the last trailer, then
 * writes one information object, a cross-reference section for it and a trailer that leads back to
 * the old table. Offsets count from the start of the whole file, so the result must be appended
 * directly after the given end.
 */
#include "platform/report/PdfInfo.h"
#include "platform/report/Texts.h"
#include "platform/core/Error.h"

#include <QRegularExpression>

namespace report::detail {

namespace {

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray pdfText(const QString &text)
{
    QByteArray out("<FEFF");
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// The sign is written apart from the digits, since -30 / 60 gives 0 and would lose it: -210
// minutes becomes -03'30'.
QByteArray pdfDate(const QDateTime &when)
{
    const int offset = when.offsetFromUtc() / 60;
    QByteArray out = "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    out += offset >= 0 ? '+' : '-';
    out += QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\''
           + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + "')";
    return out;
}

} // namespace

QByteArray documentInfoUpdate(const QByteArray &end, qint64 fileSize, const QString &path, const DocumentInfo &info,
                              const QDateTime &created)
{
    const qsizetype trailerAt = end.lastIndexOf("trailer");
    const QString tail = QString::fromLatin1(end.mid(trailerAt));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression start(QStringLiteral("startxref\\s+(\\d+)"));
    const auto sizeMatch = size.match(tail);
    const auto rootMatch = root.match(tail);
    const auto startMatch = start.match(tail);
    // A search that finds no trailer gives -1, and the tail is then meaningless, so this check
    // must come before any captured value is used.
    if (trailerAt < 0 || !sizeMatch.hasMatch() || !rootMatch.hasMatch() || !startMatch.hasMatch())
        throw core::Error(texts::pdfWithoutTrailer(path));

    // Object numbers start at 0, so /Size is the first free one: with /Size 42 the new object is
    // 42 and the new /Size 43.
    const qint64 object = sizeMatch.captured(1).toLongLong();
    QByteArray update = end.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qint64 objectAt = fileSize + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n";
    const auto entry = [&update](const char *key, const QString &value) {
        if (!value.isEmpty())
            update += QByteArray("/") + key + ' ' + pdfText(value) + '\n';
    };
    entry("Title", info.title);
    entry("Author", info.author);
    entry("Subject", info.subject);
    entry("Creator", info.creator);
    update += "/Producer " + pdfText(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())) + '\n';
    if (created.isValid())
        update += "/CreationDate " + pdfDate(created) + '\n';
    update += ">>\nendobj\n";
    const qint64 xrefAt = fileSize + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n";
    // A cross-reference entry must be exactly 20 bytes, hence the padded offset and the space
    // before the line end.
    update += QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + rootMatch.captured(1).toLatin1()
              + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + startMatch.captured(1).toLatin1()
              + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

} // namespace report::detail
