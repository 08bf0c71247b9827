// An export of a company's 100 000 distribution rows to CSV, as the host's job does it: the
// rows opened through the application server into the distribution dataset, then every field
// and derived name written. Beside it the same rows read raw through SQLite's C API (the name
// tables read first, then looked up per row) and the same CSV written with plain stdio. Both
// files are compared once: they must be the same bytes.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "exchange/RowExport.h"
#include "store/DNmDiZem.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace {

constexpr int kRows = 100000;

// As many employees as rows. The SQL below names company 5 literally, so it has to change together
// with bench::kCompany.
QString database() { return bench::generatedDatabase(kRows, kRows); }

// Created on first use and removed with its contents when the process ends normally.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Must select and order as kRawQuery does, or the two files would differ in their bytes.
const QString kOpenCommand = QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 ORDER BY RMT_DISE");

// The screen's rows of the company, with the company row its names need, as the job opens them.
class ScreenRows {
public:
    ScreenRows() : m_session(database())
    {
        m_companies.setProviderName(QStringLiteral("DtsPGnEmpre"));
        m_companies.setRemoteServer(&m_session.server());
        m_companies.setCommandText(QStringLiteral("Select * from gn_empre where cod_empr = 5"));
        m_companies.open();
        module().setCompanyDataSet(&m_companies);
        // Only the command is set here; exportTo opens the dataset, so reading the rows falls
        // inside the timed part.
        module().QryNmDiZem.setSql({kOpenCommand});
    }
    // m_companies is destroyed before m_session, so the module is detached from it while both
    // still exist.
    ~ScreenRows() { module().setCompanyDataSet(nullptr); }

    TDtmNmDiZem &module() const { return m_session.module(); }

    void exportTo(const QString &file)
    {
        module().QryNmDiZem.open();
        exchange::exportRows(module(), file, {exchange::FileFormat::Csv, ';'});
    }
    void close() { module().QryNmDiZem.close(); }

private:
    // Declared before m_companies and so destroyed after it: that dataset works on this session's
    // server.
    bench::ModuleSession m_session;
    SClientDataSet m_companies;
};

// ---- raw ----------------------------------------------------------------------------------

// The derived names read first, each table once, then looked up for every row: what a program
// on the C API would do (a join per row would cost it a seek in each table).
struct Names {
    std::unordered_map<std::string, std::string> tree[3]; // by code: branch, project, area
    struct Person {
        std::string names, surnames, internalCode;
    };
    // Keyed by the code as a double, the way both the table and the row are read, so equal codes
    // compare equal exactly.
    std::unordered_map<double, Person> employees, thirdParties;
    std::unordered_map<int, std::string> costCentres;
    std::string company;
};

std::string columnText(sqlite3_stmt *s, int c)
{
    // The text is fetched first, so that the byte count is the length of that UTF-8 form. A null
    // column becomes an empty string.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, c))) : std::string();
}

// The first `characters` characters of UTF-8 text, without trailing blanks, as a field of that
// size holds and shows it.
std::string cut(const std::string &text, size_t characters)
{
    size_t end = 0, seen = 0;
    while (end < text.size() && seen < characters) {
        // One lead byte, then its continuation bytes (binary 10xxxxxx), count as one character:
        // "ñ" is two bytes but adds 1 to `seen`, so a character is never split.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++seen;
    }
    // Trimmed after the cut, so blanks that the cut leaves at the end go too: "AB CD" cut to 3
    // characters is "AB ", then "AB".
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.substr(0, end);
}

// Calls `each` while the statement stands on a row. Pointers got from its columns last only until
// the next step, so a callback has to copy what it keeps.
template <typename Each>
void forEachRow(sqlite3 *db, const char *sql, Each each)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        throw core::Error(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(s) == SQLITE_ROW)
        each(s);
    sqlite3_finalize(s);
}

