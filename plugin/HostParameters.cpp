/*
 * Copies a load's arguments into the framework's login globals, dividing the combined texts on the
 * way.
 */
#include "plugin/HostParameters.h"

#include "plugin/ParameterSplit.h"
#include "plugin/ServerIdentity.h"
#include "suite/framework/Ugnnorma.h"

#include <memory>

namespace cnmdizem {

void storeHostParameters(const HostArguments &arguments)
{
    gStParSrv = arguments.server;
    gStParUsu = arguments.user;
    gStParPas = arguments.password;
    gStParEmp = arguments.company;
    gStParHpv = arguments.screenParameters;
    gStAliasCnx = arguments.alias;

    if (!trimBlanksAndControls(gStParHpv).isEmpty()) {
        // For the text 10 "AND X=1", gSlParams becomes a list holding 10 and gStParHpv becomes AND
        // X=1; without a condition gStParHpv ends up empty.
        SplitParameters split = splitScreenParameters(gStParHpv);
        gSlParams = std::make_unique<QStringList>(std::move(split.params));
        gStParHpv = std::move(split.condition);
    }

    gStProtocolo = arguments.protocol;
    writeServerIdentity();

    // Only the first separator counts: "2.1;A;B" gives version "2.1" and date "A;B".
    const qsizetype separator = arguments.versionAndDate.indexOf(u';');
    gStVersionCliente = separator < 0 ? arguments.versionAndDate : arguments.versionAndDate.left(separator);
    gStFechaCliente = separator < 0 ? QString() : arguments.versionAndDate.mid(separator + 1);
}

} // namespace cnmdizem
