/*
 * Turns the result of a distribution check into a CSV or PDF file. escribirRevision picks the
 * format from the file name, runs the check against the server and hands the result to one of two
 * writers. The CSV bytes come straight from store::checkCsv; the PDF goes through a dataset filled
 * from the result's lines and a report that reads it. That report holds the result and the context
 * by reference, so both must last until the export ends.
 */
#include "screen/RevisionDistribucion.h"
#include "screen/Texts.h"
#include "report/RevisionReport.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include <QFile>

namespace screen {

namespace {

// The conditions run in order and stop at the first failure. A short write counts as a failure,
// and the flush brings out errors that buffering would otherwise hide until the file closes.
void writeCsv(const store::CheckResult &result, const QString &file)
{
    QFile out(file);
    const QByteArray csv = store::checkCsv(result);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(csv) != csv.size() || !out.flush())
        throw core::Error(QStringLiteral("No se pudo escribir el archivo '%1': %2").arg(file, out.errorString()));
}

// The trim drops the joining blank when one part is empty: no names and "Ruiz" give "Ruiz".
QString nombreCompleto(const store::CheckLine &line)
{
    return QStringList{line.names, line.surnames}.join(u' ').trimmed();
}

} // namespace

void llenarLineas(db::DataSet &lines, const store::CheckResult &result)
{
    using db::FieldType;
    db::RowSet rows;
    rows.columns = {{QStringLiteral("PROBLEMA"), FieldType::String, 60}, {QStringLiteral("TIPO"), FieldType::FixedChar, 1},
                    {QStringLiteral("COD_EMPL"), FieldType::String, 20},  {QStringLiteral("NOMBRE"), FieldType::String, 90},
                    {QStringLiteral("NRO_CONT"), FieldType::String, 12},  {QStringLiteral("RMT_DISE"), FieldType::Integer, 0},
                    {QStringLiteral("DIS_PORC"), FieldType::String, 12},  {QStringLiteral("DETALLE"), FieldType::String, 200}};
    // Values follow the order of the columns above, so a new column needs its value in the same
    // place. A running number of 0 becomes null, and a contract without distribution gets an empty
    // share instead of 0.000.
    for (const store::CheckLine &line : result.lines)
        rows.rows.push_back({store::checkKindText(line.kind), line.employee ? QStringLiteral("E") : QStringLiteral("T"),
                             QString::number(line.person, 'f', 0), nombreCompleto(line), line.contract,
                             line.running ? QVariant(line.running) : QVariant(),
                             line.kind == store::CheckKind::SinDistribucion ? QString()
                                                                             : QString::number(line.figure, 'f', 3),
                             line.problem});
    lines.close();
    lines.setRowSet(std::move(rows));
    lines.open();
}

report::Report hacerReporteRevision(const store::CheckResult &result, const RevisionContext &context,
                                    db::DataSet &lines)
{
    if (!context.companies)
        throw core::Error(QString::fromUtf16(screen::texts::kRevisionSinEmpresa));
    return makeRevisionReport(*context.companies, lines, [&result, &context](const QString &name, QVariant &value) {
        if (name == QLatin1String("gStNomProg"))
            value = context.nomProg;
        else if (name == QLatin1String("gStCodUsua"))
            value = context.codUsua;
        // The name carries the kind's number: gNombre2 gets the text of kind 2 and gCuenta2 its
        // count. This relies on the kinds being numbered from 0 without gaps.
        for (int kind = 0; kind < kRevisionKinds; ++kind) {
            if (name == QStringLiteral("gNombre%1").arg(kind))
                value = store::checkKindText(static_cast<store::CheckKind>(kind));
            else if (name == QStringLiteral("gCuenta%1").arg(kind))
                value = result.counts[static_cast<size_t>(kind)];
        }
    });
}

void escribirRevisionPdf(const store::CheckResult &result, const RevisionContext &context, const QString &file,
                         const CheckFileProgress &progress)
{
    // Declared before the report so that it is destroyed after it.
    db::DataSet lines;
    llenarLineas(lines, result);
    report::Report report = hacerReporteRevision(result, context, lines);
    const auto step = [&progress](const char16_t *name) {
        return [&progress, name](int done, int total) {
            if (progress)
                progress(QString::fromUtf16(name), done, total);
        };
    };
    report.exportToPdf(file, step(u"filas"));
}

int escribirRevision(db::RemoteServer &server, int company, int treeCompany, const RevisionContext &context,
                     const QString &file, const CheckFileProgress &progress)
{
    const bool csv = file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const bool pdf = file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // Refused before the check runs, so a wrong name costs no server queries. Case is ignored:
    // "lista.PDF" passes.
    if (!csv && !pdf)
        throw core::Error(QStringLiteral("El archivo de la revisión debe terminar en .csv o .pdf: '%1'").arg(file));
    const store::CheckResult result =
        store::runDistributionCheck(server, company, treeCompany, [&progress](int done, int total) {
            if (progress)
                progress(QStringLiteral("consultas"), done, total);
        });
    // The file is opened only once the check has finished; a check that raises leaves an earlier
    // file as it was.
    if (csv)
        writeCsv(result, file);
    else
        escribirRevisionPdf(result, context, file, progress);
    return static_cast<int>(result.lines.size());
}

} // namespace screen
