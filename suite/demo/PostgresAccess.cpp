#include "suite/demo/PostgresAccess.h"
#include "suite/demo/Schema.h"

namespace demo {

namespace {
// The tables the screen stores rows in; every other table it only reads.
const QStringList kWrittenTables = {QStringLiteral("NM_DIZEM"), QStringLiteral("GN_NOTAS")};
const QString kUsers = QStringLiteral("GN_USUAR");
const QString kHash = QStringLiteral("PAS_HASH");
} // namespace

QStringList postgresAccessStatements()
{
    const QString role = QString::fromLatin1(kScreenRole);
    QStringList statements{
        QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
        QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', "
                       "current_database()); END $$"),
        QStringLiteral("CREATE SCHEMA quelvo_server"),
        // A session sees its own user's row (the login check of the user it signed in as), or
        // every row when its role may read the hashes anyway (the owner).
        QStringLiteral("CREATE VIEW quelvo_server.gn_usuar WITH (security_barrier) AS "
                       "SELECT COD_USUA, NOM_USUA, PAS_HASH, TIP_USUA FROM public.GN_USUAR "
                       "WHERE rtrim(COD_USUA) = session_user "
                       "OR has_column_privilege('public.gn_usuar', 'pas_hash', 'SELECT')"),
        // The company's row owns its running numbers; a company without a row is locked by its code.
        QStringLiteral("CREATE FUNCTION quelvo_server.lock_numbering(company integer) RETURNS void "
                       "LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$ "
                       "BEGIN "
                       "PERFORM 1 FROM public.GN_EMPRE WHERE COD_EMPR = company FOR UPDATE; "
                       "IF NOT FOUND THEN PERFORM pg_advisory_xact_lock(7412, company); END IF; "
                       "END $$"),
        QStringLiteral("REVOKE ALL ON FUNCTION quelvo_server.lock_numbering(integer) FROM PUBLIC"),
        QStringLiteral("GRANT USAGE ON SCHEMA quelvo_server TO %1").arg(role),
        QStringLiteral("GRANT SELECT ON quelvo_server.gn_usuar TO %1").arg(role),
        QStringLiteral("GRANT EXECUTE ON FUNCTION quelvo_server.lock_numbering(integer) TO %1").arg(role),
    };
    for (const TableDef &t : tables()) {
        if (t.name == kUsers) {
            QStringList readable;
            for (const ColumnDef &c : t.columns)
                if (c.name != kHash)
                    readable << c.name;
            statements << QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(readable.join(QStringLiteral(", ")), t.name, role);
        } else {
            statements << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t.name, role);
        }
        if (kWrittenTables.contains(t.name))
            statements << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(t.name, role);
    }
    return statements;
}

} // namespace demo
