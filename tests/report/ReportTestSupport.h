#pragma once
// Builders shared by the report tests: layouts made in code, small datasets filled in
// memory, and the poppler tools that read a PDF back as text.
#include "platform/report/Report.h"
#include "platform/core/Error.h"
#include "tests/support/Errors.h"
#include "platform/db/DataSet.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <functional>

namespace reporttest {

inline report::ObjectLayout textObject(const char *name, QRectF rect, const QString &text)
{
    report::ObjectLayout o;
    o.name = QString::fromLatin1(name);
    o.rect = rect;
    o.text = text;
    o.font.pointSize = 8;
    return o;
}

inline report::BandLayout band(report::BandKind kind, const char *name, double height,
                               std::vector<report::ObjectLayout> objects = {})
{
    report::BandLayout b;
    b.kind = kind;
    b.name = QString::fromLatin1(name);
    b.height = height;
    b.objects = std::move(objects);
    if (kind == report::BandKind::MasterData)
        b.dataSet = QStringLiteral("T");
    return b;
}

// A page of 100 x 100 mm with 10 mm margins: 80 mm between the margins.
inline report::Layout smallPage()
{
    report::Layout layout;
    layout.name = QStringLiteral("Test");
    layout.page.paperName = QStringLiteral("Custom");
    layout.page.paperSize = QSizeF(100, 100);
    layout.page.margins = QMarginsF(10, 10, 10, 10);
    return layout;
}

// People with names to join: padded, empty, half empty; a share and a date.
inline db::RowSet peopleRows()
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("CODE"), db::FieldType::FixedChar, 10},
                  {QStringLiteral("NAME"), db::FieldType::String, 25},
                  {QStringLiteral("SURNAME"), db::FieldType::String, 25},
                  {QStringLiteral("SHARE"), db::FieldType::Float, 0},
                  {QStringLiteral("START"), db::FieldType::DateTime, 0}};
    rs.rows = {{QStringLiteral("C1"), QStringLiteral("  Ana María "), QStringLiteral(" Gómez"), 33.5,
                QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
               {QStringLiteral("C2"), QStringLiteral(""), QStringLiteral(""), 60.0, QVariant()},
               {QStringLiteral("C3"), QVariant(), QStringLiteral("Ríos "), 100.0, QVariant()}};
    return rs;
}

// `count` rows numbered 1..count in a column NUM.
inline db::RowSet numberedRows(int count)
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("NUM"), db::FieldType::Integer, 0}};
    for (int i = 1; i <= count; ++i)
        rs.rows.push_back({i});
    return rs;
}

inline void fill(db::DataSet &data, db::RowSet rows)
{
    data.setRowSet(std::move(rows));
    data.open();
}

using testsupport::errorOf;

// The output of a poppler tool over the file; empty and the test skipped when the tool is
// not installed (package poppler-utils).
inline QString poppler(const char *tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

#define REQUIRE_POPPLER()                                                                                          \
    if (!reporttest::havePoppler())                                                                                \
    GTEST_SKIP() << "pdftotext and pdfinfo (package poppler-utils) are needed to read the PDF back"

inline QString pdfText(const QString &path)
{
    return poppler("pdftotext", {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

} // namespace reporttest
