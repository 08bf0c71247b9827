// An import of 10 000 lines for 5 000 contracts (two lines each, 60 and 40) into a company of
// 5 000 stored rows: the CSV file read and parsed, every line checked as a save checks it, the
// share rule over each contract as it will be, and one save of all the rows by the server
// (its write lock, running numbers and share rule). Beside it the same rows inserted raw
// through SQLite's C API in one transaction. The rows are removed again outside the timed part,
// so every run meets the same table.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "exchange/Import.h"
#include "store/DNmDiZem.h"
#include "suite/demo/DemoData.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr int kEmployees = 10000;
constexpr int kStoredRows = 5000;  // of the first 5 000 contracts
constexpr int kFirstContract = 5000; // the file's contracts: 5 000 to 9 999, with no rows yet
constexpr int kContracts = 5000;
constexpr int kLines = 2 * kContracts;
constexpr double kFirstPerson = 10000000;
constexpr double kShares[] = {60, 40};

QString database() { return bench::generatedDatabase(kEmployees, kStoredRows); }

QByteArray contractNumber(int index) { return QStringLiteral("G%1").arg(index + 1, 7, 10, QLatin1Char('0')).toLatin1(); }

// The file the clerk made: the screen's columns, a node of company 5's tree for each line.
QString importFile()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("reparto.csv"));
    if (QFile::exists(path))
        return path;
    QByteArray text = "TIP_TERC;COD_EMPL;NRO_CONT;ARB_SUCU;ARB_CSUC;ARB_PROY;ARB_CPRO;ARB_AREA;ARB_CARE;DIS_PORC;COD_CCOS\r\n";
    for (int c = kFirstContract; c < kFirstContract + kContracts; ++c)
        for (double share : kShares)
            text += "E;" + QByteArray::number(qint64(kFirstPerson) + c) + ';' + contractNumber(c) + ";3;02;12;P003;21;02;"
                    + QByteArray::number(share) + ";10\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw core::Error(QStringLiteral("Cannot write %1").arg(path));
    return path;
}

void removeImported(bench::RawDatabase &db)
{
    db.execute("DELETE FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE > 5000");
}

int importedRows(bench::RawDatabase &db)
{
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db.handle(), "SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE > 5000", -1, &count,
                       nullptr);
    sqlite3_step(count);
    const int rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    return rows;
}

void importOurs(benchmark::State &state)
{
    try {
        const QString file = importFile();
        bench::ModuleSession session(database());
        bench::RawDatabase cleaner(database());
        removeImported(cleaner);
        for (auto _ : state) {
            const exchange::ImportResult result = exchange::importFile(session.module(), file, {});
            state.PauseTiming();
            if (!result.accepted || importedRows(cleaner) != kLines)
                throw core::Error(QStringLiteral("the import did not store its %1 rows: %2").arg(kLines).arg(result.answer.left(400)));
            removeImported(cleaner);
            session.forgetRecorded();
            state.ResumeTiming();
        }
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

void importRaw(benchmark::State &state)
{
    try {
        bench::RawDatabase db(database());
        removeImported(db);
        QObject owner;
        const TDtmNmDiZem &module = *new TDtmNmDiZem(&owner);
        QStringList names, markers;
        for (const db::Field &field : module.QryNmDiZem.fields())
            if (field.kind() == db::FieldKind::Data) {
                names << field.fieldName();
                markers << QStringLiteral("?%1").arg(names.size());
            }
        sqlite3_stmt *insert = db.prepare(QStringLiteral("INSERT INTO NM_DIZEM (%1) VALUES (%2)")
                                              .arg(names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
        const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        std::vector<QByteArray> contracts;
        for (int c = kFirstContract; c < kFirstContract + kContracts; ++c)
            contracts.push_back(contractNumber(c));
        for (auto _ : state) {
            db.execute("BEGIN IMMEDIATE");
            int number = kStoredRows;
            for (int c = 0; c < kContracts; ++c)
                for (double share : kShares) {
                    sqlite3_reset(insert);
                    sqlite3_clear_bindings(insert);
                    const auto text = [insert](int at, const char *value) {
                        sqlite3_bind_text(insert, at, value, -1, SQLITE_STATIC);
                    };
                    text(1, demo::kDemoUser);
                    sqlite3_bind_text(insert, 2, stamp.constData(), static_cast<int>(stamp.size()), SQLITE_STATIC);
                    text(3, "A");
                    sqlite3_bind_int(insert, 4, bench::kCompany);
                    sqlite3_bind_double(insert, 5, kFirstPerson + kFirstContract + c);
                    sqlite3_bind_text(insert, 6, contracts[size_t(c)].constData(), -1, SQLITE_STATIC);
                    sqlite3_bind_int(insert, 7, 3);
                    text(8, "02");
                    sqlite3_bind_int(insert, 9, 12);
                    text(10, "P003");
                    sqlite3_bind_int(insert, 11, 21);
                    text(12, "02");
                    sqlite3_bind_double(insert, 13, share);
                    text(14, "E");
                    sqlite3_bind_int(insert, 15, 10);
                    sqlite3_bind_int(insert, 16, ++number); // 17 NRO_PRES ... 20 FEC_FINA: null
                    db.run(insert);
                }
            db.execute("COMMIT");
            state.PauseTiming();
            if (importedRows(db) != kLines)
                throw core::Error(QStringLiteral("the raw insert did not store its rows"));
            removeImported(db);
            state.ResumeTiming();
        }
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK(importOurs)->Name("import_10000_lines/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(importRaw)->Name("import_10000_lines/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 3.0);
}
