/*
 * Turns a finished import plan into the Spanish text shown to the user. importAnswer picks the
 * opening sentence by stage and adds a one-line sum; unless the rows were stored, it goes on with
 * a section of lines and a section of share totals, all joined by newlines. The helpers each word
 * one piece and only read the plan and the rows, so no line's fate is decided here. The flag
 * conditional is passed down to them and switches the verbs between what happened and what would
 * happen.
 */
#include "exchange/ImportReport.h"
#include "platform/core/Convert.h"
#include "platform/db/Value.h"

#include <QFileInfo>
#include <QStringList>

namespace exchange {

namespace {

// The singular is for exactly 1; zero takes the plural, so rows(0) gives "0 filas".
QString rows(int count)
{
    return count == 1 ? QStringLiteral("1 fila") : QStringLiteral("%1 filas").arg(count);
}

QString share(double value)
{
    return core::plainDigits(value) + u'%';
}

QString whoOf(const ShareTotal &total)
{
    const QString person = core::plainDigits(total.person);
    return total.employee ? QStringLiteral("Contrato %1 de %2").arg(total.contract, person)
                          : QStringLiteral("Tercero %1").arg(person);
}

QString totalLine(const ShareTotal &total)
{
    // The arg with several texts fills its markers in one pass, so the percent signs that share()
    // adds, or a contract text that happens to hold "%2", are not taken for markers.
    QString line = QStringLiteral(u"%1: antes %2 (%3), después %4 (%5)")
                       .arg(whoOf(total), share(total.before), rows(total.rowsBefore), share(total.after),
                            rows(total.rowsAfter));
    if (total.deleted > 0)
        line += total.deleted == 1 ? QStringLiteral(u"; 1 fila guardada se elimina")
                                   : QStringLiteral(u"; %1 filas guardadas se eliminan").arg(total.deleted);
    // The over flag comes with the total and is tested before the comparison with kShareTarget, so
    // a total gets at most one of the two remarks. One that is neither over nor below the target
    // ends after its counts.
    if (total.over)
        line += QStringLiteral(u": sobrepasa el 100%, sus líneas se rechazan");
    else if (total.after < kShareTarget)
        line += QStringLiteral(u": menor al 100%");
    return line;
}

// The running number the server gave (or would give) a line's new row.
QString numberOf(const LinePlan &line, const db::StoredRows &stored, const ImportPlan &plan)
{
    // The same index serves the delta's changes and the stored rows. A line without a change has a
    // negative one, and an empty set of stored rows, the default of importAnswer, puts every index
    // out of range; both give no number.
    if (line.change < 0 || static_cast<size_t>(line.change) >= stored.size())
        return {};
    // The column's place is looked up in the delta and then used in the stored row, so the stored
    // rows must keep the delta's column order.
    for (size_t c = 0; c < plan.delta.columns.size(); ++c)
        if (plan.delta.columns[c].name.compare(QLatin1String("RMT_DISE"), Qt::CaseInsensitive) == 0) {
            const db::Row &row = stored[size_t(line.change)];
            // A short row or a null number gives an empty text, on which lineText leaves the
            // number out of its sentence.
            return c < row.size() && row[c].isValid() && !row[c].isNull() ? db::valueToText(row[c]) : QString();
        }
    return {};
}

QString lineText(const LinePlan &line, bool conditional, const db::StoredRows &stored, const ImportPlan &plan)
{
    switch (line.fate) {
    case LineFate::Refused:
        // The reason is put in last: a marker such as "%1" inside it stays as text, since no
        // further arg follows.
        return QStringLiteral(u"Línea %1: rechazada: %2").arg(line.line).arg(line.reason);
    case LineFate::Replaces:
        return QStringLiteral(u"Línea %1: %2 la fila de consecutivo %3")
            .arg(line.line)
            .arg(conditional ? QStringLiteral(u"reemplazaría") : QStringLiteral(u"reemplaza"))
            .arg(line.replacedNumber);
    case LineFate::Added: {
        const QString number = numberOf(line, stored, plan);
        const QString verb = conditional ? QStringLiteral(u"se guardaría") : QStringLiteral(u"se guarda");
        return number.isEmpty() ? QStringLiteral(u"Línea %1: %2 como fila nueva").arg(line.line).arg(verb)
                                : QStringLiteral(u"Línea %1: %2 como fila nueva de consecutivo %3")
                                      .arg(line.line)
                                      .arg(verb, number);
    }
    }
    // Reached only by a value outside the listed fates. The switch has no default label, so a
    // compiler that checks enum switches can point out a fate added later.
    return {};
}

// "1 fila nueva", "3 filas guardadas", followed by what happens to them ("se guardarían").
QString counted(int count, const char16_t *one, const char16_t *many, const char16_t *whatOne, const char16_t *whatMany)
{
    // Noun and verb are chosen by the same count and so agree: 3 with "filas nuevas" and
    // "guardadas" gives "3 filas nuevas guardadas", 1 gives "1 fila nueva guardada".
    return QStringLiteral("%1 %2 %3")
        .arg(count)
        .arg(QString::fromUtf16(count == 1 ? one : many), QString::fromUtf16(count == 1 ? whatOne : whatMany));
}

// The number of lines is given in any case, the other parts only when their count is above zero. A
// dry run of 5 lines with 4 added and 1 refused reads "5 líneas, 4 filas nuevas se guardarían, 1
// rechazada".
QString sum(const ImportPlan &plan, bool conditional)
{
    const int lines = static_cast<int>(plan.lines.size());
    QStringList parts;
    parts << (lines == 1 ? QStringLiteral(u"1 línea") : QStringLiteral(u"%1 líneas").arg(lines));
    if (plan.added > 0)
        parts << (conditional ? counted(plan.added, u"fila nueva", u"filas nuevas", u"se guardaría", u"se guardarían")
                              : counted(plan.added, u"fila nueva", u"filas nuevas", u"guardada", u"guardadas"));
    if (plan.replacing > 0)
        parts << (conditional ? counted(plan.replacing, u"fila guardada", u"filas guardadas", u"se reemplazaría",
                                        u"se reemplazarían")
                              : counted(plan.replacing, u"fila guardada", u"filas guardadas", u"reemplazada",
                                        u"reemplazadas"));
    if (plan.deleted > 0)
        parts << (conditional ? counted(plan.deleted, u"fila guardada", u"filas guardadas", u"se eliminaría",
                                        u"se eliminarían")
                              : counted(plan.deleted, u"fila guardada", u"filas guardadas", u"eliminada", u"eliminadas"));
    if (plan.refused > 0)
        parts << (plan.refused == 1 ? QStringLiteral(u"1 rechazada") : QStringLiteral(u"%1 rechazadas").arg(plan.refused));
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString importAnswer(const QString &file, const ImportPlan &plan, ImportStage stage, const db::StoredRows &stored,
                     const QString &serverReason)
{
    const QString name = QFileInfo(file).fileName();
    // A refused run stored nothing either, so its counts are worded as what would have been done,
    // like those of a dry run.
    const bool conditional = stage != ImportStage::Stored;
    QStringList text;
    switch (stage) {
    case ImportStage::DryRun:
        // Refused lines are tested before the server's reason: that reason is quoted only when the
        // plan itself was accepted.
        if (!plan.accepted())
            text << QStringLiteral(u"Revisión de \"%1\" (no se guardó nada): hay líneas rechazadas, la importación no "
                                   u"guardaría nada.").arg(name);
        else if (!serverReason.isEmpty())
            text << QStringLiteral(u"Revisión de \"%1\" (no se guardó nada): el servidor no aceptaría la importación: %2")
                        .arg(name, serverReason);
        else
            text << QStringLiteral(u"Revisión de \"%1\" (no se guardó nada): el archivo se puede importar.").arg(name);
        break;
    case ImportStage::Refused:
        text << QStringLiteral(u"Importación de \"%1\": hay líneas rechazadas y no se guardó nada.").arg(name);
        break;
    case ImportStage::Stored:
        text << QStringLiteral(u"Importación de \"%1\": se guardó el archivo.").arg(name);
        break;
    }
    text << sum(plan, conditional) + u'.';
    // A stored import ends with the sum; the sections below are for the other two stages.
    if (stage == ImportStage::Stored)
        return text.join(u'\n');
    // The empty entry becomes a blank line between the sections once the parts are joined.
    text << QString() << QStringLiteral(u"Líneas:");
    // A dry run lists each line of the plan, a refused run only the lines to be corrected.
    for (const LinePlan &line : plan.lines)
        if (stage == ImportStage::DryRun || line.fate == LineFate::Refused)
            text << lineText(line, conditional, stored, plan);
    if (!plan.totals.empty()) {
        text << QString() << QStringLiteral(u"Proporciones por contrato o tercero:");
        for (const ShareTotal &total : plan.totals)
            text << totalLine(total);
    }
    return text.join(u'\n');
}

} // namespace exchange
