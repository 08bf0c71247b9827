#pragma once
// The texts of the host framework that a user reads (the base form's menu, commands, status
// and questions, the company rights), in one place so that a translation can replace them.
// Threading: plain functions, usable anywhere.
#include "suite/framework/Export.h"

#include <QMap>
#include <QMessageBox>
#include <QString>

namespace framework::texts {

// The base form's menu and commands.
FRAMEWORK_EXPORT QString menuArchivo();
FRAMEWORK_EXPORT QString menuVistaPreliminar();
FRAMEWORK_EXPORT QString menuPrepararPagina();
FRAMEWORK_EXPORT QString menuImprimir();
FRAMEWORK_EXPORT QString imprimir();
FRAMEWORK_EXPORT QString vistaPreliminar();
FRAMEWORK_EXPORT QString consultar();

// The condition in force above the grid.
FRAMEWORK_EXPORT QString quitarFiltro();
FRAMEWORK_EXPORT QString quitarFiltroAyuda();
FRAMEWORK_EXPORT QString filtrado(const QStringList &columns);

// The status lines.
FRAMEWORK_EXPORT QString registroDe(int record, int records);
FRAMEWORK_EXPORT QString actualizadoPor(const QString &user, const QString &moment);

// Leaving a row being edited.
FRAMEWORK_EXPORT QString guardarCambios();
FRAMEWORK_EXPORT QMap<QMessageBox::StandardButton, QString> botonesGuardar();

// A failed change of company, and the way back failing too.
FRAMEWORK_EXPORT QString alVolverAEmpresa(const QString &company, const QString &failure);

// The user's companies.
FRAMEWORK_EXPORT QString sinEmpresas(const QString &user);
FRAMEWORK_EXPORT QString empresaNoPermitida(const QString &user, const QString &company);

// A screen put together wrongly: name is the screen's, command the command text.
FRAMEWORK_EXPORT QString sinDatasetPrincipal(const QString &name);
FRAMEWORK_EXPORT QString sinReporte(const QString &name);
FRAMEWORK_EXPORT QString sinRevision(const QString &name);
FRAMEWORK_EXPORT QString parametroYaUsado(const QString &param, const QString &command);
FRAMEWORK_EXPORT QString condicionTrasClausula(const QString &clause, const QString &command);
FRAMEWORK_EXPORT QString valoresReConsultar(const QString &dataSet, qsizetype params, qsizetype values);

} // namespace framework::texts
