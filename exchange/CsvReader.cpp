#include "exchange/CsvReader.h"
#include "exchange/FileError.h"

#include <QFile>
#include <QStringDecoder>
#include <csv.h>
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

bool decode(const char *bytes, size_t size, QString &text)
{
    bool ascii = true;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\0')
            return false;
        ascii = ascii && static_cast<unsigned char>(bytes[i]) < 0x80;
    }
    if (ascii) {
        text = QString::fromLatin1(bytes, static_cast<qsizetype>(size));
        return true;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(QByteArrayView(bytes, static_cast<qsizetype>(size)));
    return !decoder.hasError();
}

// What the parser's callbacks see: the records so far and where the text being fed is.
struct ParseState {
    CsvTable table;
    CsvRecord current;
    int line = 1;       // the line being fed
    int fieldLine = 1;  // where the field being read began
    bool inRecord = false;
    std::optional<FileFault> fault;
};

void onField(void *data, size_t size, void *state)
{
    auto &s = *static_cast<ParseState *>(state);
    if (s.fault)
        return;
    QString text;
    if (size > 0 && !decode(static_cast<const char *>(data), size, text)) {
        const bool nul = std::find(static_cast<const char *>(data), static_cast<const char *>(data) + size, '\0')
                         != static_cast<const char *>(data) + size;
        s.fault = FileFault{s.fieldLine, static_cast<int>(s.current.fields.size()) + 1, nul ? kNotText : kNotUtf8};
        return;
    }
    s.current.fields.push_back(std::move(text));
    s.fieldLine = s.line;
}

void onRecord(int, void *state)
{
    auto &s = *static_cast<ParseState *>(state);
    s.inRecord = false;
    if (s.fault)
        return;
    s.table.records.push_back(std::move(s.current));
    s.current = CsvRecord{};
}

// Blanks belong to the field (RFC 4180); libcsv would trim them.
int noBlanks(unsigned char) { return 0; }

class Parser {
public:
    explicit Parser(char delimiter)
    {
        if (csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI) != CSV_SUCCESS)
            throw core::Error(QStringLiteral("The CSV parser could not start"));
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
            throw core::Error(QStringLiteral("The CSV parser failed: %1").arg(QString::fromUtf8(csv_strerror(csv_error(&m_parser)))));
        state.fault = FileFault{state.line, static_cast<int>(state.current.fields.size()) + 1,
                                misplacedQuote(charactersIn(begin, begin + used) + 1)};
        return false;
    }

    // The last record, when the text does not end in a line end; false when a quote is left open.
    bool finish(ParseState &state)
    {
        if (csv_fini(&m_parser, onField, onRecord, &state) == CSV_SUCCESS)
            return true;
        state.fault = FileFault{state.fieldLine, static_cast<int>(state.current.fields.size()) + 1, kUnclosedQuote};
        return false;
    }

private:
    csv_parser m_parser{};
};

// The end of the line that begins at p: after its LF, CRLF or lone CR.
const char *lineEnd(const char *p, const char *end)
{
    for (; p != end; ++p) {
        if (*p == '\n')
            return p + 1;
        if (*p == '\r')
            return p + 1 != end && p[1] == '\n' ? p + 2 : p + 1;
    }
    return end;
}

bool hasText(const char *begin, const char *end)
{
    for (const char *p = begin; p != end; ++p)
        if (*p != '\n' && *p != '\r')
            return true;
    return false;
}

int lineCount(const char *begin, const char *end)
{
    int lines = 0;
    for (const char *p = begin; p != end; p = lineEnd(p, end))
        ++lines;
    return lines;
}

bool isBlank(const CsvRecord &record)
{
    for (const QString &field : record.fields)
        if (!field.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

CsvTable readCsv(const QByteArray &text, const Progress &progress)
{
    checkKindOfFile(text);
    const char *begin = text.constData(), *end = begin + text.size();
    if (text.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    ParseState state;
    state.table.delimiter = delimiterOf(begin, end);
    Parser parser(state.table.delimiter);
    ProgressSteps steps(progress, kStep, lineCount(begin, end));
    for (const char *line = begin; line != end && !state.fault; ++state.line) {
        const char *next = lineEnd(line, end);
        if (!state.inRecord) // a record may begin here; a line with no text leaves it to the next
            state.current.line = state.fieldLine = state.line;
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
    std::erase_if(state.table.records, isBlank);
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
