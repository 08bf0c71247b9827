// Showing a screen of 40 distribution rows: the data module's rows of company 5 opened on
// the application server and, for every row, the derived names a grid shows (branch,
// project, area, person, cost centre: up to five point queries per row). Beside it the same
// SELECT and the same point queries through SQLite's C API, prepared once and re-stepped.
// A second pair leaves the SELECT out: only the derived names are worked out again.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "store/DNmDiZem.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <array>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kScreenRows = 40;
const QString kRowsCommand =
    QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 ORDER BY RMT_DISE LIMIT %1").arg(kScreenRows);
// The calculated fields of a row, in the order the grid's columns show them.
const char *const kDerivedFields[] = {"DtfNmbSucur", "DtfNmbProye", "DtfNmbAreas", "DtfNmbEmple",
                                      "DtfApeEmpl",  "DtfCodInte",  "DtfNmbCodCcos"};

// 1000 contracts of one row each: company 5 has far more than a screen of rows.
QString database() { return bench::generatedDatabase(1000, 1000); }

void skipOnError(benchmark::State &state, const core::Error &error)
{
    state.SkipWithError(error.what());
}

// ---- ours ---------------------------------------------------------------------------------

class ScreenOfRows {
public:
    ScreenOfRows() : m_session(database()), m_rows(m_session.module().QryNmDiZem)
    {
        m_rows.setSql({kRowsCommand});
        m_rows.open();
        if (m_rows.recordCount() != kScreenRows)
            throw core::Error(QStringLiteral("%1 rows instead of %2").arg(m_rows.recordCount()).arg(kScreenRows));
        for (size_t i = 0; i < std::size(kDerivedFields); ++i)
            m_fields[i] = &m_rows.fieldByName(QString::fromLatin1(kDerivedFields[i]));
        // Every name found: an empty one would mean a lookup that did not run or found nothing.
        for (const db::Field *field : m_fields)
            if (m_rows.displayTextAt(0, *field).isEmpty())
                throw core::Error(QStringLiteral("%1 is empty in the first row").arg(field->fieldName()));
    }

    void reopen() { m_rows.reopen(); }
    void invalidate() { m_rows.invalidateCalculated(); }

    // As a grid paints them: every derived column of every row.
    void readDerived()
    {
        for (int row = 0; row < kScreenRows; ++row)
            for (const db::Field *field : m_fields) {
                QString text = m_rows.displayTextAt(row, *field);
                benchmark::DoNotOptimize(text);
            }
        m_session.forgetRecorded();
    }

private:
    bench::ModuleSession m_session;
    SClientDataSet &m_rows;
    std::array<const db::Field *, std::size(kDerivedFields)> m_fields{};
};

void screenRowsOurs(benchmark::State &state)
{
    try {
        ScreenOfRows screen;
        for (auto _ : state) {
            screen.reopen();
            screen.readDerived();
        }
    } catch (const core::Error &error) {
        skipOnError(state, error);
    }
}

void derivedNamesOurs(benchmark::State &state)
{
    try {
        ScreenOfRows screen;
        for (auto _ : state) {
            screen.invalidate();
            screen.readDerived();
        }
    } catch (const core::Error &error) {
        skipOnError(state, error);
    }
}

// ---- raw ----------------------------------------------------------------------------------

// What a row's derived names are looked up by.
struct RowKeys {
    std::string branch, project, area; // tree codes; empty: no name
    bool hasPerson = false;
    double person = 0;
    bool employee = true;
    bool hasCostCentre = false;
    int costCentre = 0;
};

std::string textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// Reads every column of the statement's current row with its typed accessor.
void readColumns(sqlite3_stmt *statement)
{
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, c)); break;
        case SQLITE_NULL: break;
        default: benchmark::DoNotOptimize(sqlite3_column_text(statement, c)); break;
        }
    }
}

class RawScreenOfRows {
public:
    RawScreenOfRows() : m_db(database())
    {
        // The commands exactly as the module sends them.
        QObject owner;
        const TDtmNmDiZem &module = *new TDtmNmDiZem(&owner);
        m_rows = m_db.prepare(kRowsCommand);
        m_branch = m_db.prepare(module.QryIcArbSu.commandText());
        m_project = m_db.prepare(module.QryIcArbPr.commandText());
        m_area = m_db.prepare(module.QryIcArbAr.commandText());
        m_employee = m_db.prepare(module.QryBiEmple.commandText());
        m_thirdParty = m_db.prepare(module.QryGnTerce.commandText());
        m_costCentre = m_db.prepare(module.QryGnCcost.commandText());
        m_branchColumn = columnIndex("ARB_CSUC");
        m_projectColumn = columnIndex("ARB_CPRO");
        m_areaColumn = columnIndex("ARB_CARE");
        m_personColumn = columnIndex("COD_EMPL");
        m_typeColumn = columnIndex("TIP_TERC");
        m_costCentreColumn = columnIndex("COD_CCOS");
    }

