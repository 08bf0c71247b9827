// Entering and saving one row in a company of 100 000 distribution rows: a new row of an
// existing contract entered field by field through the data module (the person's active
// contract and the names the row shows looked up as the fields are set), posted (its checks
// before the save: tree pairs, contract, next running number, share total), then stored by the
// application server in one transaction (write lock, INSERT, the server's own share total,
// COMMIT). Beside it the same work through SQLite's C API: the active contract and each name
// looked up once, then the save's statements. The row is removed again outside the timed part,
// so every save meets the same table.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "store/DNmDiZem.h"
#include "suite/demo/DemoData.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QDateTime>
#include <chrono>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
constexpr double kFirstPerson = 10000000;
// An existing contract of company 5 and the identification it belongs to.
struct Contract {
    double person;
    QByteArray number;
};
// Every generated contract holds one row: at 80 % when its index % 5 == 4, else at 100 %.
// Only the full ones are used (fullContract(n): the n-th of them), so a share this small
// keeps the total within 100.001 and neither the refusal nor the warning below 100 comes up.
constexpr double kShare = 0.0005;
Contract fullContract(int n)
{
    const int index = n / 4 * 5 + n % 4;
    return {kFirstPerson + index, QStringLiteral("G%1").arg(index + 1, 7, 10, QLatin1Char('0')).toLatin1()};
}
const Contract kFirstContract = fullContract(0);
// The saves of one benchmark: all for the first contract, or each for the next contract. The
// second is what a user entering distributions meets: the module's contract lookup writes
// the identification into its command, so every new person is a command the server has not
// prepared yet.
enum class People { Same, NextEachSave };
constexpr int kFullContracts = kRows / 5 * 4;
Contract contractOfSave(People people, int save)
{
    return people == People::Same ? kFirstContract : fullContract(1 + save % (kFullContracts - 1));
}
// Nodes of company 5's tree, as consecutive and code.
struct Node {
    const char *consecutiveField;
    int consecutive;
    const char *codeField;
    const char *code;
};
constexpr Node kNodes[] = {{"ARB_SUCU", 3, "ARB_CSUC", "02"},
                           {"ARB_PROY", 12, "ARB_CPRO", "P003"},
                           {"ARB_AREA", 21, "ARB_CARE", "02"}};
// What the desktop opens before it saves: a few rows, not the company's 100 000.
const QString kOpenCommand = QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE <= 10");

// One row per contract, all in company 5.
QString database() { return bench::generatedDatabase(kRows, kRows); }

// ---- ours ---------------------------------------------------------------------------------

class ModuleSave {
public:
    ModuleSave() : m_session(database()), m_rows(m_session.module().QryNmDiZem)
    {
        m_rows.setSql({kOpenCommand});
        m_rows.open();
    }

    // The row as the lookups fill it: identification, contract, each tree line's
    // consecutive before its code (the editors check them as they are left), the share.
    void enterRow(const Contract &contract)
    {
        m_rows.append();
        field("TIP_TERC").setAsString(QStringLiteral("E"));
        field("COD_EMPL").setAsFloat(contract.person); // its check fills NRO_CONT from the active contract
        field("NRO_CONT").setAsString(QString::fromLatin1(contract.number));
        for (const Node &node : kNodes) {
            field(node.consecutiveField).setAsInteger(node.consecutive);
            field(node.codeField).setAsString(QString::fromLatin1(node.code));
        }
        field("DIS_PORC").setAsFloat(kShare);
    }

    void post() { m_rows.post(); }

    // Deletes the saved row through the server again, as the screen would.
    void removeSaved()
    {
        m_rows.deleteRecord();
        m_session.forgetRecorded();
    }

    // One save and its removal, checked: the row is stored with the next running number
    // and is gone again afterwards.
    void check()
    {
        const auto stored = [this] {
            return m_session.server()
                .backend()
                .query(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = ?1"),
                       {kRows + 1})
                .rows.front()
                .front()
                .toInt();
        };
        enterRow(kFirstContract);
        post();
        if (field("RMT_DISE").asInteger() != kRows + 1 || stored() != 1)
            throw core::Error(QStringLiteral("the saved row is not running number %1").arg(kRows + 1));
        if (!m_session.dialogs().boxes().empty())
            throw core::Error(QStringLiteral("the save showed a box: ") + m_session.dialogs().texts().join(u'|'));
        removeSaved();
        if (stored() != 0)
            throw core::Error(QStringLiteral("the saved row was not removed"));
    }

private:
    db::Field &field(const char *name) { return m_rows.fieldByName(QString::fromLatin1(name)); }

    bench::ModuleSession m_session;
    SClientDataSet &m_rows;
};

