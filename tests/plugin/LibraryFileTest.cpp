// What the library file itself shows: its exported symbols and its version block.
#include "tests/plugin/PluginLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs external tools on the built library file and compares what they extract with the expected
// symbol names and version entries. Both tests go through run, which waits without a time limit,
// records a test failure if the program does not finish or exits with a non-zero code, and still
// returns whatever was printed.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(-1)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

TEST(LibraryFile, ExportsExactlyTheTwelveEntries)
{
    QStringList exported;
    const QByteArray listing =
        run(QStringLiteral(NM_PROGRAM), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                         QStringLiteral(CNMDIZEM_PATH)});
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        // A defined symbol is listed as address, type and name. The empty piece after the last
        // line end gives a single column and is skipped.
        if (columns.size() == 3)
            exported.append(QString::fromUtf8(columns[2]));
    }
    exported.sort();
    QStringList expected{QStringLiteral("QOpLoadDll"),        QStringLiteral("QOpLoadDllW"),
                         QStringLiteral("QOpUnLoadDll"),      QStringLiteral("getServerGuidNet"),
                         QStringLiteral("getServerNameNet"),  QStringLiteral("getServerPublicT"),
                         QStringLiteral("getServerGuidNetW"), QStringLiteral("getServerNameNetW"),
                         QStringLiteral("getServerPublicTW"), QStringLiteral("CambiarTamano"),
                         QStringLiteral("CambiarTamanoW"),    QStringLiteral("CambiarAltura")};
    // Both lists are sorted, so order is ignored but a missing or additional symbol fails the
    // test.
    expected.sort();
    EXPECT_EQ(exported, expected);
}

TEST(LibraryFile, CarriesTheVersionBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString section = dir.filePath(QStringLiteral("version"));
    // The second path gives objcopy an output file; without one it would rewrite the library in
    // place.
    run(QStringLiteral(OBJCOPY_PROGRAM),
        {QStringLiteral("--dump-section"), QStringLiteral(".qpx_version=") + section,
         QStringLiteral(CNMDIZEM_PATH), dir.filePath(QStringLiteral("copy"))});
    QFile file(section);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QString, QString> values;
    for (const QByteArray &entry : file.readAll().split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
    }
    EXPECT_EQ(values.value(QStringLiteral("FileVersion")), QStringLiteral("20.0.1.1"));
    EXPECT_EQ(values.value(QStringLiteral("ProductVersion")), QStringLiteral("20.0.0.0"));
    EXPECT_EQ(values.value(QStringLiteral("ProductName")), QStringLiteral("Quelvo"));
    EXPECT_EQ(values.value(QStringLiteral("FileDescription")),
              QStringLiteral("Distribución Interfaz Contable Quelvo - Zemar"));
    EXPECT_EQ(values.value(QStringLiteral("Comments")), QStringLiteral("CNmDiZem"));
    // A missing key also reads as an empty string, so this one check covers both absent and blank
    // entries.
    for (const char *entry : {"CompanyName", "LegalCopyright", "LegalTrademarks"})
        EXPECT_FALSE(values.value(QString::fromLatin1(entry)).isEmpty()) << entry;
}

} // namespace