Names readNames(sqlite3 *db)
{
    Names names;
    forEachRow(db, "SELECT TAR_CODI, ARB_CODI, ARB_NOMB FROM IC_ARBOL WHERE EMP_CODI = 5", [&](sqlite3_stmt *s) {
        const int kind = sqlite3_column_int(s, 0);
        // TAR_CODI 2 goes to slot 0, 4 to slot 1 and 1 to slot 2, the order of Names::tree; other
        // kinds are skipped.
        const int at = kind == 2 ? 0 : kind == 4 ? 1 : kind == 1 ? 2 : -1;
        // The code is cut to 15 characters here and again at the lookup in exportRaw; the two
        // sizes must stay equal or long codes would miss. For a repeated code, emplace keeps the
        // first row read.
        if (at >= 0)
            names.tree[at].emplace(cut(columnText(s, 1), 15), cut(columnText(s, 2), 40));
    });
    forEachRow(db, "SELECT cod_empl, nom_empl, ape_empl, cod_inte FROM bi_emple WHERE cod_empr = 5", [&](sqlite3_stmt *s) {
        names.employees.emplace(sqlite3_column_double(s, 0),
                                Names::Person{cut(columnText(s, 1), 25), cut(columnText(s, 2), 25), cut(columnText(s, 3), 6)});
    });
    forEachRow(db, "SELECT cod_terc, nom_terc, ape_terc FROM gn_terce WHERE cod_empr = 5", [&](sqlite3_stmt *s) {
        // No internal code is read for third parties, so that column stays empty in their rows.
        names.thirdParties.emplace(sqlite3_column_double(s, 0),
                                   Names::Person{cut(columnText(s, 1), 25), cut(columnText(s, 2), 25), {}});
    });
    forEachRow(db, "SELECT cod_ccos, nom_ccos FROM gn_ccost WHERE cod_empr = 5", [&](sqlite3_stmt *s) {
        names.costCentres.emplace(sqlite3_column_int(s, 0), cut(columnText(s, 1), 90));
    });
    forEachRow(db, "SELECT INI_EMPR FROM GN_EMPRE WHERE COD_EMPR = 5",
               [&](sqlite3_stmt *s) { names.company = cut(columnText(s, 0), 10); });
    return names;
}

const char *const kRawQuery = "SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 ORDER BY RMT_DISE";

// The first 20 names follow the columns of NM_DIZEM, the last 8 are the derived names in the order
// exportRaw writes them.
const char *const kHeading = "ACT_USUA;ACT_HORA;ACT_ESTA;COD_EMPR;COD_EMPL;NRO_CONT;ARB_SUCU;ARB_CSUC;ARB_PROY;"
                             "ARB_CPRO;ARB_AREA;ARB_CARE;DIS_PORC;TIP_TERC;COD_CCOS;RMT_DISE;NRO_PRES;DIS_FIJA;FEC_INIC;"
                             "FEC_FINA;DtfNmbEmpresa;DtfNmbProye;DtfNmbSucur;DtfNmbAreas;DtfNmbEmple;DtfApeEmpl;"
                             "DtfCodInte;DtfNmbCodCcos";

enum class Cell { Text, Number, Share };
// One entry per stored column, by position: entry 12 is DIS_PORC, the only one written with a
// decimal comma. The positions rest on the column order that SELECT * gives.
const Cell kCells[] = {Cell::Text,   Cell::Text,   Cell::Text, Cell::Number, Cell::Number, Cell::Text, Cell::Number,
                       Cell::Text,   Cell::Number, Cell::Text, Cell::Number, Cell::Text,   Cell::Share, Cell::Text,
                       Cell::Number, Cell::Number, Cell::Text, Cell::Text,   Cell::Text,   Cell::Text};

