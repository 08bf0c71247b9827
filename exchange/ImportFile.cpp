/*
 * Turns the records of a parsed CSV table into import lines. layoutOf first matches the heading
 * with the columns in kReadColumns; then take converts each cell of a record and puts it into its
 * member of the line. Faults are collected and raised together, those of the heading before any
 * line is read, so the caller gets either every line or an error.
 */
#include "exchange/ImportFile.h"
#include "exchange/CsvWriter.h"
#include "exchange/FileError.h"
#include "platform/core/Convert.h"
#include "platform/db/DataSet.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace exchange {

namespace {

// take only asks whether a kind is Text. The parser and the range of the other columns are chosen
// there by their Read value, so a changed kind in the table needs a matching change in take.
enum class Kind { Text, Identification, Integer, SmallInt, Share };

// The columns a line takes its values from, and what each must read as.
struct ReadColumn {
    const char *name;
    Kind kind;
    // Asks for the column in the heading only; a blank cell under it is no fault here.
    bool required;
};

// In the order of kReadColumns.
enum Read { Company, Type, Person, Contract, Branch, BranchCode, Project, ProjectCode, Area, AreaCode, Share,
            CostCentre, RunningNumber, Budget, Fixed };

const ReadColumn kReadColumns[] = {
    {"COD_EMPR", Kind::SmallInt, false},  {"TIP_TERC", Kind::Text, false},    {"COD_EMPL", Kind::Identification, true},
    {"NRO_CONT", Kind::Text, true},       {"ARB_SUCU", Kind::Integer, true},  {"ARB_CSUC", Kind::Text, true},
    {"ARB_PROY", Kind::Integer, true},    {"ARB_CPRO", Kind::Text, true},     {"ARB_AREA", Kind::Integer, true},
    {"ARB_CARE", Kind::Text, true},       {"DIS_PORC", Kind::Share, true},    {"COD_CCOS", Kind::SmallInt, false},
    {"RMT_DISE", Kind::Integer, false},   {"NRO_PRES", Kind::Text, false},    {"DIS_FIJA", Kind::Text, false},
};
constexpr int kReadCount = static_cast<int>(std::size(kReadColumns));

// Fifteen digits always fit a double exactly.
constexpr int kMostIdentificationDigits = 15;

QString quoted(const QString &text) { return u'«' + text + u'»'; }

QString notANumber(const QString &text, const char *column)
{
    return QStringLiteral(u"%1 no es un número (%2)").arg(quoted(text), QLatin1String(column));
}

// Where each read column is in the file's records; -1 when it is not there.
struct Layout {
    int fieldCount = 0;
    // Indexed by Read, with file columns counted from 0; messages add 1.
    int at[kReadCount];
};

Layout layoutOf(const CsvTable &table, const CsvRecord &heading, const db::DataSet &rows)
{
    Layout layout;
    layout.fieldCount = heading.count;
    std::fill(std::begin(layout.at), std::end(layout.at), -1);
    std::vector<FileFault> faults;
    QHash<QString, int> seen;
    // Each column adds at most one fault and the loop goes on, so the user sees all that is wrong
    // with the heading at once.
    for (int c = 0; c < layout.fieldCount; ++c) {
        const QString name = table.text(heading, c).trimmed();
        // Repeats and read columns are compared in upper case, so "cod_empr" and "COD_EMPR" are
        // the same column.
        const QString folded = name.toUpper();
        if (name.isEmpty()) {
            faults.push_back({heading.line, c + 1, QStringLiteral(u"la columna no tiene nombre")});
            continue;
        }
        if (const auto earlier = seen.constFind(folded); earlier != seen.cend()) {
            faults.push_back({heading.line, c + 1,
                              QStringLiteral(u"la columna %1 se repite (es también la columna %2)")
                                  .arg(name)
                                  .arg(*earlier + 1)});
            continue;
        }
        // Entered before the rows are asked for the field, so the second copy of an unknown column
        // is reported as a repeat.
        seen.insert(folded, c);
        if (!rows.findField(name)) {
            faults.push_back({heading.line, c + 1,
                              QStringLiteral(u"la columna %1 no es de las distribuciones").arg(quoted(name))});
            continue;
        }
        // A field of the rows that is not among the read columns is accepted, and its cells are
        // ignored.
        for (int r = 0; r < kReadCount; ++r)
            if (folded == QLatin1String(kReadColumns[r].name))
                layout.at[r] = c;
    }
    QStringList missing;
    for (int r = 0; r < kReadCount; ++r)
        if (kReadColumns[r].required && layout.at[r] < 0)
            missing << QLatin1String(kReadColumns[r].name);
    if (!missing.isEmpty())
        faults.push_back({heading.line, 0, QStringLiteral(u"faltan las columnas %1").arg(missing.join(u", "))});
    if (!faults.empty())
        throw FileError(std::move(faults));
    return layout;
}

// Takes off blanks and tabs at both ends without a copy: the result points into the same bytes and
// lives no longer than they do.
QByteArrayView trimmedBytes(QByteArrayView bytes)
{
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\t'))
        ++begin;
    while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t'))
        --end;
    return bytes.sliced(begin, end - begin);
}

// Whole numbers are read from the bytes themselves: most of a file's values are numbers, and
// they need no string.
std::optional<qint64> digitsOf(QByteArrayView text)
{
    const bool signed_ = !text.isEmpty() && (text[0] == '-' || text[0] == '+');
    const bool negative = signed_ && text[0] == '-';
    qsizetype i = signed_ ? 1 : 0;
    // Refuses an empty text and a sign alone. Leading zeros count towards the 18 digits. "-042"
    // starts at its second byte, builds 42 and returns -42.
    if (i == text.size() || text.size() - i > 18) // 18 digits never overflow
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Tells text that is no whole number from a number outside the column's range: "40000" for
// COD_CCOS reads well but lies above 32767, so it gets the message with the limits.
std::optional<qint64> integerOf(QByteArrayView text, const ReadColumn &column, qint64 low, qint64 high, QString &fault)
{
    const std::optional<qint64> value = digitsOf(text);
    if (!value) {
        fault = QStringLiteral(u"%1 no es un número entero (%2)")
                    .arg(quoted(QString::fromUtf8(text)), QLatin1String(column.name));
        return std::nullopt;
    }
    if (*value < low || *value > high) {
        fault = QStringLiteral(u"%1 está fuera del rango de %2 (de %3 a %4)")
                    .arg(quoted(QString::fromUtf8(text)), QLatin1String(column.name))
                    .arg(low)
                    .arg(high);
        return std::nullopt;
    }
    return value;
}

// Only bare digits pass, so a sign, a decimal mark or an exponent such as "1.2E+10" is refused.
// The checks also make sure that digitsOf has a value when it is dereferenced at the end.
std::optional<double> identificationOf(QByteArrayView text, const ReadColumn &column, QString &fault)
{
    bool digits = !text.isEmpty() && text.size() <= kMostIdentificationDigits;
    for (const char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        fault = QStringLiteral(u"%1 no es una identificación: escríbala con todos sus dígitos, hasta %2 (%3)")
                    .arg(quoted(QString::fromUtf8(text)))
                    .arg(kMostIdentificationDigits)
                    .arg(QLatin1String(column.name));
        return std::nullopt;
    }
    return static_cast<double>(*digitsOf(text));
}

// The cell must not be empty: the digit test holds for no bytes at all, and digitsOf would then
// have no value to dereference. take returns on an empty cell before it calls this.
std::optional<double> shareOf(QByteArrayView bytes, const ReadColumn &column, QString &fault)
{
    // Most shares are whole numbers: their digits read as the text would, without a string.
    if (bytes.size() <= 15 && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return static_cast<double>(*digitsOf(bytes));
    const QString text = QString::fromUtf8(bytes);
    try {
        const double value = core::textToFloat(text);
        // An infinity or a NaN falls through to the same fault as text that cannot be converted.
        if (std::isfinite(value))
            return value;
    } catch (const core::ConversionError &) {
    }
    fault = notANumber(text, column.name);
    return std::nullopt;
}

// The text of each column's cell on the line before: a file repeats its codes line after line,
// and a cell the same as the one above makes no string of its own (it shares that one).
class RepeatedTexts {
public:
    // The reference is good until the next different cell of the same column, so a caller that
    // keeps the text has to copy it.
    const QString &textOf(int r, QByteArrayView cell)
    {
        // A view without data marks a column that has had no cell yet; an empty first cell would
        // otherwise compare equal to it.
        if (m_cells[r].data() == nullptr || cell != m_cells[r]) {
            m_cells[r] = cell;
            // The guard of the export is taken off here, so "'-5" in a text column is read as
            // "-5".
            m_texts[r] = core::trimRight(unguardedText(QString::fromUtf8(cell)));
        }
        return m_texts[r];
    }

private:
    QByteArrayView m_cells[kReadCount]; // into the table's bytes, which outlive the reading
    QString m_texts[kReadCount];
};

// One cell into its place in the line; a fault leaves the value empty and says why.
void take(ImportLine &line, int r, QByteArrayView cell, QString &fault, RepeatedTexts &repeated)
{
    const ReadColumn &column = kReadColumns[r];
    if (column.kind != Kind::Text) {
        const QByteArrayView text = trimmedBytes(cell);
        // A blank cell is no fault; the line keeps the value it started with.
        if (text.isEmpty())
            return;
        // The limits are those of 16-bit and 32-bit signed integers, matching the SmallInt and
        // Integer kinds of the table.
        constexpr qint64 int16Low = std::numeric_limits<qint16>::min(), int16High = std::numeric_limits<qint16>::max();
        constexpr qint64 int32Low = std::numeric_limits<qint32>::min(), int32High = std::numeric_limits<qint32>::max();
        switch (static_cast<Read>(r)) {
        case Company: line.company = integerOf(text, column, int16Low, int16High, fault); break;
        case Person: line.person = identificationOf(text, column, fault); break;
        case Branch: line.branch = integerOf(text, column, int32Low, int32High, fault); break;
        case Project: line.project = integerOf(text, column, int32Low, int32High, fault); break;
        case Area: line.area = integerOf(text, column, int32Low, int32High, fault); break;
        case Share: line.share = shareOf(text, column, fault); break;
        case CostCentre: line.costCentre = integerOf(text, column, int16Low, int16High, fault); break;
        case RunningNumber: line.runningNumber = integerOf(text, column, int32Low, int32High, fault); break;
        default: break;
        }
        return;
    }
    // Text columns skip trimmedBytes. The type and the fixed mark are trimmed at both ends below,
    // while the contract, the codes and the budget are taken as textOf gives them.
    const QString &text = repeated.textOf(r, cell);
    switch (static_cast<Read>(r)) {
    case Type: line.type = text.trimmed(); break;
    case Contract: line.contract = text; break;
    case BranchCode: line.branchCode = text; break;
    case ProjectCode: line.projectCode = text; break;
    case AreaCode: line.areaCode = text; break;
    case Budget: line.budget = text; break;
    case Fixed: line.fixed = text.trimmed(); break;
    default: break;
    }
}

} // namespace

std::vector<ImportLine> readImportLines(const CsvTable &table, const db::DataSet &rows)
{
    // Raised before front() is called, which needs at least one record; the subtraction in the
    // reserve below relies on it as well.
    if (table.records.empty())
        throw FileError(0, 0, QStringLiteral(u"El archivo no tiene líneas: la primera nombra las columnas."));
    const CsvRecord &heading = table.records.front();
    const Layout layout = layoutOf(table, heading, rows);

    std::vector<ImportLine> lines;
    lines.reserve(table.records.size() - 1);
    std::vector<FileFault> faults;
    RepeatedTexts repeated;
    for (size_t i = 1; i < table.records.size(); ++i) {
        const CsvRecord &record = table.records[i];
        // With a different number of fields there is no telling which cell belongs to which
        // column, so the record gets one fault and its cells are not read.
        if (record.count != layout.fieldCount) {
            faults.push_back({record.line, 0,
                              QStringLiteral(u"la línea tiene %1 campos y el encabezado %2")
                                  .arg(record.count)
                                  .arg(layout.fieldCount)});
            continue;
        }
        ImportLine &line = lines.emplace_back();
        line.line = record.line;
        for (int r = 0; r < kReadCount; ++r) {
            // A column missing from the file can only be an optional one here, as layoutOf has
            // already raised for the required ones.
            if (layout.at[r] < 0)
                continue;
            // A new string for each cell, so that one bad cell does not mark the next, and a line
            // with three bad cells reports three faults.
            QString fault;
            take(line, r, table.bytes(record, layout.at[r]), fault, repeated);
            if (!fault.isEmpty())
                faults.push_back({record.line, layout.at[r] + 1, fault});
        }
    }
    // Lines with a faulty cell are in the list by now, so it may be returned only when there are
    // no faults.
    if (!faults.empty())
        throw FileError(std::move(faults));
    return lines;
}

} // namespace exchange
