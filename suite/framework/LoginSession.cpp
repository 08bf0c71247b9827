#include "suite/framework/LoginSession.h"
#include "suite/framework/Ugnnorma.h"
#include "suite/server/AppServer.h"

void iniciarSesion(server::AppServer &server)
{
    // Nothing is written before the server accepts the credentials.
    const QString userType = server.checkLogin(gStParUsu, gStParPas);
    gStCodiUsua = gStParUsu.trimmed();
    gStPassUsua = gStParPas;
    gStCodiEmpr = gStParEmp.trimmed();
    gStTipoUsuario = userType;
}