// A number in plain digits: whole numbers as they are, others with 15 significant digits.
void writeNumber(FILE *out, double value, char decimalMark)
{
    // Zero is whole and leaves here, so log10 below never meets it.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        std::fprintf(out, "%lld", static_cast<long long>(value));
        return;
    }
    char text[400];
    // The power of ten of the first digit sets the decimals. For 12.5 it is 1, so 13 decimals give
    // "12.5000000000000", 15 significant digits; the zeros are then stripped to "12.5", or "12,5"
    // with a comma as the mark.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    std::snprintf(text, sizeof text, "%.*f", std::clamp(14 - magnitude, 0, 340), value);
    char *end = text + std::strlen(text);
    while (end > text && end[-1] == '0')
        --end;
    if (end > text && end[-1] == '.')
        --end;
    *end = '\0';
    if (char *point = std::strchr(text, '.'))
        *point = decimalMark;
    std::fputs(text, out);
}

// Text quoted where RFC 4180 needs it, guarded where a spreadsheet would run it; without the
// trailing blanks of fixed-length text.
void writeText(FILE *out, const char *text, size_t size)
{
    // Trimmed before the tests below, so trailing blanks affect neither the quoting nor the guard.
    while (size > 0 && text[size - 1] == ' ')
        --size;
    // The size is tested first, since empty text has no first character to look at.
    const bool formula = size > 0 && std::strchr("=+-@\t\r", text[0]) != nullptr;
    const bool quoted = std::find_if(text, text + size, [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; })
                        != text + size;
    if (!quoted && !formula) {
        std::fwrite(text, 1, size, out);
        return;
    }
    if (quoted)
        std::fputc('"', out);
    // The apostrophe goes inside the quotes: =A1;B1 is written as "'=A1;B1".
    if (formula)
        std::fputc('\'', out);
    for (size_t i = 0; i < size; ++i) {
        // A quote inside the text is doubled: the text a"b becomes "a""b".
        if (text[i] == '"')
            std::fputc('"', out);
        std::fputc(text[i], out);
    }
    if (quoted)
        std::fputc('"', out);
}

void writeText(FILE *out, const std::string &text) { writeText(out, text.data(), text.size()); }

