#pragma once
// Where the demo data goes: a database reached through its own C API. The data code only
// speaks to this interface, so the same data lands in SQLite or PostgreSQL.
// Threading: one thread at a time. Ownership: a sink owns its connection and statements.
#include "suite/demo/Export.h"
#include "suite/demo/Schema.h"
#include "platform/db/Packet.h"

#include <QStringList>
#include <vector>

namespace demo {

class DEMO_EXPORT Sink {
public:
    virtual ~Sink();

    virtual Dialect dialect() const = 0;

    // One statement without parameters (DDL).
    virtual void execute(const QString &sql) = 0;
    // Rows of a schema table; each row holds one cell per named column (see db::Packet for
    // the cell types). Columns are typed by the schema, so fixed-length text and date-times
    // are stored exactly as the application server stores them.
    virtual void insertRows(const QString &table, const QStringList &columns, const std::vector<db::Row> &rows) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
};

} // namespace demo
