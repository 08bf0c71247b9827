#pragma once
// The suite's schema: every table the plug-in reads or writes, and the users, their
// companies, the programs and the notes that the framework needs. Described once, rendered
// as DDL for each engine (the only difference: SQLite compares fixed-length text without
// trailing blanks through the RTRIM collation, as CHAR comparison does elsewhere).
#include "suite/demo/Export.h"
#include "platform/db/FieldType.h"

#include <QStringList>
#include <vector>

namespace demo {

enum class Dialect { SQLite, PostgreSQL };

struct ColumnDef {
    QString name;
    db::FieldType type;
    int size = 0;
    bool notNull = false;
};

// A named condition every row of a table must meet, in SQL that both engines read alike.
struct CheckDef {
    QString name;
    QString condition;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<CheckDef> checks = {};
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
};

DEMO_EXPORT const std::vector<TableDef> &tables();
DEMO_EXPORT const std::vector<IndexDef> &indexes();
DEMO_EXPORT const TableDef &table(const QString &name); // raises core::Error when unknown
// The types of the named columns of the table (any letter case), in the order named; raises
// core::Error for a column the table does not have.
DEMO_EXPORT std::vector<db::FieldType> columnTypes(const TableDef &table, const QStringList &columns);

// CREATE TABLE and CREATE INDEX statements, in dependency order; on PostgreSQL then the
// function the clients' text upper-cases with (server::kUpperFunction).
DEMO_EXPORT QStringList createStatements(Dialect dialect);
DEMO_EXPORT QString upperFunctionStatement();
DEMO_EXPORT QString columnTypeSql(const ColumnDef &column, Dialect dialect);

} // namespace demo
