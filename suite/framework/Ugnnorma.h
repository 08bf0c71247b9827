#pragma once
// The framework's login globals (unit Ugnnorma): the host parameters and the server identity
// that the plug-in's load entry writes, and the values the framework fills at start-up.
// Threading: the host's user-interface thread only; nothing here is guarded.
// Ownership: the framework owns every global, gSlParams included.
#include "suite/framework/Export.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

// Host parameters, copied by the load entry from its arguments.
FRAMEWORK_EXPORT extern QString gStParSrv;
FRAMEWORK_EXPORT extern QString gStParUsu;
// The login password: a secret, never logged, shown or written anywhere.
FRAMEWORK_EXPORT extern QString gStParPas;
FRAMEWORK_EXPORT extern QString gStParEmp;
// The screen parameters; after a load, the condition taken out of them (or empty).
FRAMEWORK_EXPORT extern QString gStParHpv;
// The screen parameters other than the condition. Null until a load gets non-blank screen
// parameters. Owned here: a later load that makes a new list frees the previous one, and nobody
// else frees it, so it is never freed twice. Readers keep no pointer to it across a load.
FRAMEWORK_EXPORT extern std::unique_ptr<QStringList> gSlParams;
FRAMEWORK_EXPORT extern QString gStAliasCnx;
FRAMEWORK_EXPORT extern QString gStProtocolo;
FRAMEWORK_EXPORT extern QString gStVersionCliente;
FRAMEWORK_EXPORT extern QString gStFechaCliente;

// Identity of the application-server class that serves the loaded plug-in.
FRAMEWORK_EXPORT extern QString gStServerGUID;
FRAMEWORK_EXPORT extern QString gStServerName;
FRAMEWORK_EXPORT extern QString gStServerGUIDNet;
FRAMEWORK_EXPORT extern QString gStServerNameNet;
FRAMEWORK_EXPORT extern QString gStPublicKeyToken;

// Filled by the framework by the end of the base form's start-up.
FRAMEWORK_EXPORT extern QString gStCodiUsua;
// The user's password as the framework keeps it: a secret, never logged or shown.
FRAMEWORK_EXPORT extern QString gStPassUsua;
FRAMEWORK_EXPORT extern QString gStCodiEmpr;
FRAMEWORK_EXPORT extern QString gStTipoUsuario;
// Set by the form before the base start-up.
FRAMEWORK_EXPORT extern QString gStNombProg;
FRAMEWORK_EXPORT extern quint8 gByParametro;
