// The employee lookup of the capture dialog over 100 000 contracts: opening its list (the
// dialog's dataset re-run with no condition, titles set, the grid reset), and one keystroke
// of the incremental search that lands on the last row. Beside them the same SELECT stepped
// through SQLite's C API, and the search done by SQLite itself on the same rows.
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

// The same search by SQLite: the contract that begins with the text, in any letter case.
void keystrokeRaw(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const QString sql = kEmployeeLookup.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n  AND B.NRO_CONT LIKE ?1 || '%'");
    QByteArray key;
    if (sqlite3_stmt *all = prepare(db, kEmployeeLookup.join(QStringLiteral("\r\n")), state)) {
        while (sqlite3_step(all) == SQLITE_ROW)
            key = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(all, 3)));
        sqlite3_finalize(all);
    }
    if (sqlite3_stmt *stmt = prepare(db, sql, state)) {
        for (auto _ : state) {
            sqlite3_bind_text(stmt, 1, key.constData(), -1, SQLITE_STATIC);
            if (stepAll(stmt) != 1)
                state.SkipWithError("the search found no single row");
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

BENCHMARK(openListOurs)->Name("employee_lookup_open/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(openListRaw)->Name("employee_lookup_open/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeOurs)->Name("incremental_search_to_last_row/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeRaw)->Name("incremental_search_to_last_row/raw")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::RecordingDialogs::Scope dialogs;
    return bench::runAndCompare(argc, argv, 2.0);
}