void exportRaw(sqlite3 *db, const char *file)
{
    // Binary mode keeps the line ends as written; text mode on Windows would turn each \r\n into
    // \r\r\n.
    FILE *out = std::fopen(file, "wb");
    if (!out)
        throw core::Error(QStringLiteral("Cannot write %1").arg(QString::fromLocal8Bit(file)));
    // Read on every call, so the raw figure includes the cost of the name tables.
    const Names names = readNames(db);
    // The UTF-8 byte order mark, ahead of the heading.
    std::fputs("\xEF\xBB\xBF", out);
    std::fputs(kHeading, out);
    std::fputs("\r\n", out);
    forEachRow(db, kRawQuery, [&](sqlite3_stmt *rows) {
        for (int c = 0; c < int(std::size(kCells)); ++c) {
            if (c > 0)
                std::fputc(';', out);
            // The separator is already written, so a null leaves an empty field and later columns
            // keep their place.
            if (sqlite3_column_type(rows, c) == SQLITE_NULL)
                continue;
            if (kCells[c] == Cell::Text)
                writeText(out, reinterpret_cast<const char *>(sqlite3_column_text(rows, c)),
                          static_cast<size_t>(sqlite3_column_bytes(rows, c)));
            else
                writeNumber(out, sqlite3_column_double(rows, c), kCells[c] == Cell::Share ? ',' : '.');
        }
        // The derived names, by the codes of the row.
        const auto treeName = [&](int at, int column) {
            if (sqlite3_column_type(rows, column) == SQLITE_NULL)
                return std::string();
            const auto found = names.tree[at].find(cut(columnText(rows, column), 15));
            return found == names.tree[at].end() ? std::string() : found->second;
        };
        const Names::Person *person = nullptr;
        if (sqlite3_column_type(rows, 4) != SQLITE_NULL) {
            // Column 13 is TIP_TERC: "E" looks the code up among the employees, another value or a
            // null among the third parties.
            const auto &people = columnText(rows, 13) == "E" ? names.employees : names.thirdParties;
            const auto found = people.find(sqlite3_column_double(rows, 4));
            // Points into `names`, which does not change while the rows are written. A code that
            // is not found leaves three empty fields.
            person = found == people.end() ? nullptr : &found->second;
        }
        std::string centre;
        if (sqlite3_column_type(rows, 14) != SQLITE_NULL)
            if (const auto found = names.costCentres.find(sqlite3_column_int(rows, 14)); found != names.costCentres.end())
                centre = found->second;
        // Must follow the end of kHeading: company, project (column 9), branch (7), area (11),
        // then the person's three fields and the cost centre.
        for (const std::string &name : {names.company, treeName(1, 9), treeName(0, 7), treeName(2, 11),
                                        person ? person->names : std::string(), person ? person->surnames : std::string(),
                                        person ? person->internalCode : std::string(), centre}) {
            std::fputc(';', out);
            writeText(out, name);
        }
        std::fputs("\r\n", out);
    });
    // Closing flushes what stdio still buffers, so the caller finds the whole file.
    std::fclose(out);
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Once: both ways write the same bytes.
void checkSameFiles()
{
    // The library may call a benchmark function several times and both benchmarks ask for this
    // check, so its success is remembered. After a failure the flag stays false and the next call
    // compares again.
    static bool checked = false;
    if (checked)
        return;
    const QString ours = folder().filePath(QStringLiteral("check-ours.csv")), raw = folder().filePath(QStringLiteral("check-raw.csv"));
    {
        // The block ends the session before the raw connection is opened.
        ScreenRows rows;
        rows.exportTo(ours);
    }
    bench::RawDatabase db(database());
    exportRaw(db.handle(), raw.toLocal8Bit().constData());
    const QByteArray a = contents(ours), b = contents(raw);
    if (a != b) {
        qsizetype at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        throw core::Error(QStringLiteral("the two exports differ at byte %1: ours \"%2\", raw \"%3\"")
                              .arg(at)
                              .arg(QString::fromUtf8(a.mid(std::max<qsizetype>(0, at - 40), 80)),
                                   QString::fromUtf8(b.mid(std::max<qsizetype>(0, at - 40), 80))));
    }
    // One heading line plus one per row: 100 001. This also catches two unreadable files, which
    // `contents` returns as equal empty arrays.
    if (a.count('\n') != kRows + 1)
        throw core::Error(QStringLiteral("the export holds %1 lines, not %2").arg(a.count('\n')).arg(kRows + 1));
    // Reached only when both tests pass, so after a mismatch the files stay in the folder until
    // the process ends.
    QFile::remove(ours);
    QFile::remove(raw);
    checked = true;
}

void exportOurs(benchmark::State &state)
{
    try {
        // Runs before the loop, so the comparison is not timed.
        checkSameFiles();
        ScreenRows rows;
        const QString file = folder().filePath(QStringLiteral("ours.csv"));
        for (auto _ : state) {
            rows.exportTo(file);
            state.PauseTiming();
            // Closed with the clock stopped, so that each timed run opens the dataset and reads
            // the rows again.
            rows.close();
            QFile::remove(file);
            state.ResumeTiming();
        }
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

void exportRawBench(benchmark::State &state)
{
    try {
        checkSameFiles();
        bench::RawDatabase db(database());
        // fopen takes a path in the local encoding; it is converted once, outside the loop.
        const QByteArray file = folder().filePath(QStringLiteral("raw.csv")).toLocal8Bit();
        for (auto _ : state) {
            exportRaw(db.handle(), file.constData());
            state.PauseTiming();
            // Removed untimed, so every run creates its file anew as the other benchmark does.
            QFile::remove(QString::fromLocal8Bit(file));
            state.ResumeTiming();
        }
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

// The reporter pairs the two results by the text before "/ours" and "/raw", so that part must be
// the same in both names.
BENCHMARK(exportOurs)->Name("export_100000_rows/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(exportRawBench)->Name("export_100000_rows/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The goal is a ratio: 300 ms against a raw 150 ms gives 2.00 and is still "ok", since the
    // limit itself passes.
    return bench::runAndCompare(argc, argv, 2.0);
}
