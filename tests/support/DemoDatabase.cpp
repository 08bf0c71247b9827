/*
 * Keeps one finished template file per password in statics that last until the program ends, and
 * serves each call by copying the matching one.
 */
#include "tests/support/DemoDatabase.h"
#include "suite/demo/DemoData.h"
#include "suite/demo/SqliteSink.h"
#include "tests/support/TestPasswords.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace testsupport {

void makeDemoDatabase(const QString &path, const QString &password)
{
    static QTemporaryDir templates;
    static QHash<QString, QString> made; // password -> template file
    QString source = made.value(password);
    if (source.isEmpty()) {
        // The map's size numbers the files: the first password gets demo-0.db, the second
        // demo-1.db.
        source = templates.filePath(QStringLiteral("demo-%1.db").arg(made.size()));
        demo::SqliteSink sink(source);
        demo::createDemoDatabase(sink, password, kPasswordIterations);
        sink.close();
        // Recorded only once written and closed, so a failed creation leaves no entry.
        made.insert(password, source);
    }
    if (!QFile::copy(source, path))
        throw core::Error(QStringLiteral("Cannot copy the demo database to %1").arg(path));
}

} // namespace testsupport
