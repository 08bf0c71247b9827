// The employee lookup of the capture dialog over 100 000 contracts: listing them (the
// dialog's dataset closed and re-run with no condition, titles set, the grid's model reset and
// its columns fitted), and one keystroke of the incremental search that lands on the last row.
// Beside them the same SELECT stepped through SQLite's C API, and the same search as a plain
// scan of the same rows' texts held in memory.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "capture/DLLUFORM.h"
#include "suite/controls/TQPField.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kContracts = 100000;

const QStringList kEmployeeLookup = {
    QStringLiteral("SELECT A.COD_EMPL, A.NOM_EMPL, A.APE_EMPL, B.NRO_CONT, A.COD_INTE"),
    QStringLiteral("FROM BI_EMPLE A, NM_CONTR B"),
    QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"),
    QStringLiteral("  AND A.COD_EMPL = B.COD_EMPL"),
    QStringLiteral("  AND A.COD_EMPR = 5"),
};

QString database() { return bench::generatedDatabase(kContracts, 0); }

// The dialog as a launch leaves it: the lookup bound to its query by example, opened empty.
class EmployeeLookup {
public:
    EmployeeLookup() : m_server(bench::connectTo(database())), m_dialog(nullptr)
    {
        Captura = &m_dialog;
        m_button.setRemoteServer(m_server.get());
        m_button.SQL = kEmployeeLookup;
        m_button.Titulos = {QStringLiteral("Identificación"), QStringLiteral("Nombres"), QStringLiteral("Apellidos"),
                            QStringLiteral("Nro. Contrato"), QStringLiteral("Código Interno")};
        m_dialog.CdsTmp.setRemoteServer(m_server.get());
        m_dialog.CdsTmp.setSql(kEmployeeLookup);
        m_dialog.QSDBQbe1->SetDataset(&m_dialog.CdsTmp);
        m_dialog.QSDBQbe1->setTag(1);
        m_dialog.QSDBQbe1->Inicializar(false);
        m_dialog.QSDBQbe1->Qquery(QStringLiteral(" AND 1=0"));
    }
    ~EmployeeLookup() { Captura = nullptr; }

    // What the query by example runs when the user states nothing: every contract.
    void openList()
    {
        m_dialog.QSDBQbe1->Qquery(QString());
        if (m_dialog.CdsTmp.recordCount() != kContracts)
            throw core::Error(QStringLiteral("%1 contracts listed").arg(m_dialog.CdsTmp.recordCount()));
    }

    // The search line on the contract column, all but the last key typed, the cursor on top.
    // The key is the contract of the list's last row, whichever the server put there.
    void prepareKeystroke()
    {
        m_dialog.CdsTmp.last();
        m_key = m_dialog.CdsTmp.fieldByName(QStringLiteral("NRO_CONT")).displayText();
        m_dialog.CmbCampos->clearAll();
        for (const db::Field &field : m_dialog.CdsTmp.fields())
            m_dialog.CmbCampos->addItem(field.fieldName(), field.fieldName());
        const QStringList &codes = m_dialog.CmbCampos->codigos();
        for (qsizetype i = 0; i < codes.size(); ++i)
            if (codes[i].compare(QLatin1String("NRO_CONT"), Qt::CaseInsensitive) == 0)
                m_dialog.CmbCampos->setItemIndex(int(i));
        rewind();
    }
    void rewind()
    {
        const QSignalBlocker quiet(m_dialog.edtBusqueda);
        m_dialog.edtBusqueda->setText(m_key.chopped(1));
        m_dialog.CdsTmp.first();
    }
    void lastKey()
    {
        m_dialog.edtBusqueda->setText(m_key); // the change runs the search
    }
    bool onLastRow() const { return m_dialog.CdsTmp.recNo() == kContracts; }
    const QString &key() const { return m_key; }

private:
    std::unique_ptr<server::AppServer> m_server;
    TCaptura m_dialog;
    TQPField m_button;
    QString m_key;
};

void openListOurs(benchmark::State &state)
{
    try {
        EmployeeLookup lookup;
        for (auto _ : state)
            lookup.openList();
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// Every keystroke after the first of a list: the search compares the keys made at the first.
void keystrokeOurs(benchmark::State &state)
{
    try {
        EmployeeLookup lookup;
        lookup.openList();
        lookup.prepareKeystroke();
        for (auto _ : state) {
            state.PauseTiming();
            lookup.rewind();
            state.ResumeTiming();
            lookup.lastKey();
        }
        if (!lookup.onLastRow())
            state.SkipWithError("the search did not land on the last row");
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// The first keystroke after the list is opened pays for its keys: every row's text converted,
// trimmed and folded once. No pair: the plain scan has nothing to prepare.
void firstKeystrokeOurs(benchmark::State &state)
{
    try {
        EmployeeLookup lookup;
        lookup.openList();
        lookup.prepareKeystroke();
        for (auto _ : state) {
            state.PauseTiming();
            lookup.openList();
            lookup.rewind();
            state.ResumeTiming();
            lookup.lastKey();
        }
        if (!lookup.onLastRow())
            state.SkipWithError("the search did not land on the last row");
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// ---- raw ----------------------------------------------------------------------------------

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, benchmark::State &state)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return nullptr;
    }
    return stmt;
}

int stepAll(sqlite3_stmt *stmt)
{
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_double(stmt, 0));
        for (int c = 1; c < 5; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_reset(stmt);
    return rows;
}

void openListRaw(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (sqlite3_stmt *stmt = prepare(db, kEmployeeLookup.join(QStringLiteral("\r\n")), state)) {
        for (auto _ : state)
            benchmark::DoNotOptimize(stepAll(stmt));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

// The same search as a scan in memory: the list's contract numbers as the C API gives them,
// held once, and the first that begins with the text in any letter case (ASCII).
void keystrokeRaw(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::vector<std::string> contracts;
    if (sqlite3_stmt *all = prepare(db, kEmployeeLookup.join(QStringLiteral("\r\n")), state)) {
        while (sqlite3_step(all) == SQLITE_ROW)
            contracts.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(all, 3)),
                                   static_cast<size_t>(sqlite3_column_bytes(all, 3)));
        sqlite3_finalize(all);
    }
    sqlite3_close(db);
    if (contracts.size() != kContracts) {
        state.SkipWithError("the list is not every contract");
        return;
    }
    const std::string key = contracts.back();
    const auto found = [&contracts](const std::string &text) {
        for (size_t row = 0; row < contracts.size(); ++row) {
            const std::string &contract = contracts[row];
            if (contract.size() >= text.size()
                && sqlite3_strnicmp(contract.data(), text.data(), static_cast<int>(text.size())) == 0)
                return row;
        }
        return contracts.size();
    };
    for (auto _ : state) {
        const size_t row = found(key);
        benchmark::DoNotOptimize(row);
        if (row != kContracts - 1)
            state.SkipWithError("the scan did not land on the last row");
    }
}

BENCHMARK(openListOurs)->Name("employee_lookup_list_100000_contracts/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(openListRaw)->Name("employee_lookup_list_100000_contracts/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeOurs)->Name("search_keystroke_to_last_of_100000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeRaw)->Name("search_keystroke_to_last_of_100000/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(firstKeystrokeOurs)
    ->Name("search_first_keystroke_of_a_list_to_last_of_100000")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::RecordingDialogs::Scope dialogs;
    return bench::runAndCompare(argc, argv, {{"employee_lookup_list_100000_contracts", 1.5}}, 2.0);
}