    void readRows()
    {
        sqlite3_reset(m_rows);
        m_count = 0;
        int rc;
        while ((rc = sqlite3_step(m_rows)) == SQLITE_ROW && m_count < kScreenRows) {
            readColumns(m_rows);
            RowKeys &keys = m_keys[static_cast<size_t>(m_count++)];
            keys.branch = textOf(m_rows, m_branchColumn);
            keys.project = textOf(m_rows, m_projectColumn);
            keys.area = textOf(m_rows, m_areaColumn);
            keys.hasPerson = sqlite3_column_type(m_rows, m_personColumn) != SQLITE_NULL;
            keys.person = sqlite3_column_double(m_rows, m_personColumn);
            keys.employee = textOf(m_rows, m_typeColumn) == "E";
            keys.hasCostCentre = sqlite3_column_type(m_rows, m_costCentreColumn) != SQLITE_NULL;
            keys.costCentre = sqlite3_column_int(m_rows, m_costCentreColumn);
        }
        if (rc != SQLITE_DONE || m_count != kScreenRows)
            throw core::Error(QStringLiteral("the screen's SELECT did not give %1 rows").arg(kScreenRows));
    }

    // The point queries the module's derived names run, for every row read.
    void readNames()
    {
        for (int i = 0; i < m_count; ++i) {
            const RowKeys &keys = m_keys[static_cast<size_t>(i)];
            nodeName(m_branch, keys.branch);
            nodeName(m_project, keys.project);
            nodeName(m_area, keys.area);
            if (keys.hasPerson) {
                sqlite3_stmt *person = keys.employee ? m_employee : m_thirdParty;
                sqlite3_reset(person);
                sqlite3_bind_int(person, 1, bench::kCompany);
                sqlite3_bind_double(person, 2, keys.person);
                firstRow(person);
            }
            if (keys.hasCostCentre) {
                sqlite3_reset(m_costCentre);
                sqlite3_bind_int(m_costCentre, 1, bench::kCompany);
                sqlite3_bind_int(m_costCentre, 2, keys.costCentre);
                firstRow(m_costCentre);
            }
        }
    }

private:
    int columnIndex(const char *name) const
    {
        for (int c = 0; c < sqlite3_column_count(m_rows); ++c)
            if (sqlite3_stricmp(sqlite3_column_name(m_rows, c), name) == 0)
                return c;
        throw core::Error(QStringLiteral("no column %1").arg(QLatin1String(name)));
    }

    void nodeName(sqlite3_stmt *lookup, const std::string &code)
    {
        if (code.empty())
            return;
        sqlite3_reset(lookup);
        sqlite3_bind_int(lookup, 1, bench::kCompany);
        sqlite3_bind_text(lookup, 2, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
        firstRow(lookup);
    }

    // Every row is read, as the server reads the whole result; the names come from the first.
    void firstRow(sqlite3_stmt *statement)
    {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            readColumns(statement);
        if (rc != SQLITE_DONE)
            throw core::Error(QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
    }

    bench::RawDatabase m_db;
    sqlite3_stmt *m_rows = nullptr;
    sqlite3_stmt *m_branch = nullptr, *m_project = nullptr, *m_area = nullptr;
    sqlite3_stmt *m_employee = nullptr, *m_thirdParty = nullptr, *m_costCentre = nullptr;
    int m_branchColumn = 0, m_projectColumn = 0, m_areaColumn = 0, m_personColumn = 0, m_typeColumn = 0,
        m_costCentreColumn = 0;
    std::array<RowKeys, kScreenRows> m_keys;
    int m_count = 0;
};

void screenRowsRaw(benchmark::State &state)
{
    try {
        RawScreenOfRows screen;
        for (auto _ : state) {
            screen.readRows();
            screen.readNames();
        }
    } catch (const core::Error &error) {
        skipOnError(state, error);
    }
}

void derivedNamesRaw(benchmark::State &state)
{
    try {
        RawScreenOfRows screen;
        screen.readRows();
        for (auto _ : state)
            screen.readNames();
    } catch (const core::Error &error) {
        skipOnError(state, error);
    }
}

} // namespace

BENCHMARK(screenRowsOurs)->Name("screen_40_rows/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(screenRowsRaw)->Name("screen_40_rows/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(derivedNamesOurs)->Name("derived_names_40_rows/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(derivedNamesRaw)->Name("derived_names_40_rows/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 3.0);
}
