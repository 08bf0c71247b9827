#include "suite/demo/PostgresAccess.h"
#include "suite/demo/Schema.h"

namespace demo {

namespace {
// The tables the screen stores rows in; every other table it only reads.
const QStringList kWrittenTables = {QStringLiteral("NM_DIZEM"), QStringLiteral("GN_NOTAS")};
// The written tables whose rows each belong to one company (COD_EMPR).
const QStringList kCompanyRows = {QStringLiteral("NM_DIZEM"), QStringLiteral("GN_NOTAS")};
const QString kUsers = QStringLiteral("GN_USUAR");
const QString kHash = QStringLiteral("PAS_HASH");

// The companies the session's user may use. A role is its user's code (COD_USUA without its
// trailing blanks, letter case and all), as the login view reads it. session_user, not
// current_user: a client's statement runs as the reading role, and no statement of a session
// can change its session user (SET ROLE and SECURITY DEFINER change only the current one).
const QString kSessionCompanies =
    QStringLiteral("SELECT u.COD_EMPR FROM public.GN_UEMPR u WHERE rtrim(u.COD_USUA) = session_user");

// Row security on a written table: every role but the tables' owner (and superusers) reads,
// changes and stores only the rows of its user's companies, and may not move a row to another.
// The reading role reads GN_UEMPR, so the condition holds inside a client's statement too.
QStringList rowSecurity(const QString &table)
{
    const QString condition = QStringLiteral("COD_EMPR IN (%1)").arg(kSessionCompanies);
    return {QStringLiteral("ALTER TABLE public.%1 ENABLE ROW LEVEL SECURITY").arg(table),
            QStringLiteral("CREATE POLICY %1_EMPRESAS ON public.%1 USING (%2) WITH CHECK (%2)").arg(table, condition)};
}

// Functions of pg_catalog, executable by PUBLIC, whose effects reach past the transaction of a
// client's SELECT and which the screen never calls: signalling other sessions, writing WAL,
// taking a transaction id, advisory locks (the save's lock takes its own with the owner's
// rights) and notifications. set_config is among them because it could take back the
// session's own role (set_config('role', ...)) from inside a client's statement.
// pg_advisory_unlock_all stays: the server calls it after every client statement.
const QStringList kOutsideEffects = {
    QStringLiteral("set_config"), QStringLiteral("pg_terminate_backend"), QStringLiteral("pg_cancel_backend"),
    QStringLiteral("pg_logical_emit_message"), QStringLiteral("txid_current"), QStringLiteral("pg_current_xact_id"),
    QStringLiteral("pg_notify"), QStringLiteral("pg_advisory_lock"), QStringLiteral("pg_advisory_lock_shared"),
    QStringLiteral("pg_try_advisory_lock"), QStringLiteral("pg_try_advisory_lock_shared"),
    QStringLiteral("pg_advisory_unlock"), QStringLiteral("pg_advisory_unlock_shared"),
    QStringLiteral("pg_advisory_xact_lock"), QStringLiteral("pg_advisory_xact_lock_shared"),
    QStringLiteral("pg_try_advisory_xact_lock"), QStringLiteral("pg_try_advisory_xact_lock_shared"),
};

// Every overload of those functions taken from PUBLIC, in this database only; a setup whose
// role does not own them (one not run by a superuser) leaves them as they are.
QString revokeOutsideEffects()
{
    return QStringLiteral("DO $$ DECLARE f regprocedure; BEGIN "
                          "FOR f IN SELECT p.oid::regprocedure FROM pg_proc p "
                          "WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname IN ('%1') "
                          "AND pg_has_role(p.proowner, 'USAGE') LOOP "
                          "EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f); "
                          "END LOOP; END $$")
        .arg(kOutsideEffects.join(QStringLiteral("', '")));
}
} // namespace

QStringList postgresAccessStatements()
{
    const QString role = QString::fromLatin1(kScreenRole);
    const QString reader = QString::fromLatin1(kReadingRole);
    QStringList statements{
        QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
        QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', "
                       "current_database()); END $$"),
        QStringLiteral("CREATE SCHEMA quelvo_server"),
        // A session sees its own user's row (the login check of the user it signed in as), or
        // every row when its role may read the hashes anyway (the owner). Inside a read-only
        // transaction, a client's, it sees none, whatever role the statement runs as: a client's
        // statement cannot make its transaction read-write.
        QStringLiteral("CREATE VIEW quelvo_server.gn_usuar WITH (security_barrier) AS "
                       "SELECT COD_USUA, NOM_USUA, PAS_HASH, TIP_USUA FROM public.GN_USUAR "
                       "WHERE current_setting('transaction_read_only') = 'off' "
                       "AND (rtrim(COD_USUA) = session_user "
                       "OR has_column_privilege('public.gn_usuar', 'pas_hash', 'SELECT'))"),
        // Only a company of the session's user; its row owns its running numbers, and a company
        // without a row is locked by its code.
        QStringLiteral("CREATE FUNCTION quelvo_server.lock_numbering(company integer) RETURNS void "
                       "LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$ "
                       "BEGIN "
                       "IF company IS NULL OR company NOT IN (%1) THEN "
                       "RAISE insufficient_privilege USING MESSAGE = "
                       "format('El usuario %s no tiene acceso a la empresa %s !!!', session_user, company); "
                       "END IF; "
                       "PERFORM 1 FROM public.GN_EMPRE WHERE COD_EMPR = company FOR UPDATE; "
                       "IF NOT FOUND THEN PERFORM pg_advisory_xact_lock(7412, company); END IF; "
                       "END $$")
            .arg(kSessionCompanies),
        QStringLiteral("REVOKE ALL ON FUNCTION quelvo_server.lock_numbering(integer) FROM PUBLIC"),
        QStringLiteral("GRANT USAGE ON SCHEMA quelvo_server TO %1").arg(role),
        QStringLiteral("GRANT SELECT ON quelvo_server.gn_usuar TO %1").arg(role),
        QStringLiteral("GRANT EXECUTE ON FUNCTION quelvo_server.lock_numbering(integer) TO %1").arg(role),
        revokeOutsideEffects(),
        // The query-by-example's upper-casing, in a client's text: run as the reading role.
        QStringLiteral("GRANT EXECUTE ON FUNCTION %1(text) TO %2").arg(QString::fromLatin1(server::kUpperFunction), reader),
    };
    for (const TableDef &t : tables()) {
        if (t.name == kUsers) {
            QStringList readable;
            for (const ColumnDef &c : t.columns)
                if (c.name != kHash)
                    readable << c.name;
            statements << QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(readable.join(QStringLiteral(", ")), t.name, reader);
        } else {
            statements << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t.name, reader);
        }
        if (kWrittenTables.contains(t.name))
            statements << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(t.name, role);
        if (kCompanyRows.contains(t.name))
            statements << rowSecurity(t.name);
    }
    return statements;
}

} // namespace demo
