#include "exchange/CsvReader.h"
#include "exchange/Texts.h"
#include "exchange/FileError.h"

#include <QFile>
#include <csv.h>
#include <algorithm>
#include <cstring>
#include <optional>

namespace exchange {

namespace {

const QString kStep = QStringLiteral("read");

const QString kNotUtf8 = QStringLiteral(u"el texto no está en UTF-8: guarde el archivo como «CSV UTF-8»");
const QString kNotText = QStringLiteral(u"el archivo no es de texto (tiene un carácter nulo)");
const QString kUnclosedQuote = QStringLiteral(u"la comilla que abre el campo no se cierra");

QString misplacedQuote(int character)
{
    return QStringLiteral(u"comilla fuera de lugar en el carácter %1: un campo entre comillas termina en su comilla "
                          u"de cierre, seguida del separador o del fin de línea, y una comilla dentro de él va doble")
        .arg(character);
}

// Faults of the file as a whole, seen in its first bytes.
void checkKindOfFile(const QByteArray &text)
{
    if (text.isEmpty())
        throw FileError(0, 0, QStringLiteral(u"El archivo está vacío."));
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        throw FileError(0, 0, QStringLiteral(u"El archivo está en UTF-16: guárdelo como «CSV UTF-8»."));
    if (text.startsWith("PK\x03\x04"))
        throw FileError(0, 0, QStringLiteral(u"El archivo es un libro de Excel u otro archivo comprimido, no un CSV: "
                                             u"guárdelo como «CSV UTF-8»."));
}

// The separator of the first line: the one of ';' and ',' it uses more, outside quotes.
char delimiterOf(const char *begin, const char *end)
{
    int semicolons = 0, commas = 0;
    bool quoted = false;
    for (const char *p = begin; p != end && (quoted || (*p != '\n' && *p != '\r')); ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == ';')
            ++semicolons;
        else if (!quoted && *p == ',')
            ++commas;
    }
    return commas > semicolons ? ',' : ';';
}

// Characters of a line's first bytes, counting a UTF-8 sequence as one.
int charactersIn(const char *begin, const char *end)
{
    int count = 0;
    for (const char *p = begin; p != end; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Whether the bytes are UTF-8 text (a zero byte is no text): the sequences of RFC 3629, no
// surrogates, nothing above U+10FFFF.
enum class Bytes { Text, NotUtf8, Nul };
Bytes checkText(const unsigned char *p, size_t size)
{
    const unsigned char *end = p + size;
    while (p != end) {
        const unsigned char c = *p;
        if (c == 0)
            return Bytes::Nul;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned lowest = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            lowest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            lowest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            lowest = 0x10000;
        } else {
            return Bytes::NotUtf8;
        }
        if (end - p < length)
            return Bytes::NotUtf8;
        unsigned code = c & (0xFF >> (length + 1));
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return Bytes::NotUtf8;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return Bytes::NotUtf8;
        p += length;
    }
    return Bytes::Text;
}

// ASCII without a zero byte: text in UTF-8, whatever its fields.
bool isPlainAscii(const char *p, size_t size)
{
    unsigned char high = 0;
    bool nul = false;
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        high |= c;
        nul |= c == 0;
    }
    return high < 0x80 && !nul;
}

// What the parser's callbacks see: the records so far and where the text being fed is.
struct ParseState {
    CsvTable table;
    int line = 1;       // the line being fed
    int recordLine = 1; // where the record being read began
    int fieldLine = 1;  // where the field being read began
    bool inRecord = false;
    std::optional<FileFault> fault;
};

void onField(void *data, size_t size, void *state)
{
    auto &s = *static_cast<ParseState *>(state);
    if (s.fault)
        return;
    const auto *bytes = static_cast<const unsigned char *>(data);
    if (size > 0) {
        const Bytes check = checkText(bytes, size);
        if (check != Bytes::Text) {
            s.fault = FileFault{s.fieldLine, s.table.fieldsOfRecordBeingRead() + 1, check == Bytes::Nul ? kNotText : kNotUtf8};
            return;
        }
    }
    s.table.addField(static_cast<const char *>(data), size);
    s.fieldLine = s.line;
}

void onRecord(int, void *state)
{
    auto &s = *static_cast<ParseState *>(state);
    s.inRecord = false;
    if (!s.fault)
        s.table.endRecord(s.recordLine);
}

// Blanks belong to the field (RFC 4180); libcsv would trim them.
int noBlanks(unsigned char) { return 0; }

class Parser {
public:
    explicit Parser(char delimiter)
    {
        if (csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI) != CSV_SUCCESS)
            throw core::Error(QString::fromUtf16(exchange::texts::kLectorNoInicia));
        csv_set_delim(&m_parser, static_cast<unsigned char>(delimiter));
        csv_set_space_func(&m_parser, noBlanks);
    }
    ~Parser() { csv_free(&m_parser); }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    // Feeds one line, its end included; false at a fault of the parser.
    bool feed(const char *begin, const char *end, ParseState &state)
    {
        const size_t size = static_cast<size_t>(end - begin);
        const size_t used = csv_parse(&m_parser, begin, size, onField, onRecord, &state);
        if (used == size)
            return true;
        if (csv_error(&m_parser) != CSV_EPARSE)
            throw core::Error(QString::fromUtf16(exchange::texts::kLectorFallo).arg(QString::fromUtf8(csv_strerror(csv_error(&m_parser)))));
        state.fault = FileFault{state.line, state.table.fieldsOfRecordBeingRead() + 1,
                                misplacedQuote(charactersIn(begin, begin + used) + 1)};
        return false;
    }

