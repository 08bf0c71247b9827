#pragma once
// How cells are written to and read from SQLite, in one place for the server and the demo
// writer. Date-times are stored as text "yyyy-MM-dd HH:mm:ss" (".zzz" added only when the
// milliseconds are not zero), so equal moments are equal texts.
#include "platform/db/ColumnStore.h"
#include "platform/db/FieldType.h"
#include "platform/db/Packet.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace server {

QByteArray sqliteDateTimeText(const QDateTime &value);
// Reads the stored text forms back; an invalid QDateTime when the text is no moment.
QDateTime parseSqliteDateTime(const char *text, int length);
// The same moment as the milliseconds of its wall clock since 1970-01-01T00:00 (its date and
// time as if they were UTC); false when the text is no moment.
bool parseSqliteWallClock(const char *text, int length, qint64 *wallMsecs);
// A moment of the local wall clock, built without asking the C library for the zone on
// every call (see the definition). Compare moments with ==; format them with explicit
// patterns (no zone suffix).
QDateTime localWallTime(QDate date, QTime time);
// The local offset from UTC (seconds) localWallTime gives the moments of that hour of a
// valid date.
int localOffsetFromUtc(QDate date, int hour);

// Room for the bytes of the texts bound to a run of a statement, so that SQLite binds them
// without a copy of its own (SQLITE_STATIC): a save of thousands of rows binds a dozen texts in
// each. The room must outlive the bindings: a server's own run makes it before the guard that
// clears them; a client's statement keeps its own (see SqliteStatement). A text it has no room
// for is bound with SQLite's copy.
// Threading: that of its statement. Ownership: the bytes are those of SqliteTextRoom.
class SqliteBoundTexts {
public:
    SqliteBoundTexts(const SqliteBoundTexts &) = delete;
    SqliteBoundTexts &operator=(const SqliteBoundTexts &) = delete;

    // size bytes that stay put while the room lives and is not cleared; nullptr when full.
    char *take(qsizetype size)
    {
        if (size > m_capacity - m_used)
            return nullptr;
        char *room = m_bytes + m_used;
        m_used += size;
        return room;
    }
    // Gives back the bytes of the last take(), unused.
    void giveBack(qsizetype size) { m_used -= size; }
    // For the next run, whose texts are bound anew.
    void clear() { m_used = 0; }

protected:
    SqliteBoundTexts(char *bytes, qsizetype capacity) : m_bytes(bytes), m_capacity(capacity) {}
    ~SqliteBoundTexts() = default;

private:
    char *m_bytes;
    qsizetype m_capacity;
    qsizetype m_used = 0;
};

template <qsizetype Size>
class SqliteTextRoom final : public SqliteBoundTexts {
public:
    SqliteTextRoom() : SqliteBoundTexts(m_room, Size) {}

private:
    char m_room[Size];
};

// A client's statement binds a few short codes and names.
using SqliteClientTexts = SqliteTextRoom<256>;

// Binds a cell (see db::Packet) to a parameter position (1-based). Null binds NULL;
// fixed-length text is bound without its trailing blanks. Text goes into texts when given and
// it has room, else SQLite copies it.
void bindSqliteValue(sqlite3_stmt *stmt, int position, const QVariant &value,
                     db::FieldType type = db::FieldType::Unknown, SqliteBoundTexts *texts = nullptr);

// Reads column `column` of the current row as a cell of the given type; Unknown reads the
// value by its storage class.
QVariant readSqliteValue(sqlite3_stmt *stmt, int column, db::FieldType type);

// Reads the rows of a result into a store of its columns, each cell read as readSqliteValue
// reads it, without a variant for a cell of the column's own type. How each column is read is
// worked out once, from the columns' types, not once a cell.
// Threading: that of its statement. Ownership: holds the columns' places only.
class SqliteRowReader {
public:
    SqliteRowReader() = default;
    explicit SqliteRowReader(const std::vector<db::Column> &columns);
    // Appends the current row of stmt, whose columns are those given, to a store of them.
    void append(db::ColumnStore &store, sqlite3_stmt *stmt) const;

private:
    // The columns by how they are read, text first: the row's cells are put at their places,
    // a kind at a time, without a question of type per cell.
    std::vector<int> m_texts, m_integers, m_floats, m_moments, m_untyped, m_others; // others: blobs
    std::vector<db::FieldType> m_types; // by column
};

// The field type and size that a declared column type ("CHAR(8)", "DOUBLE PRECISION", ...)
// stands for; Unknown for an expression without a declared type.
db::FieldType fieldTypeOfDeclared(const char *declaredType, int *size);

// Reads the cells of one result column row after row, sharing what repeats: a text met
// among the recent ones of the column is the same QString (one allocation for the many
// rows of one code), and each distinct moment is made once (a local date-time costs a
// time-zone lookup to make). Gives what readSqliteValue gives.
// Threading: one reader per column of one run. Ownership: holds copies of cell values only.
class SqliteColumnReader {
public:
    explicit SqliteColumnReader(db::FieldType type);
    // Appends the cell of the current row to the row being built.
    void append(sqlite3_stmt *stmt, int column, db::Row &row);

private:
    struct TextSlot {
        std::string text;
        QVariant value;
    };
    void appendText(const char *text, size_t length, db::Row &row);
    QVariant fromText(const char *text, size_t length);
    QDateTime moment(const char *text, int length);

    db::FieldType m_type;
    bool m_sharing = true;
    int m_looked = 0;
    int m_found = 0;
    int m_unshared = 0;
    std::vector<TextSlot> m_slots;
    QHash<quint64, QDateTime> m_moments;
};

} // namespace server
