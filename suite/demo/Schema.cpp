/*
 * Holds the schema as plain data and turns it into DDL. Small builders make typed columns, two
 * build functions list the tables and the indexes, and each list is made once, on first use, and
 * shared read-only from then on. createStatements() walks both lists and renders each column
 * through columnTypeSql(), which holds the engine-specific type names. table() and columnTypes()
 * look names up in the same lists, so code that loads rows types its cells as the tables were
 * created. These lookups ignore letter case, and the DDL writes names unquoted.
 */
#include "suite/demo/Schema.h"
#include "suite/server/Backend.h"
#include "platform/core/Error.h"

#include <algorithm>

namespace demo {

using db::FieldType;

namespace {
// The size is the declared length: fixed("COD_USUA", 8, true) ends as CHAR(8) NOT NULL, with the
// RTRIM collation in between on SQLite.
ColumnDef fixed(const char *name, int size, bool notNull = false) { return {QString::fromLatin1(name), FieldType::FixedChar, size, notNull}; }
// Size 0 means no limit: text("TEX_NOTA", 0) becomes TEXT, while text("NOM_EMPR", 60) becomes
// VARCHAR(60).
ColumnDef text(const char *name, int size, bool notNull = false) { return {QString::fromLatin1(name), FieldType::String, size, notNull}; }
ColumnDef smallint(const char *name, bool notNull = false) { return {QString::fromLatin1(name), FieldType::SmallInt, 0, notNull}; }
ColumnDef integer(const char *name, bool notNull = false) { return {QString::fromLatin1(name), FieldType::Integer, 0, notNull}; }
ColumnDef real(const char *name, bool notNull = false) { return {QString::fromLatin1(name), FieldType::Float, 0, notNull}; }
ColumnDef moment(const char *name, bool notNull = false) { return {QString::fromLatin1(name), FieldType::DateTime, 0, notNull}; }
// Takes no notNull flag, so a blob column accepts null.
ColumnDef blob(const char *name) { return {QString::fromLatin1(name), FieldType::Blob, 0, false}; }

// Every primary key column is also marked not null, because SQLite, unlike PostgreSQL, lets nulls
// into keys such as these unless the column forbids them. NM_DIZEM has an empty key list and gets
// no PRIMARY KEY; its uniqueness comes from the index NM_DIZEM_RMT. No table refers to another by
// a foreign key, so the DDL would work in another order, but the summary prints its tables in this
// one.
std::vector<TableDef> buildTables()
{
    return {
        {QStringLiteral("GN_EMPRE"),
         {smallint("COD_EMPR", true), text("NOM_EMPR", 60), text("NIT_EMPR", 20), fixed("INI_EMPR", 10),
          smallint("COD_EMSE"), blob("BMP_REPO")},
         {QStringLiteral("COD_EMPR")}},
        {QStringLiteral("GN_USUAR"),
         {fixed("COD_USUA", 8, true), text("NOM_USUA", 60), text("PAS_HASH", 200, true), fixed("TIP_USUA", 1)},
         {QStringLiteral("COD_USUA")}},
        {QStringLiteral("GN_UEMPR"),
         {fixed("COD_USUA", 8, true), smallint("COD_EMPR", true)},
         {QStringLiteral("COD_USUA"), QStringLiteral("COD_EMPR")}},
        {QStringLiteral("GN_PROGR"),
         {text("COD_PROG", 20, true), text("NOM_PROG", 60), text("PAT_PROG", 255)},
         {QStringLiteral("COD_PROG")}},
        // A note belongs to the company it was written in, as the rows it is about do.
        {QStringLiteral("GN_NOTAS"),
         {smallint("COD_EMPR", true), text("FOR_NOTA", 40, true), text("LLA_NOTA", 200, true), text("TEX_NOTA", 0),
          fixed("ACT_USUA", 8), moment("ACT_HORA")},
         {QStringLiteral("COD_EMPR"), QStringLiteral("FOR_NOTA"), QStringLiteral("LLA_NOTA")}},
        {QStringLiteral("IC_ARBOL"),
         {smallint("EMP_CODI", true), integer("ARB_CONT", true), fixed("ARB_CODI", 15, true),
          fixed("ARB_NOMB", 255), smallint("TAR_CODI", true)},
         {QStringLiteral("EMP_CODI"), QStringLiteral("ARB_CONT")}},
        {QStringLiteral("BI_EMPLE"),
         {smallint("cod_empr", true), real("cod_empl", true), text("nom_empl", 25), text("ape_empl", 25),
          text("cod_inte", 6)},
         {QStringLiteral("cod_empr"), QStringLiteral("cod_empl")}},
        {QStringLiteral("NM_CONTR"),
         {smallint("cod_empr", true), real("cod_empl", true), fixed("nro_cont", 12, true),
          smallint("COD_CCOS"), fixed("ind_acti", 1)},
         {QStringLiteral("cod_empr"), QStringLiteral("cod_empl"), QStringLiteral("nro_cont")}},
        {QStringLiteral("GN_TERCE"),
         {smallint("cod_empr", true), real("cod_terc", true), text("nom_terc", 40), text("ape_terc", 40)},
         {QStringLiteral("cod_empr"), QStringLiteral("cod_terc")}},
        {QStringLiteral("GN_CCOST"),
         {smallint("cod_empr", true), smallint("cod_ccos", true), text("nom_ccos", 90)},
         {QStringLiteral("cod_empr"), QStringLiteral("cod_ccos")}},
        {QStringLiteral("NM_PARIC"),
         {smallint("COD_EMPR", true), fixed("DIS_CCOS", 1), fixed("EXC_SUSE", 1)},
         {QStringLiteral("COD_EMPR")}},
        {QStringLiteral("NM_ACDIS"),
         {smallint("cod_empr", true), moment("fec_desd", true), moment("fec_hast", true), fixed("IND_ACTU", 1)},
         {QStringLiteral("cod_empr"), QStringLiteral("fec_desd"), QStringLiteral("fec_hast")}},
        {QStringLiteral("NM_DIZEM"),
         {fixed("ACT_USUA", 8), moment("ACT_HORA"), fixed("ACT_ESTA", 1), smallint("COD_EMPR", true),
          real("COD_EMPL"), fixed("NRO_CONT", 12), integer("ARB_SUCU"), fixed("ARB_CSUC", 15),
          integer("ARB_PROY"), fixed("ARB_CPRO", 15), integer("ARB_AREA"), fixed("ARB_CARE", 15),
          real("DIS_PORC", true), fixed("TIP_TERC", 1), smallint("COD_CCOS"), integer("RMT_DISE"),
          fixed("NRO_PRES", 20), fixed("DIS_FIJA", 1), moment("FEC_INIC"), moment("FEC_FINA")},
         {},
         // A share is a number from 0 to the share rule's ceiling, whoever writes it. Written as
         // two comparisons: PostgreSQL's NaN is greater than every number, so it fails the
         // second; SQLite stores a NaN as null, which NOT NULL refuses, and text, which sorts
         // above every number, fails the second too.
         {{QStringLiteral("NM_DIZEM_DIS_PORC"), QStringLiteral("DIS_PORC >= 0 AND DIS_PORC <= 100.001")}}},
    };
}

// An index helps a search that fixes its leading columns, so the company comes first in each.
// RMT_DISE may be null, and both engines by default treat nulls in a unique index as distinct, so
// one company may hold several rows without a number. Names must match buildTables(): a wrong one
// shows only when its CREATE INDEX runs.
std::vector<IndexDef> buildIndexes()
{
    const auto cols = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *n : names)
            list << QString::fromLatin1(n);
        return list;
    };
    return {
        // The running number: MAX per company, and unique within it.
        {QStringLiteral("NM_DIZEM_RMT"), QStringLiteral("NM_DIZEM"), cols({"COD_EMPR", "RMT_DISE"}), true},
        // The share sum per company and person (and contract).
        {QStringLiteral("NM_DIZEM_PER"), QStringLiteral("NM_DIZEM"), cols({"COD_EMPR", "COD_EMPL", "NRO_CONT"}), false},
        // Single-node name lookups by code.
        {QStringLiteral("IC_ARBOL_COD"), QStringLiteral("IC_ARBOL"), cols({"EMP_CODI", "TAR_CODI", "ARB_CODI"}), false},
        // Active contract of an identification.
        {QStringLiteral("NM_CONTR_ACT"), QStringLiteral("NM_CONTR"), cols({"cod_empr", "cod_empl", "ind_acti"}), false},
    };
}
} // namespace

