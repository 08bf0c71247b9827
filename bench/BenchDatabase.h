#pragma once
// The generated database the benchmarks read: made once per process in a temporary folder;
// the distribution screen's data module set up on it as the screen sets it up, without a
// window; and the same file through SQLite's C API for the raw baselines.
// Threading: the thread that runs the benchmarks (the user-interface thread).
#include "suite/server/AppServer.h"
#include "platform/ui/RecordingDialogs.h"

#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TDtmNmDiZem;
namespace testsupport {
class ModuleSession;
class StubScreen;
}

namespace bench {

// A SQLite file with the demo's base data plus `employees` employees and `rows`
// distribution rows (see demo::createGeneratedDatabase). Made on first use; the file lives
// until the process ends.
QString generatedDatabase(int employees, int rows);

// The application server of a desktop on that file.
std::unique_ptr<server::AppServer> connectTo(const QString &path);

// The company the generated rows belong to, also the accounting company of their tree.
inline constexpr int kCompany = 5;

// TDtmNmDiZem on its own application server: company kCompany chosen, user DEMO, each post
// sent to the server at once, boxes recorded instead of shown. Needs a QApplication.
// Ownership: owns the server, the modules (through a Qt owner) and the stand-in screen; the
// modules go before the server.
class ModuleSession {
public:
    explicit ModuleSession(const QString &path);
    ~ModuleSession();
    ModuleSession(const ModuleSession &) = delete;
    ModuleSession &operator=(const ModuleSession &) = delete;

    TDtmNmDiZem &module() const;
    testsupport::StubScreen &screen() const;
    ui::RecordingDialogs &dialogs() const { return *m_dialogs; }
    server::AppServer &server() const { return *m_server; }

    // Drops what the stand-in screen and the dialog recorder kept of the last operations,
    // so that a long run does not grow them.
    void forgetRecorded() const;

private:
    std::unique_ptr<server::AppServer> m_server;
    ui::RecordingDialogs::Scope m_dialogs;
    std::unique_ptr<testsupport::ModuleSession> m_modules;
};

// One connection through SQLite's C API, opened with the flags the server opens its own
// with; statements prepared once, finalised with it. Failures raise core::Error with
// SQLite's message.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Kept until the connection closes; reset and re-bound by the caller.
    sqlite3_stmt *prepare(const QString &sql);
    // Steps a reset statement to its end; raises on an error of the engine.
    void run(sqlite3_stmt *statement) const;
    // Runs a text once, without keeping a statement.
    void execute(const char *sql) const;

private:
    [[noreturn]] void raise(const QString &what) const;

    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

} // namespace bench