    // The last record, when the text does not end in a line end; false when a quote is left open.
    bool finish(ParseState &state)
    {
        if (csv_fini(&m_parser, onField, onRecord, &state) == CSV_SUCCESS)
            return true;
        state.fault = FileFault{state.fieldLine, state.table.fieldsOfRecordBeingRead() + 1, kUnclosedQuote};
        return false;
    }

private:
    csv_parser m_parser{};
};

// The end of the line that begins at p: after its LF, CRLF or lone CR.
const char *lineEnd(const char *p, const char *end)
{
    const auto *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char *before = lf ? lf : end;
    if (const auto *cr = static_cast<const char *>(std::memchr(p, '\r', static_cast<size_t>(before - p))))
        return cr + 1 == lf ? lf + 1 : cr + 1;
    return lf ? lf + 1 : end;
}

bool hasText(const char *begin, const char *end)
{
    for (const char *p = begin; p != end; ++p)
        if (*p != '\n' && *p != '\r')
            return true;
    return false;
}

// A line without a quote that begins a record, split as the parser splits it in strict mode
// with blanks kept: its fields between the separators, and the record at its end (a line with
// no text makes none). Most lines of a file are such, and the parser would copy them one
// character at a time. False, and nothing read, when the line holds a quote.
bool readPlainLine(const char *begin, const char *end, ParseState &state)
{
    const char *textEnd = end; // before the line end
    if (textEnd != begin && textEnd[-1] == '\n')
        --textEnd;
    if (textEnd != begin && textEnd[-1] == '\r')
        --textEnd;
    const size_t size = static_cast<size_t>(textEnd - begin);
    if (std::memchr(begin, '"', size))
        return false;
    if (size == 0)
        return true;
    if (isPlainAscii(begin, size)) {
        state.table.addFieldsBetween(begin, textEnd);
    } else { // each field checked by itself, to say which one is not text
        const char delimiter = state.table.delimiter;
        for (const char *field = begin;;) {
            const auto *found =
                static_cast<const char *>(std::memchr(field, delimiter, static_cast<size_t>(textEnd - field)));
            const char *fieldEnd = found ? found : textEnd;
            onField(const_cast<char *>(field), static_cast<size_t>(fieldEnd - field), &state);
            if (!found)
                break;
            field = found + 1;
        }
    }
    onRecord(0, &state);
    return true;
}

