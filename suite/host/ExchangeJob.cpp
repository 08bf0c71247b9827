/*
 * Runs a row export or import by casting the given window to the framework's base form and calling
 * its virtual method, which reports progress through a callback while it works.
 */
#include "suite/host/ExchangeJob.h"
#include "suite/host/ProgressLines.h"
#include "suite/framework/UFormaMaestro.h"
#include "platform/core/Error.h"

#include <cstdio>

namespace host {

namespace {

TfrmFormaMaestro &screenOf(QWidget &form)
{
    auto *screen = qobject_cast<TfrmFormaMaestro *>(&form);
    if (!screen)
        throw core::Error(QStringLiteral("The window %1 is no screen of the framework: it exchanges no rows")
                              .arg(form.objectName()));
    return *screen;
}

} // namespace

void exportRows(QWidget &form, const QString &file, char delimiter)
{
    ProgressLines progress("export");
    // The callback holds progress by reference, so the screen must not keep it after exportarFilas
    // returns.
    screenOf(form).exportarFilas(file, delimiter, [&progress](const QString &step, int done, int total) {
        progress(step, done, total);
    });
}

int importRows(QWidget &form, const QString &file, bool dryRun, bool replace)
{
    ProgressLines progress("import");
    TfrmFormaMaestro::ImportOptions options;
    options.dryRun = dryRun;
    options.replace = replace;
    const TfrmFormaMaestro::ImportAnswer answer = screenOf(form).importarFilas(
        file, options, [&progress](const QString &step, int done, int total) { progress(step, done, total); });
    // Printed for a refused file too, since the text tells the user why; an exception from
    // importarFilas skips both this and the exit status.
    std::fputs(answer.text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return answer.accepted ? 0 : 1;
}

} // namespace host
