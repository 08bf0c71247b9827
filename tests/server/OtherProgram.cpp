// Another program on a database file, as the sqlite3 shell would be: plain SQLite with its
// own locking, none of the suite's code. Runs the statements and prints every result row,
// its cells joined by '|' (NULL as empty), one row a line.
//
// quelvo-test-sqlite [--no-wait] DATABASE SQL
//
// --no-wait: a lock held by another connection fails the statement at once ("database is
// locked") instead of after SQLite's busy timeout of 5 s.
// Exit code: 0 when every statement ran; 1 with SQLite's message on stderr otherwise.
#include <sqlite3.h>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBusyTimeoutMs = 5000;

int printRow(void *, int columns, char **cells, char **)
{
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            std::fputc('|', stdout);
        if (cells[i])
            std::fputs(cells[i], stdout);
    }
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool wait = !(argc == 4 && std::strcmp(argv[1], "--no-wait") == 0);
    if (argc != (wait ? 3 : 4)) {
        std::fputs("usage: quelvo-test-sqlite [--no-wait] DATABASE SQL\n", stderr);
        return 1;
    }
    const char *const database = argv[argc - 2];
    const char *const sql = argv[argc - 1];
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(database, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "quelvo-test-sqlite: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, wait ? kBusyTimeoutMs : 0);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, printRow, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "quelvo-test-sqlite: %s\n", error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    // Its close is what a program's exit does: the last connection of all checkpoints.
    if (sqlite3_close(db) != SQLITE_OK) {
        std::fputs("quelvo-test-sqlite: the connection did not close\n", stderr);
        return 1;
    }
    return rc == SQLITE_OK ? 0 : 1;
}
