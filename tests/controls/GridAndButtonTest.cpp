// The grid's columns titled by display labels, and the lookup button's click through the guard.
#include "tests/support/QtPrinters.h"
#include "suite/controls/TQPField.h"
#include "suite/controls/TQuelvoDBgrid.h"
#include "platform/core/Error.h"
#include "platform/db/DataSource.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// Two checks that need no server. The first passes a hand-built row set through a dataset and a
// data source into the grid, then reads titles and cells back through the grid's Qt model. The
// second clicks the lookup button with recorded dialogs standing in for real ones, swapping its
// handler between clicks.
TEST(QuelvoGrid, ShowsTheNamedFieldsInOrderTitledByTheirLabels)
{
    db::DataSet rows;
    rows.setRowSet({{{QStringLiteral("COD_EMPL"), db::FieldType::Float, 0},
                     {QStringLiteral("NRO_CONT"), db::FieldType::FixedChar, 12},
                     {QStringLiteral("DIS_PORC"), db::FieldType::Float, 0}},
                    {{1001.0, QStringLiteral("C-1"), 60.0}}});
    rows.open();
    // Only this field gets a label of its own; COD_EMPL has none set, so its header below is the
    // field name.
    rows.fieldByName(QStringLiteral("DIS_PORC")).setDisplayLabel(QStringLiteral("Proporción"));
    db::DataSource source(&rows);
    TQuelvoDBgrid grid(nullptr, QStringLiteral("DBGFrm"));
    grid.setDataSource(&source);
    // Reverses the row set's order and leaves NRO_CONT out, so model column 1 is COD_EMPL and its
    // cell reads 1001.
    grid.setColumns(QStringList{QStringLiteral("DIS_PORC"), QStringLiteral("COD_EMPL")});
    EXPECT_EQ(grid.columnNames(), (QStringList{QStringLiteral("DIS_PORC"), QStringLiteral("COD_EMPL")}));
    const QAbstractItemModel &model = grid.gridModel();
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Proporción"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("COD_EMPL"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1001"));
}

TEST(LookupButton, ClickRunsItsHandlerThroughTheGuard)
{
    ui::RecordingDialogs::Scope dialogs;
    TQPField button;
    EXPECT_EQ(button.DataBaseName, QStringLiteral("DBQuelvo"));
    int clicks = 0;
    button.onClick = [&] {
        ++clicks;
        button.SQL = QStringList{QStringLiteral("select cod_ccos, nom_ccos from gn_ccost")};
    };
    button.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.SQL.size(), 1);
    // The error must not escape click(), which is called here without a try block; its message
    // becomes the only recorded text.
    button.onClick = [] { throw core::Error(QStringLiteral("Consulta rechazada")); };
    button.click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Consulta rechazada")});
}

} // namespace
