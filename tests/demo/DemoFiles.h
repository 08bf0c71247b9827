#pragma once
// The databases the tests read: made once per test program through the library's own entry
// points, into a temporary folder that lives as long as the program.
#include "suite/demo/DemoData.h"
#include "suite/demo/SqliteSink.h"
#include "tests/support/TestPasswords.h"

#include <QTemporaryDir>

namespace demotest {

// Distinctive enough that finding its bytes in a file means it was stored there.
inline const QString kPassword = QStringLiteral("Prueba-Clave-7391");

inline const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    return dir;
}

inline QString demoDatabase()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("demo.db"));
        demo::SqliteSink sink(file);
        demo::createDemoDatabase(sink, kPassword, testsupport::kPasswordIterations);
        sink.close();
        return file;
    }();
    return path;
}

// A small generated set: more rows than employees, so contracts hold several rows.
inline constexpr int kGeneratedEmployees = 40;
inline constexpr int kGeneratedRows = 130;

inline QString generatedDatabase()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("generated.db"));
        demo::SqliteSink sink(file);
        demo::createGeneratedDatabase(sink, kPassword, kGeneratedEmployees, kGeneratedRows,
                                      testsupport::kPasswordIterations);
        sink.close();
        return file;
    }();
    return path;
}

} // namespace demotest
