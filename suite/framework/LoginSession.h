#pragma once
// The login check of the base start-up: the host's user and password against the users
// table, then the framework's session globals. A refusal raises the server's error and
// leaves every session global as it was.
// Threading: the user-interface thread (writes the login globals).
#include "suite/framework/Export.h"

namespace server {
class AppServer;
}

// Checks gStParUsu/gStParPas and fills gStCodiUsua (the user's code, trimmed),
// gStPassUsua, gStCodiEmpr (the login company gStParEmp, trimmed) and gStTipoUsuario.
FRAMEWORK_EXPORT void iniciarSesion(server::AppServer &server);
