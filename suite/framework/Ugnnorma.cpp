/*
 * Defines the storage behind the login globals; the strings start null and the parameter list
 * pointer empty.
 */
#include "suite/framework/Ugnnorma.h"

QString gStParSrv;
QString gStParUsu;
QString gStParPas;
QString gStParEmp;
QString gStParHpv;
std::unique_ptr<QStringList> gSlParams;
QString gStAliasCnx;
QString gStProtocolo;
QString gStVersionCliente;
QString gStFechaCliente;

QString gStServerGUID;
QString gStServerName;
QString gStServerGUIDNet;
QString gStServerNameNet;
QString gStPublicKeyToken;

QString gStCodiUsua;
QString gStPassUsua;
QString gStCodiEmpr;
QString gStTipoUsuario;
QString gStNombProg;
// With no bit set, the base start-up neither opens rows nor filters by company.
quint8 gByParametro = 0;
