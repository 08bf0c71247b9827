#pragma once
// A shown, active window with a dataset of distribution-like rows behind a data source, and
// a recorder of every box shown, for the widget tests.
#include "platform/core/Error.h"
#include "platform/db/DataSource.h"
#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace uitest {

inline std::string text(const QString &s)
{
    return s.toStdString();
}

// ARB_CSUC fixed text of 10 (held without its blanks), ARB_SUCU integer, TIP_TERC and
// DIS_FIJA one-letter switches; NMB_SUCU a calculated name.
inline db::RowSet branchRows()
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("ARB_CSUC"), db::FieldType::FixedChar, 10},
                  {QStringLiteral("ARB_SUCU"), db::FieldType::Integer, 0},
                  {QStringLiteral("TIP_TERC"), db::FieldType::FixedChar, 1},
                  {QStringLiteral("DIS_FIJA"), db::FieldType::FixedChar, 1}};
    rs.rows = {{QStringLiteral("C1"), 1, QStringLiteral("E"), QStringLiteral("S")},
               {QStringLiteral("C2"), 2, QStringLiteral("T"), QStringLiteral("N")},
               {QStringLiteral("C3"), 3, QStringLiteral("T"), QStringLiteral("S")},
               {QStringLiteral("C4"), 4, QStringLiteral("X"), QVariant()}};
    return rs;
}

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest()
    {
        ds.addField(QStringLiteral("ARB_CSUC"), db::FieldType::FixedChar, 10);
        ds.addField(QStringLiteral("ARB_SUCU"), db::FieldType::Integer);
        ds.addField(QStringLiteral("TIP_TERC"), db::FieldType::FixedChar, 1);
        ds.addField(QStringLiteral("DIS_FIJA"), db::FieldType::FixedChar, 1);
        ds.addField(QStringLiteral("NMB_SUCU"), db::FieldType::String, 30, db::FieldKind::Calculated);
        ds.onCalcFields = [](db::DataSet &d) {
            d.fieldByName(QStringLiteral("NMB_SUCU")).setAsString(QStringLiteral("Sucursal ") + d.fieldByName(QStringLiteral("ARB_CSUC")).asString().trimmed());
        };
        ds.setRowSet(branchRows());
        ds.open();
        window.setObjectName(QStringLiteral("FrmTest"));
        window.resize(400, 300);
        new QVBoxLayout(&window);
    }

    // Widgets are added before the window is shown; focus needs an active window.
    void showWindow()
    {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }

    db::Field &field(const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }

    ui::RecordingDialogs::Scope boxes;
    db::DataSet ds;
    db::DataSource source{&ds};
    QWidget window;
};

} // namespace uitest
