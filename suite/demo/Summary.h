#pragma once
// How many rows each company holds, table by table, in a demo database file: what
// `quelvo-demo --summary` prints.
#include "suite/demo/Export.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace demo {

struct CompanyRows {
    int company = 0;
    QString name;                    // NOM_EMPR; empty when GN_EMPRE has no row for it
    std::map<QString, qint64> rows;  // per table name; tables without its rows are absent
};

struct DatabaseSummary {
    QStringList companyTables;                          // tables with a company column, in schema order
    std::vector<CompanyRows> companies;                 // by company code
    std::vector<std::pair<QString, qint64>> otherTables; // tables without a company column
};

// Reads a SQLite file of the demo schema (opened read-only). The company column is COD_EMPR
// (any letter case), or EMP_CODI for the accounting tree. Raises core::Error when the file
// is missing or is no database of this schema.
DEMO_EXPORT DatabaseSummary summarizeSqliteFile(const QString &path);

// The summary as a text table, one line per table, one column per company.
DEMO_EXPORT QString formatSummary(const DatabaseSummary &summary);

} // namespace demo
