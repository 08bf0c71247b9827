#pragma once
// Who may do what in a PostgreSQL database of the schema. Every desktop signs in with its
// user's own role (the login values), a member of the screen's role, which reads every table
// and writes only the distribution rows and the notes. The password hashes stay unread: the
// application server reads them through a view that shows a session only its own user's row
// (the server checks the password of the user it is signed in as), and it locks a company's
// running numbers through a function that holds the owner's rights.
#include "suite/demo/Export.h"

#include <QStringList>

namespace demo {

// The group role of the screen (cluster-wide, made by PostgresSink::ensureScreenRole).
inline const char *const kScreenRole = "quelvo_screen";

// For the database the statements run in, after its tables: the schema quelvo_server with
// the login view gn_usuar and the function lock_numbering(company), and the grants of the
// screen's role. No role may create objects or temporary tables there.
DEMO_EXPORT QStringList postgresAccessStatements();

} // namespace demo