int lineCount(const char *begin, const char *end)
{
    int lines = 0;
    for (const char *p = begin; p != end; p = lineEnd(p, end))
        ++lines;
    return lines;
}

bool isBlank(const CsvTable &table, const CsvRecord &record)
{
    for (int f = 0; f < record.count; ++f)
        for (const char c : table.bytes(record, f))
            if (c != ' ' && c != '\t')
                return false;
    return true;
}

} // namespace

QByteArrayView CsvTable::bytes(const CsvRecord &record, int field) const
{
    const size_t at = size_t(record.first) + size_t(field);
    const qsizetype begin = at == 0 ? 0 : m_ends[at - 1];
    return QByteArrayView(m_bytes.constData() + begin, m_ends[at] - begin);
}

QString CsvTable::text(const CsvRecord &record, int field) const
{
    return QString::fromUtf8(bytes(record, field));
}

std::vector<QString> CsvTable::texts(const CsvRecord &record) const
{
    std::vector<QString> all;
    for (int f = 0; f < record.count; ++f)
        all.push_back(text(record, f));
    return all;
}

void CsvTable::reserve(qsizetype bytes)
{
    m_bytes.resize(std::max(bytes, m_used));
}

void CsvTable::addField(const char *data, size_t size)
{
    // Copied into the room reserved: a file's thousands of fields make no allocation each.
    const qsizetype end = m_used + static_cast<qsizetype>(size);
    if (end > m_bytes.size())
        m_bytes.resize(std::max(end, 2 * m_bytes.size()));
    if (size > 0)
        std::memcpy(m_bytes.data() + m_used, data, size);
    m_used = end;
    m_ends.push_back(end);
}

void CsvTable::addFieldsBetween(const char *begin, const char *end)
{
    if (m_used + (end - begin) > m_bytes.size())
        m_bytes.resize(std::max(m_used + (end - begin), 2 * m_bytes.size()));
    char *to = m_bytes.data() + m_used;
    for (const char *p = begin; p != end; ++p) {
        if (*p == delimiter) {
            m_ends.push_back(to - m_bytes.constData());
            continue;
        }
        *to++ = *p;
    }
    m_used = to - m_bytes.constData();
    m_ends.push_back(m_used);
}

void CsvTable::endRecord(int line)
{
    records.push_back({line, static_cast<qsizetype>(m_recordFirst), fieldsOfRecordBeingRead()});
    m_recordFirst = m_ends.size();
}

CsvTable readCsv(const QByteArray &text, const Progress &progress)
{
    checkKindOfFile(text);
    const char *begin = text.constData(), *end = begin + text.size();
    if (text.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    ParseState state;
    state.table.reserve(text.size()); // the fields' bytes are never more than the text's
    state.table.delimiter = delimiterOf(begin, end);
    Parser parser(state.table.delimiter);
    ProgressSteps steps(progress, kStep, progress ? lineCount(begin, end) : 0);
    for (const char *line = begin; line != end && !state.fault; ++state.line) {
        const char *next = lineEnd(line, end);
        if (!state.inRecord) { // a record may begin here; a line with no text leaves it to the next
            state.recordLine = state.fieldLine = state.line;
            if (readPlainLine(line, next, state)) {
                steps.advance(state.line);
                line = next;
                continue;
            }
        }
        if (hasText(line, next))
            state.inRecord = true;
        if (!parser.feed(line, next, state))
            break;
        steps.advance(state.line);
        line = next;
    }
    if (!state.fault)
        parser.finish(state);
    if (state.fault)
        throw FileError(state.fault->line, state.fault->column, state.fault->reason);
    std::erase_if(state.table.records, [&](const CsvRecord &record) { return isBlank(state.table, record); });
    return std::move(state.table);
}

CsvTable readCsvFile(const QString &path, const Progress &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(QStringLiteral(u"No se puede leer el archivo \"%1\": %2").arg(path, file.errorString()));
    return readCsv(file.readAll(), progress);
}

} // namespace exchange
