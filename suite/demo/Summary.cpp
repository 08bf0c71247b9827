/*
 * Counts the rows of a SQLite demo file per company and lays the counts out as text.
 * summarizeSqliteFile() goes through the schema's tables, groups each by its company column or
 * counts it whole when it has none, and looks up the company names last. formatSummary() works on
 * the resulting structure alone and needs no database. Table names in the SQL come from the
 * schema, so a file that lacks one of its tables raises an error.
 */
#include "suite/demo/Summary.h"
#include "suite/demo/Schema.h"
#include "platform/core/Error.h"

#include <QFileInfo>
#include <sqlite3.h>
#include <algorithm>

namespace demo {

namespace {

// A read-only connection for the summary. Ownership: owns the handle.
class ReadConnection {
public:
    // SQLite does not read the content when it opens a file, so one that is no database passes
    // here and fails at the first query, with the "Cannot read it" message of pairs().
    explicit ReadConnection(const QString &path)
        : m_path(path)
    {
        if (!QFileInfo(path).isFile())
            throw core::Error(QStringLiteral("No database file '%1'").arg(path));
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Cannot open the database"));
    }
    ~ReadConnection() { sqlite3_close_v2(m_db); }
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    // Rows of (integer, count) or of (count) alone; statements come from the schema only.
    std::vector<std::pair<qint64, qint64>> pairs(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Cannot read it as a demo database"));
        std::vector<std::pair<qint64, qint64>> result;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // A lone count goes into the second place with 0 before it, so callers find the count
            // in the same place for both kinds of query.
            if (sqlite3_column_count(stmt) == 1)
                result.emplace_back(0, sqlite3_column_int64(stmt, 0));
            else
                result.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1));
        }
        sqlite3_finalize(stmt);
        // The loop ends on the last row and on an error alike; only SQLITE_DONE means the counts
        // are complete.
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("Cannot read it as a demo database"));
        return result;
    }

    // Returns an empty name when the company has no row or its name is null. The text is copied
    // into the QString before the finalize, which ends the life of SQLite's buffer.
    QString companyName(int company)
    {
        sqlite3_stmt *stmt = nullptr;
        QString name;
        if (sqlite3_prepare_v2(m_db, "SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = ?", -1, &stmt, nullptr)
            != SQLITE_OK)
            fail(QStringLiteral("Cannot read the company names"));
        sqlite3_bind_int(stmt, 1, company);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return name;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw core::Error(QStringLiteral("%1 '%2': %3")
                              .arg(what, m_path, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString()));
    }

    QString m_path;
    sqlite3 *m_db = nullptr;
};

// Gives the column in the schema's spelling, or an empty string for a table that is not divided by
// company: GN_USUAR and GN_PROGR.
QString companyColumnOf(const TableDef &table)
{
    for (const ColumnDef &column : table.columns)
        if (column.name.compare(QLatin1String("COD_EMPR"), Qt::CaseInsensitive) == 0
            || column.name.compare(QLatin1String("EMP_CODI"), Qt::CaseInsensitive) == 0)
            return column.name;
    return {};
}

} // namespace

DatabaseSummary summarizeSqliteFile(const QString &path)
{
    ReadConnection connection(path);
    DatabaseSummary summary;
    // Ordered by code, which gives the summary its company order. A company enters through any
    // table that mentions it, not only through GN_EMPRE.
    std::map<int, CompanyRows> companies;
    for (const TableDef &table : tables()) {
        const QString column = companyColumnOf(table);
        if (column.isEmpty()) {
            const auto total = connection.pairs(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name));
            summary.otherTables.emplace_back(table.name, total.empty() ? 0 : total.front().second);
            continue;
        }
        summary.companyTables << table.name;
        // The %1 stands twice in the text and both are replaced, so BI_EMPLE gives "SELECT
        // cod_empr, COUNT(*) FROM BI_EMPLE GROUP BY cod_empr". Grouping yields no row for a
        // company absent from the table, so its map has no entry either.
        for (const auto &[company, count] :
             connection.pairs(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1").arg(column, table.name))) {
            CompanyRows &rows = companies[static_cast<int>(company)];
            rows.company = static_cast<int>(company);
            rows.rows[table.name] = count;
        }
    }
    // Names wait until all tables are counted, so each company is looked up once. The move empties
    // the map's entries, which are not read again.
    for (auto &[code, rows] : companies) {
        rows.name = connection.companyName(code);
        summary.companies.push_back(std::move(rows));
    }
    return summary;
}

// Measures the widths first, then writes three blocks: companies, rows per company, other tables.
QString formatSummary(const DatabaseSummary &summary)
{
    QString out;
    out += QStringLiteral("Companies\n");
    for (const CompanyRows &c : summary.companies)
        out += QStringLiteral("  %1  %2\n")
                   .arg(c.company, 5)
                   .arg(c.name.isEmpty() ? QStringLiteral("(no company row: accounting tree only)") : c.name);

    // The starting widths keep short tables readable; a longer name or count widens its column for
    // every line.
    int nameWidth = 8;
    for (const QString &table : summary.companyTables)
        nameWidth = std::max(nameWidth, static_cast<int>(table.size()));
    int countWidth = 7;
    // Two more than the digits keeps neighbouring counts apart: 1234567 has 7 digits and makes the
    // width 9, while 12345 needs just the starting 7.
    for (const CompanyRows &c : summary.companies)
        for (const auto &[table, count] : c.rows)
            countWidth = std::max(countWidth, static_cast<int>(QString::number(count).size()) + 2);

    out += QStringLiteral("\nRows per company\n");
    QString header = QStringLiteral("Table").leftJustified(nameWidth);
    for (const CompanyRows &c : summary.companies)
        header += QString::number(c.company).rightJustified(countWidth);
    header += QStringLiteral("Total").rightJustified(countWidth + 2);
    // The rule is as long as the header: with a name width of 8, three companies and a count width
    // of 7 that is 8 + 21 + 9 = 38 dashes.
    out += header + u'\n' + QString(header.size(), u'-') + u'\n';
    for (const QString &table : summary.companyTables) {
        QString line = table.leftJustified(nameWidth);
        qint64 total = 0;
        for (const CompanyRows &c : summary.companies) {
            const auto found = c.rows.find(table);
            // An absent entry means no rows and prints as 0, so each line has a cell for every
            // company and the columns stay aligned.
            const qint64 count = found == c.rows.end() ? 0 : found->second;
            total += count;
            line += QString::number(count).rightJustified(countWidth);
        }
        // The total gets two more places than a count, as in the header. rightJustified() does not
        // cut a longer number, it only pushes the line out.
        out += line + QString::number(total).rightJustified(countWidth + 2) + u'\n';
    }

    out += QStringLiteral("\nOther tables\n");
    for (const auto &[table, count] : summary.otherTables)
        out += QStringLiteral("  %1%2\n").arg(table.leftJustified(nameWidth)).arg(count, countWidth);
    return out;
}

} // namespace demo
