#pragma once
// The load entry's arguments and their copy into the framework's login globals.
// Threading: the host's user-interface thread only (the globals are unguarded).
#include <QString>

namespace cnmdizem {

// The eight texts of a load, in the host's order; an absent argument is an empty string.
// The password is a secret: never logged or shown.
struct HostArguments {
    QString protocol;
    QString alias;
    QString server;
    QString user;
    QString password;
    QString company;
    QString screenParameters;
    QString versionAndDate;
};

// Writes the host parameters, the split screen parameters and the server identity into the
// framework's globals, in the load's order. gSlParams is made anew only for screen parameters
// that are not blank; otherwise gStParHpv keeps them as passed and gSlParams is left alone.
// The version is the part before the first ";", the date everything after it (further ";"
// included), empty when there is no ";".
void storeHostParameters(const HostArguments &arguments);

} // namespace cnmdizem
