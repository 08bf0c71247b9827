/*
 * Builds the Spanish texts that the framework shows, as plain functions with no shared state.
 * Fixed captions are returned as they stand, while messages with values fill numbered markers in a
 * template. The markers let a translation change the order of the values without touching the
 * callers. Callers supply values already formatted, such as the moment of an update, except for
 * the counts, which are turned into digits here.
 */
#include "suite/framework/Texts.h"

#include <QStringList>

namespace framework::texts {

// The ampersand marks the accelerator letter; the four menu texts use different ones: A, V, r and
// I.
QString menuArchivo() { return QStringLiteral("&Archivo"); }
QString menuVistaPreliminar() { return QStringLiteral("&Vista Preliminar"); }
QString menuPrepararPagina() { return QStringLiteral(u"P&reparar Página..."); }
QString menuImprimir() { return QStringLiteral("&Imprimir"); }
// The band's buttons use these captions, which carry no accelerator, unlike the menu's.
QString imprimir() { return QStringLiteral("Imprimir"); }
QString vistaPreliminar() { return QStringLiteral("Vista Preliminar"); }
QString consultar() { return QStringLiteral("Consultar"); }

QString quitarFiltro() { return QStringLiteral("Quitar filtro"); }
QString quitarFiltroAyuda() { return QStringLiteral("Mostrar todos los registros"); }

QString filtrado(const QStringList &columns)
{
    // Columns A and B give "Filtrado por A, B"; an empty list gives the bare word.
    return columns.isEmpty() ? QStringLiteral("Filtrado") : QStringLiteral("Filtrado por ") + columns.join(QStringLiteral(", "));
}

// Record 3 of 12 reads "3 / 12".
QString registroDe(int record, int records) { return QStringLiteral("%1 / %2").arg(record).arg(records); }

QString actualizadoPor(const QString &user, const QString &moment)
{
    // Both values go in with one call to arg, so a "%2" inside the user's name is not taken for a
    // marker.
    return QStringLiteral("Actualizado por %1 el %2").arg(user, moment);
}

QString guardarCambios() { return QStringLiteral(u"¿Desea guardar los cambios del registro?"); }

QMap<QMessageBox::StandardButton, QString> botonesGuardar()
{
    // The keys are the buttons whose captions are replaced. The same map also serves the question
    // that offers only Save and Discard.
    return {
        {QMessageBox::Save, QStringLiteral("Guardar")},
        {QMessageBox::Discard, QStringLiteral("Descartar")},
        {QMessageBox::Cancel, QStringLiteral("Cancelar")},
    };
}

QString alVolverAEmpresa(const QString &company, const QString &failure)
{
    return QStringLiteral("Al volver a la empresa %1: %2").arg(company, failure);
}

QString sinEmpresas(const QString &user)
{
    return QStringLiteral("El usuario %1 no tiene acceso a ninguna empresa !!!").arg(user);
}

QString empresaNoPermitida(const QString &user, const QString &company)
{
    return QStringLiteral("El usuario %1 no tiene acceso a la empresa %2 !!!").arg(user, company);
}

QString sinDatasetPrincipal(const QString &name)
{
    return QStringLiteral("%1: no tiene datos principales: enlace un conjunto de datos cliente a dtsFrm y DBQbe1").arg(name);
}

QString sinReporte(const QString &name)
{
    return QStringLiteral("La pantalla %1 no tiene reporte").arg(name);
}

QString sinRevision(const QString &name)
{
    return QStringLiteral(u"La pantalla %1 no tiene revisión").arg(name);
}

QString parametroYaUsado(const QString &param, const QString &command)
{
    // The first colon belongs to the parameter as written in SQL, the second introduces the
    // command: "... :FRM_COD_EMPR: SELECT ...".
    return QStringLiteral(u"El comando ya usa el parámetro :%1: %2").arg(param, command);
}

QString condicionTrasClausula(const QString &clause, const QString &command)
{
    return QStringLiteral(u"La condición de la empresa no puede ir después de la cláusula %1 de: %2").arg(clause, command);
}

QString valoresReConsultar(const QString &dataSet, qsizetype params, qsizetype values)
{
    // The counts go in as numbers through chained calls, each filling the lowest marker left:
    // first the name, then the parameters, then the values given.
    return QStringLiteral(u"ReConsultar: %1 tiene %2 parámetros y se dieron %3 valores").arg(dataSet).arg(params).arg(values);
}

} // namespace framework::texts
