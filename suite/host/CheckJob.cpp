#include "suite/host/CheckJob.h"
#include "suite/host/PartialFile.h"
#include "suite/host/Texts.h"
#include "suite/framework/UFormaMaestro.h"
#include "platform/core/Error.h"

#include <QFileInfo>
#include <cstdio>

namespace host {

int writeCheck(QWidget &form, const QString &file)
{
    auto *screen = qobject_cast<TfrmFormaMaestro *>(&form);
    if (!screen)
        throw core::Error(texts::notAScreenForCheck(form.objectName()));
    // Written beside the target and renamed onto it: neither may be a file of the database.
    // The partial file keeps the target's ending, which tells the kind of file to write.
    const QString partial = file + QStringLiteral(".part.") + QFileInfo(file).suffix();
    int faults = 0;
    writeThroughPartial(file, partial, [screen, &faults](const QString &into) {
        faults = screen->exportarRevision(into, [](const QString &step, int done, int total) {
            std::fprintf(stderr, "quelvo-host: %s\n", texts::progress(QStringLiteral("check"), step, done, total).toLocal8Bit().constData());
        });
    });
    return faults;
}

} // namespace host
