/*
 * Cells are gathered as UTF-8 bytes in one memory buffer, and each kind of cell starts with
 * beginCell, which writes the separator between neighbours. endRow closes the record and passes
 * the buffer to the file once it has reached kFlushAt. finish has to be the last call: it writes
 * what is still in the buffer, which the destructor does not do. The two free functions are the
 * reading side of the guard that text puts on.
 */
#include "exchange/CsvWriter.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <cstdio>

namespace exchange {

namespace {

constexpr size_t kFlushAt = 1 << 20;

bool startsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// The first character after any leading apostrophes begins a formula: such text is guarded,
// and so is text that already begins with an apostrophe before one, so that the import's
// taking one off gives back exactly what was written.
bool needsGuard(const QString &text)
{
    // "'=1" passes over one apostrophe and meets '=', so it is written as "''=1"; "'abc" meets a
    // letter and is written as it is.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i < text.size() && startsFormula(text[i]);
}

} // namespace

bool isFormulaGuarded(const QString &cell)
{
    // An apostrophe alone proves nothing: "'abc" was written unguarded and has to keep its own.
    return cell.startsWith(u'\'') && needsGuard(cell);
}

QString unguardedText(const QString &cell)
{
    return isFormulaGuarded(cell) ? cell.mid(1) : cell;
}

// The decimal mark follows from the separator and never equals it, so a decimal number needs no
// quotes.
CsvWriter::CsvWriter(const QString &path, char delimiter)
    : m_file(path), m_delimiter(delimiter), m_decimalMark(delimiter == ';' ? ',' : '.')
{
    // Checked before the file is opened, because opening truncates what is already there.
    if (delimiter != ';' && delimiter != ',')
        throw core::Error(QStringLiteral(u"El separador de un CSV es ';' o ',', no '%1'").arg(QChar::fromLatin1(delimiter)));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw core::Error(QStringLiteral(u"No se puede escribir el archivo \"%1\": %2").arg(path, m_file.errorString()));
    m_buffer.reserve(kFlushAt + 4096);
    m_buffer.append("\xEF\xBB\xBF");
}

CsvWriter::~CsvWriter() = default;

void CsvWriter::beginCell()
{
    if (!m_firstCell)
        m_buffer.push_back(m_delimiter);
    m_firstCell = false;
}

void CsvWriter::append(const QString &value)
{
    // An ASCII character is the same single byte in UTF-8, so such text is copied without a
    // temporary byte array.
    bool ascii = true;
    for (const QChar c : value)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        const QByteArray bytes = value.toUtf8();
        m_buffer.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        return;
    }
    for (const QChar c : value)
        m_buffer.push_back(static_cast<char>(c.unicode()));
}

void CsvWriter::text(const QString &value)
{
    beginCell();
    // The guard goes on before the search for characters that need quotes: with ';' as separator,
    // "=a;b" ends up as "'=a;b" inside quotes.
    const QString cell = needsGuard(value) ? u'\'' + value : value;
    bool quoted = false;
    for (const QChar c : cell)
        if (c == QLatin1Char(m_delimiter) || c == u'"' || c == u'\n' || c == u'\r') {
            quoted = true;
            break;
        }
    if (!quoted) {
        append(cell);
        return;
    }
    m_buffer.push_back('"');
    append(QString(cell).replace(u'"', QStringLiteral("\"\"")));
    m_buffer.push_back('"');
}

void CsvWriter::integer(qint64 value)
{
    beginCell();
    // By hand: std::to_chars brings a table that keeps this library from being unloaded with
    // the plug-in (a unique symbol of the C++ library).
    char digits[24];
    char *end = digits + sizeof digits, *p = end;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart in its own type.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // Digits are made from the last to the first; the test comes at the end so that 0 still gives
    // one digit.
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    m_buffer.append(p, end);
}

void CsvWriter::number(double value)
{
    beginCell();
    QString digits = core::plainDigits(value);
    if (m_decimalMark != '.')
        digits.replace(u'.', QLatin1Char(m_decimalMark));
    append(digits);
}

void CsvWriter::identification(double value)
{
    // The point is not exchanged for the decimal mark here, unlike in number.
    beginCell();
    append(core::plainDigits(value));
}

void CsvWriter::moment(const QDateTime &value)
{
    beginCell();
    const QDate d = value.date();
    const QTime t = value.time();
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    m_buffer.append(text, static_cast<size_t>(n));
}

void CsvWriter::empty()
{
    beginCell();
}

void CsvWriter::endRow()
{
    m_buffer.append("\r\n");
    m_firstCell = true;
    // Tested only at the end of a row, so a write made from here ends on a whole record.
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void CsvWriter::flush()
{
    // A short write counts as a failure too.
    if (m_file.write(m_buffer.data(), static_cast<qint64>(m_buffer.size())) != static_cast<qint64>(m_buffer.size()))
        throw core::Error(
            QStringLiteral(u"No se puede escribir el archivo \"%1\": %2").arg(m_file.fileName(), m_file.errorString()));
    m_buffer.clear();
}

void CsvWriter::finish()
{
    flush();
    // Checked here because close returns nothing that would tell of a failure.
    if (!m_file.flush())
        throw core::Error(
            QStringLiteral(u"No se puede escribir el archivo \"%1\": %2").arg(m_file.fileName(), m_file.errorString()));
    m_file.close();
}

} // namespace exchange
