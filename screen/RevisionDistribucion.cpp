#include "screen/RevisionDistribucion.h"
#include "platform/core/Error.h"

#include <QFile>

namespace screen {

namespace {

void writeCsv(const store::CheckResult &result, const QString &file)
{
    QFile out(file);
    const QByteArray csv = store::checkCsv(result);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(csv) != csv.size() || !out.flush())
        throw core::Error(QStringLiteral("No se pudo escribir el archivo '%1': %2").arg(file, out.errorString()));
}

} // namespace

int escribirRevision(db::RemoteServer &server, int company, int treeCompany, const QString &file,
                     const CheckFileProgress &progress)
{
    const bool csv = file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const bool pdf = file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    if (!csv && !pdf)
        throw core::Error(QStringLiteral("El archivo de la revisión debe terminar en .csv o .pdf: '%1'").arg(file));
    const store::CheckResult result =
        store::runDistributionCheck(server, company, treeCompany, [&progress](int done, int total) {
            if (progress)
                progress(QStringLiteral("consultas"), done, total);
        });
    if (csv)
        writeCsv(result, file);
    else
        throw core::Error(QStringLiteral("El informe PDF de la revisión aún no está disponible"));
    return static_cast<int>(result.lines.size());
}

} // namespace screen
