#pragma once
// Who may do what in a PostgreSQL database of the schema. Every desktop signs in with its
// user's own role (the login values), a member of the screen's role, which writes only the
// distribution rows and the notes and is a member of the reading role. The reading role reads
// every table and nothing else; a client's SELECT runs as it (server::kPostgresReadingRole).
// The password hashes stay unread: the application server reads them through a view that
// shows a session only its own user's row (the server checks the password of the user it is
// signed in as), never inside a read-only transaction (a client's), and it locks a company's
// running numbers through a function that holds the owner's rights and refuses a company the
// user may not use. Row security gives every role but the owner only the distribution rows and
// the notes of its user's companies (GN_UEMPR), in a client's statement too.
#include "suite/demo/Export.h"
#include "suite/server/Backend.h"

#include <QStringList>

namespace demo {

// The group roles of the screen (cluster-wide, made by PostgresSink::ensureScreenRole): the
// screen's, and the reading role, of which the screen's is a member.
inline const char *const kScreenRole = "quelvo_screen";
inline const char *const kReadingRole = server::kPostgresReadingRole;

// For the database the statements run in, after its tables: the schema quelvo_server with
// the login view gn_usuar and the function lock_numbering(company), the grants of the screen's
// and the reading role, the row security of the distribution rows and the notes, and, where
// the one running them may (a superuser), the functions with effects outside a transaction
// taken from PUBLIC. No role may create objects or temporary tables there.
DEMO_EXPORT QStringList postgresAccessStatements();

} // namespace demo