void saveRowOurs(benchmark::State &state, People people)
{
    try {
        ModuleSave save;
        save.check();
        int saves = 0;
        // Of the time, entering the row (every field set re-runs the derived names), as the
        // counter entry_us.
        std::chrono::steady_clock::duration entering{};
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            save.enterRow(contractOfSave(people, saves++));
            entering += std::chrono::steady_clock::now() - start;
            save.post();
            state.PauseTiming();
            save.removeSaved();
            state.ResumeTiming();
        }
        state.counters["entry_us"] = benchmark::Counter(
            std::chrono::duration<double, std::micro>(entering).count(), benchmark::Counter::kAvgIterations);
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// ---- raw ----------------------------------------------------------------------------------

QString lines(std::initializer_list<const char *> texts)
{
    QString text;
    for (const char *line : texts)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return text;
}

class RawSave {
public:
    RawSave() : m_db(database())
    {
        // The commands exactly as the module and the server send them.
        QObject owner;
        const TDtmNmDiZem &module = *new TDtmNmDiZem(&owner);
        m_contract = m_db.prepare(module.QryNmContr.commandText());
        m_highest = m_db.prepare(lines({"SELECT MAX(RMT_DISE) AS MAXIMO FROM NM_DIZEM", "WHERE COD_EMPR = 5"}));
        m_desktopTotal = m_db.prepare(lines({"SELECT SUM(DIS_PORC) AS DIS_PORC FROM NM_DIZEM",
                                             "WHERE COD_EMPR = :CODEMPR", "  AND COD_EMPL = :CODEMPL",
                                             "  AND NRO_CONT = :NROCONT", "  AND TIP_TERC = 'E'",
                                             "  AND RMT_DISE <> :RMTDISE"}));
        m_begin = m_db.prepare(QStringLiteral("BEGIN IMMEDIATE"));
        m_insert = m_db.prepare(insertCommand(module));
        m_serverTotal = m_db.prepare(QStringLiteral("SELECT SUM(DIS_PORC) FROM NM_DIZEM WHERE COD_EMPR = ?1 AND "
                                                    "COD_EMPL = ?2 AND NRO_CONT = ?3 AND TIP_TERC = 'E' AND RMT_DISE <> ?4"));
        m_commit = m_db.prepare(QStringLiteral("COMMIT"));
        m_activeContract = m_db.prepare(
            lines({"select nro_cont from nm_contr", "where cod_empr = ?1", "  and cod_empl = ?2", "  and ind_acti = 'A'"}));
        m_personName = m_db.prepare(module.QryBiEmple.commandText());
        m_nodeNames[0] = m_db.prepare(module.QryIcArbSu.commandText());
        m_nodeNames[1] = m_db.prepare(module.QryIcArbPr.commandText());
        m_nodeNames[2] = m_db.prepare(module.QryIcArbAr.commandText());
        m_remove = m_db.prepare(QStringLiteral("DELETE FROM NM_DIZEM WHERE COD_EMPR = ?1 AND RMT_DISE = ?2"));
        m_stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    }

    // What entering the row needs: the person's active contract, the person's name and each
    // tree node's name, once each.
    void enter(const Contract &contract)
    {
        m_saved = contract; // bound below without a copy
        sqlite3_reset(m_activeContract);
        sqlite3_bind_int(m_activeContract, 1, bench::kCompany);
        sqlite3_bind_double(m_activeContract, 2, contract.person);
        if (sqlite3_step(m_activeContract) != SQLITE_ROW)
            throw core::Error(QStringLiteral("no active contract"));
        benchmark::DoNotOptimize(sqlite3_column_text(m_activeContract, 0));
        m_db.run(m_activeContract);
        sqlite3_reset(m_personName);
        sqlite3_bind_int(m_personName, 1, bench::kCompany);
        sqlite3_bind_double(m_personName, 2, contract.person);
        readFirstRow(m_personName);
        for (size_t i = 0; i < std::size(kNodes); ++i) {
            sqlite3_reset(m_nodeNames[i]);
            sqlite3_bind_int(m_nodeNames[i], 1, bench::kCompany);
            sqlite3_bind_text(m_nodeNames[i], 2, kNodes[i].code, -1, SQLITE_STATIC);
            readFirstRow(m_nodeNames[i]);
        }
    }

    void save()
    {
        sqlite3_reset(m_contract);
        sqlite3_bind_int(m_contract, 1, bench::kCompany);
        bindContract(m_contract, 2);
        if (sqlite3_step(m_contract) != SQLITE_ROW)
            throw core::Error(QStringLiteral("no such contract"));
        benchmark::DoNotOptimize(sqlite3_column_double(m_contract, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(m_contract, 1));
        benchmark::DoNotOptimize(sqlite3_column_int(m_contract, 2));
        m_db.run(m_contract);

        sqlite3_reset(m_highest);
        if (sqlite3_step(m_highest) != SQLITE_ROW)
            throw core::Error(QStringLiteral("no highest running number"));
        m_number = sqlite3_column_int(m_highest, 0) + 1;
        m_db.run(m_highest);

        checkTotal(m_desktopTotal);

        sqlite3_reset(m_begin);
        m_db.run(m_begin);
        try {
            insert();
            checkTotal(m_serverTotal);
            sqlite3_reset(m_commit);
            m_db.run(m_commit);
        } catch (...) {
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void removeSaved()
    {
        sqlite3_reset(m_remove);
        sqlite3_bind_int(m_remove, 1, bench::kCompany);
        sqlite3_bind_int(m_remove, 2, m_number);
        m_db.run(m_remove);
        if (sqlite3_changes(m_db.handle()) != 1)
            throw core::Error(QStringLiteral("the saved row was not removed"));
    }

private:
    // Every data field of the module's rows, in their order, as the server writes a new row.
    static QString insertCommand(const TDtmNmDiZem &module)
    {
        QStringList names, markers;
        for (const db::Field &field : module.QryNmDiZem.fields())
            if (field.kind() == db::FieldKind::Data) {
                names << field.fieldName();
                markers << QStringLiteral("?%1").arg(names.size());
            }
        return QStringLiteral("INSERT INTO NM_DIZEM (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    }

    void insert()
    {
        sqlite3_stmt *s = m_insert;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s); // the columns the row leaves empty are bound as null
        const auto text = [s](int at, const char *value) { sqlite3_bind_text(s, at, value, -1, SQLITE_STATIC); };
        text(1, demo::kDemoUser);
        sqlite3_bind_text(s, 2, m_stamp.constData(), static_cast<int>(m_stamp.size()), SQLITE_STATIC);
        text(3, "A");
        sqlite3_bind_int(s, 4, bench::kCompany);
        bindContract(s, 5);
        for (int i = 0; i < 3; ++i) {
            sqlite3_bind_int(s, 7 + 2 * i, kNodes[i].consecutive);
            text(8 + 2 * i, kNodes[i].code);
        }
        sqlite3_bind_double(s, 13, kShare);
        text(14, "E");
        sqlite3_bind_int(s, 16, m_number); // 15 COD_CCOS, 17 NRO_PRES ... 20 FEC_FINA: null
        m_db.run(s);
    }

    // The identification at `at`, the contract number after it.
    void bindContract(sqlite3_stmt *statement, int at) const
    {
        sqlite3_bind_double(statement, at, m_saved.person);
        sqlite3_bind_text(statement, at + 1, m_saved.number.constData(), static_cast<int>(m_saved.number.size()),
                          SQLITE_STATIC);
    }

    void readFirstRow(sqlite3_stmt *statement)
    {
        if (sqlite3_step(statement) != SQLITE_ROW)
            throw core::Error(QStringLiteral("no name for %1").arg(QString::fromUtf8(sqlite3_sql(statement))));
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        m_db.run(statement);
    }

    void checkTotal(sqlite3_stmt *total)
    {
        sqlite3_reset(total);
        sqlite3_bind_int(total, 1, bench::kCompany);
        bindContract(total, 2);
        sqlite3_bind_int(total, 4, m_number);
        if (sqlite3_step(total) != SQLITE_ROW)
            throw core::Error(QStringLiteral("no share total"));
        if (kShare + sqlite3_column_double(total, 0) > 100.001)
            throw core::Error(QStringLiteral("the share total is above 100"));
        m_db.run(total);
    }

    bench::RawDatabase m_db;
    sqlite3_stmt *m_contract = nullptr, *m_highest = nullptr, *m_desktopTotal = nullptr, *m_begin = nullptr,
                 *m_insert = nullptr, *m_serverTotal = nullptr, *m_commit = nullptr, *m_remove = nullptr,
                 *m_activeContract = nullptr, *m_personName = nullptr;
    sqlite3_stmt *m_nodeNames[std::size(kNodes)] = {};
    QByteArray m_stamp;
    Contract m_saved;
    int m_number = 0;
};

void saveRowRaw(benchmark::State &state, People people)
{
    try {
        RawSave save;
        int saves = 0;
        for (auto _ : state) {
            save.enter(contractOfSave(people, saves++));
            save.save();
            state.PauseTiming();
            save.removeSaved();
            state.ResumeTiming();
        }
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK_CAPTURE(saveRowOurs, same, People::Same)
    ->Name("enter_and_save_row_in_100000/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(saveRowRaw, same, People::Same)->Name("enter_and_save_row_in_100000/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(saveRowOurs, next, People::NextEachSave)
    ->Name("enter_and_save_row_in_100000_new_person/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(saveRowRaw, next, People::NextEachSave)
    ->Name("enter_and_save_row_in_100000_new_person/raw")
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 3.0);
}