// C++ lets only one thread build the local static, which then lives until the program ends, so
// callers may keep references to its tables and columns.
const std::vector<TableDef> &tables()
{
    static const std::vector<TableDef> all = buildTables();
    return all;
}

const std::vector<IndexDef> &indexes()
{
    static const std::vector<IndexDef> all = buildIndexes();
    return all;
}

// Scans the list in order, so table("bi_emple") finds BI_EMPLE. The reference points into the
// shared list, and its name field has the schema's spelling whatever the caller wrote.
const TableDef &table(const QString &name)
{
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw core::Error(QStringLiteral("Table '%1' is not in the schema").arg(name));
}

// Position i of the result belongs to position i of the names: for BI_EMPLE, {"COD_EMPL",
// "cod_empr"} gives {Float, SmallInt}.
std::vector<FieldType> columnTypes(const TableDef &table, const QStringList &columns)
{
    std::vector<FieldType> types;
    types.reserve(static_cast<size_t>(columns.size()));
    for (const QString &name : columns) {
        const auto column = std::find_if(table.columns.begin(), table.columns.end(), [&name](const ColumnDef &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Skipping an unknown name would shift the later types against their cells, so it raises
        // instead.
        if (column == table.columns.end())
            throw core::Error(QStringLiteral("Column '%1' is not in table %2").arg(name, table.name));
        types.push_back(column->type);
    }
    return types;
}

// SQLite reads only an affinity out of these names: SMALLINT and INTEGER give integer, the CHAR,
// VARCHAR and TEXT forms text, DOUBLE PRECISION real, and TIMESTAMP numeric. It does not enforce
// the lengths, whereas PostgreSQL does.
QString columnTypeSql(const ColumnDef &c, Dialect dialect)
{
    switch (c.type) {
    case FieldType::FixedChar:
        // With RTRIM a stored 'A1' padded with blanks equals a plain 'A1' on SQLite, also in keys
        // and indexes on the column.
        return QStringLiteral("CHAR(%1)").arg(c.size)
               + (dialect == Dialect::SQLite ? QStringLiteral(" COLLATE RTRIM") : QString());
    case FieldType::String:
        return c.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.size) : QStringLiteral("TEXT");
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Blob:
        return dialect == Dialect::SQLite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
    // Leaves the switch for the throw below, so a column without a usable type stops the DDL
    // before a statement is made of it.
    case FieldType::Unknown:
        break;
    }
    throw core::Error(QStringLiteral("Column '%1' has no type").arg(c.name));
}

// Every letter upper-cased by Unicode's rules whatever the database's locale: ICU's root
// collation, which Debian's PostgreSQL has (ICU is in its build); a cluster without ICU stops
// the setup here, with the server's words. An SQL function of one expression, so the planner
// puts its body in its place. SQLite gets the function on each connection (the server's).
QString upperFunctionStatement()
{
    // The pg_catalog prefixes keep the body independent of the caller's search_path. STRICT makes
    // a null argument return null, and IMMUTABLE lets the function serve in index expressions.
    return QStringLiteral("CREATE FUNCTION %1(value text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                          "AS $$ SELECT pg_catalog.upper(value COLLATE pg_catalog.\"und-x-icu\") $$")
        .arg(QString::fromLatin1(server::kUpperFunction));
}

// Tables come first because each index names one. Every entry is a single statement without a
// closing semicolon, ready for one execute() call of a sink.
QStringList createStatements(Dialect dialect)
{
    QStringList statements;
    for (const TableDef &t : tables()) {
        QStringList parts;
        // smallint("COD_EMPR", true) yields "COD_EMPR SMALLINT NOT NULL". Columns, key and checks
        // share one list, so the join sets the commas right whichever of them are present.
        for (const ColumnDef &c : t.columns)
            parts << c.name + u' ' + columnTypeSql(c, dialect) + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
        if (!t.primaryKey.isEmpty())
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
        for (const CheckDef &check : t.checks)
            parts << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(check.name, check.condition);
        statements << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QStringLiteral(",\n  ")));
    }
    for (const IndexDef &i : indexes())
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, i.table,
                               i.columns.join(QStringLiteral(", ")));
    // SQLite has no CREATE FUNCTION statement, so this one must stay out of its list.
    if (dialect == Dialect::PostgreSQL)
        statements << upperFunctionStatement();
    return statements;
}

} // namespace demo
