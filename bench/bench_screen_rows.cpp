// Opening the screen on its company: the data module's rows of company 5 opened on the
// application server as the screen opens them (its command with the company condition, every
// row of the company), and the first 40 shown in a grid model with the screen's grid columns:
// each cell's text, and for each of those rows the derived names (branch, project, area,
// person, cost centre: up to five point queries per row). Beside it the same SELECT stepped to
// its end and the same point queries for the first 40 rows through SQLite's C API, prepared
// once and re-stepped. A second pair leaves the SELECT out: only the derived names of the 40
// rows are worked out again.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "store/DNmDiZem.h"
#include "suite/framework/CompanyCondition.h"
#include "platform/db/DataSource.h"
#include "platform/ui/GridModel.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kCompanyRows = 1000;
constexpr int kScreenRows = 40;
// The screen's grid columns, in its order.
const char *const kGridColumns[] = {"TIP_TERC",    "COD_EMPL",  "DtfNmbEmple", "DtfApeEmpl",    "DtfCodInte",
                                    "NRO_CONT",    "ARB_SUCU",  "ARB_CSUC",    "DtfNmbSucur",   "ARB_PROY",
                                    "ARB_CPRO",    "DtfNmbProye", "ARB_AREA",  "ARB_CARE",      "DtfNmbAreas",
                                    "COD_CCOS",    "DtfNmbCodCcos", "DIS_PORC", "RMT_DISE",     "NRO_PRES",
                                    "FEC_INIC",    "FEC_FINA"};
// The calculated fields of a row, in the order the grid's columns show them.
const char *const kDerivedFields[] = {"DtfNmbSucur", "DtfNmbProye", "DtfNmbAreas", "DtfNmbEmple",
                                      "DtfApeEmpl",  "DtfCodInte",  "DtfNmbCodCcos"};

// 1000 contracts of one row each, all in company 5: far more rows than a screen shows.
QString database() { return bench::generatedDatabase(kCompanyRows, kCompanyRows); }

// The module's command as the screen runs it for its company.
QString companyCommand(const SClientDataSet &rows)
{
    return withCompanyCondition(rows.commandText());
}

void skipOnError(benchmark::State &state, const core::Error &error)
{
    state.SkipWithError(error.what());
}

// ---- ours ---------------------------------------------------------------------------------

class ScreenOfRows {
public:
    ScreenOfRows() : m_session(database()), m_rows(m_session.module().QryNmDiZem), m_source(&m_rows)
    {
        m_rows.setCommandText(companyCommand(m_rows));
        m_rows.paramByName(QString::fromLatin1(kCompanyParam)).setAsInteger(bench::kCompany);
        std::vector<ui::GridColumn> columns;
        for (const char *name : kGridColumns)
            columns.push_back({QString::fromLatin1(name), QString(), 0});
        m_grid.setColumns(std::move(columns));
        m_grid.setDataSource(&m_source);
        m_rows.open();
        if (m_rows.recordCount() != kCompanyRows || m_grid.rowCount() != kCompanyRows)
            throw core::Error(QStringLiteral("%1 rows instead of %2").arg(m_rows.recordCount()).arg(kCompanyRows));
        // Every name found: an empty one would mean a lookup that did not run or found nothing.
        for (const char *name : kDerivedFields) {
            const int column = int(std::find_if(std::begin(kGridColumns), std::end(kGridColumns),
                                                [name](const char *c) { return std::strcmp(c, name) == 0; })
                                   - std::begin(kGridColumns));
            if (m_grid.index(0, column).data().toString().isEmpty())
                throw core::Error(QStringLiteral("%1 is empty in the first row").arg(QLatin1String(name)));
        }
    }

    void reopen() { m_rows.reopen(); }
    void invalidate() { m_rows.invalidateCalculated(); }

    // As the grid asks for them: every column of the first rows.
    void showFirstRows()
    {
        for (int row = 0; row < kScreenRows; ++row)
            for (int column = 0; column < m_grid.columnCount(); ++column) {
                QVariant text = m_grid.index(row, column).data();
                benchmark::DoNotOptimize(text);
            }
        m_session.forgetRecorded();
    }

private:
    bench::ModuleSession m_session;
    SClientDataSet &m_rows;
    db::DataSource m_source;
    ui::GridModel m_grid;
};

void screenRowsOurs(benchmark::State &state)
{
    try {
        ScreenOfRows screen;
        for (auto _ : state) {
            screen.reopen();
            screen.showFirstRows();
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
            screen.showFirstRows();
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
        m_rows = m_db.prepare(companyCommand(module.QryNmDiZem));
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

    // Every row of the company read; the keys of the first kScreenRows kept for their names.
    void readRows()
    {
        sqlite3_reset(m_rows);
        sqlite3_bind_int(m_rows, 1, bench::kCompany);
        m_count = 0;
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(m_rows)) == SQLITE_ROW) {
            readColumns(m_rows);
            if (rows++ >= kScreenRows)
                continue;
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
        if (rc != SQLITE_DONE || rows != kCompanyRows)
            throw core::Error(QStringLiteral("the screen's SELECT did not give %1 rows").arg(kCompanyRows));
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

BENCHMARK(screenRowsOurs)->Name("screen_open_company_1000_rows_show_40/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(screenRowsRaw)->Name("screen_open_company_1000_rows_show_40/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(derivedNamesOurs)->Name("derived_names_of_40_rows_shown/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(derivedNamesRaw)->Name("derived_names_of_40_rows_shown/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 3.0);
}
