/*
 * Runs an import in sequence: the file is read into lines, the lines are planned against the
 * module's rows, and the planned changes go to the server, for good or as a trial. Each outcome
 * that returns carries an answer for the user; the others leave as exceptions.
 */
#include "exchange/Import.h"
#include "exchange/Texts.h"
#include "exchange/CsvReader.h"
#include "exchange/ImportFile.h"
#include "exchange/ImportReport.h"
#include "store/DNmDiZem.h"
#include "suite/server/Backend.h"
#include "platform/core/Error.h"

namespace exchange {

ImportResult importFile(TDtmNmDiZem &module, const QString &path, const ImportOptions &options,
                        const Progress &progress)
{
    SClientDataSet &rows = module.QryNmDiZem;
    const std::vector<ImportLine> lines = readImportLines(readCsvFile(path, progress), rows);
    ImportResult result;
    result.plan = planImport(module, lines, options.replace, progress);
    // A refused plan returns here, ahead of the store step, in dry runs too.
    if (!result.plan.accepted()) {
        result.answer = importAnswer(path, result.plan, options.dryRun ? ImportStage::DryRun : ImportStage::Refused);
        return result;
    }
    if (!rows.remoteServer())
        throw core::Error(QString::fromUtf16(exchange::texts::kSinServidorParaImportar).arg(rows.name()));
    db::RemoteServer &server = *rows.remoteServer();
    if (progress)
        progress(QStringLiteral("store"), 0, 1);
    if (!options.dryRun) {
        // A plan without changes is not sent, yet the import counts as accepted.
        if (!result.plan.delta.changes.empty())
            result.stored = server.applyUpdates(rows.providerName(), result.plan.delta);
        result.accepted = true;
        result.answer = importAnswer(path, result.plan, ImportStage::Stored, result.stored);
    } else {
        // Stays empty unless the server refuses the trial, and that emptiness decides accepted
        // below. In a real run the same refusal goes on to the caller as an exception.
        QString serverReason;
        try {
            if (!result.plan.delta.changes.empty())
                result.stored = server.tryUpdates(rows.providerName(), result.plan.delta);
        } catch (const server::ConnectionError &) {
            throw; // the server is away: no answer about the file
        } catch (const core::ServerError &refusal) {
            serverReason = refusal.message(); // what the real run would meet
        }
        result.accepted = serverReason.isEmpty();
        result.answer = importAnswer(path, result.plan, ImportStage::DryRun, result.stored, serverReason);
    }
    if (progress)
        progress(QStringLiteral("store"), 1, 1);
    return result;
}

} // namespace exchange
