// The information labels: keys and fields given per label, labels armed in order with the
// server's paths, and a mouse press showing the path and the keys' values.
#include "tests/support/QtPrinters.h"
#include "suite/controls/TQInfoAyuda.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Label.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Drives the information labels over a two-row dataset held in memory. SetUp ties each label to
// key names and dataset fields; a test then hands over labels and paths as parallel lists, which
// arms the labels, and a synthetic mouse press leaves the message in the recorded dialogs. A press
// reads the row the dataset stands on at that moment, not the one current when the label was
// armed.
class InfoAyudaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::RowSet rs;
        rs.columns = {{QStringLiteral("COD_EMPL"), db::FieldType::Float, 0},
                      {QStringLiteral("NRO_CONT"), db::FieldType::FixedChar, 12},
                      {QStringLiteral("COD_CCOS"), db::FieldType::SmallInt, 0}};
        // The second row has an identification of twelve digits, which must print in full and not
        // in exponent form, and a null COD_CCOS.
        rs.rows = {{1001.0, QStringLiteral("C-1"), 3}, {100234567890.0, QStringLiteral("5-0003"), QVariant()}};
        rows.setRowSet(rs);
        rows.open();
        info.setDataSet(&rows);
        // As the screen does at each company change.
        info.CrearLlavesInformacion(QStringLiteral("cod_empl"), QStringLiteral("COD_EMPL"), &empl);
        // Both lists are split at semicolons and pair up by position, giving one line of the
        // message per key: cod_empl, then nro_cont.
        info.CrearLlavesInformacion(QStringLiteral("cod_empl;nro_cont"), QStringLiteral("COD_EMPL;NRO_CONT"), &cont);
        // The key shown and the field read may differ in name: cod_terc takes its value from
        // COD_EMPL, hence "cod_terc = 1001".
        info.CrearLlavesInformacion(QStringLiteral("cod_terc"), QStringLiteral("COD_EMPL"), &terc);
        info.CrearLlavesInformacion(QStringLiteral("cod_ccos"), QStringLiteral("COD_CCOS"), &ccos);
    }

    void press(QWidget &label)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers before it returns, so a test can check the recorded texts right after
        // press().
        QCoreApplication::sendEvent(&label, &event);
    }

    ui::RecordingDialogs::Scope dialogs;
    db::DataSet rows;
    TQInfoAyuda info;
    ui::Label terc{nullptr, QStringLiteral("LblCOD_TERC"), QStringLiteral("Identificación")};
    ui::Label ccos{nullptr, QStringLiteral("Lblcod_ccos"), QStringLiteral("Centro de Costo")};
    ui::Label empl{nullptr, QStringLiteral("LblCOD_EMPL"), QStringLiteral("Identificación")};
    ui::Label cont{nullptr, QStringLiteral("LblNRO_CONT"), QStringLiteral("Contrato")};
};

TEST_F(InfoAyudaTest, APressShowsThePathAndTheKeysOfTheCurrentRow)
{
    info.AsignarEventosMouseDown({&terc, &ccos, &empl, &cont},
                                 {QStringLiteral("/opt/quelvo/programas/QGnTerce"), QStringLiteral("/opt/quelvo/programas/QGnCCost"),
                                  QStringLiteral("/opt/quelvo/programas/QBiEmple"), QStringLiteral("/opt/quelvo/programas/QNmContr")});
    press(empl);
    press(cont);
    // Moving the row is enough: without arming again, the next press shows the second row's
    // values.
    rows.last();
    press(cont);
    press(ccos); // a null value shows as nothing
    EXPECT_EQ(dialogs->texts(),
              (QStringList{QStringLiteral("Programa: /opt/quelvo/programas/QBiEmple\ncod_empl = 1001"),
                           QStringLiteral("Programa: /opt/quelvo/programas/QNmContr\ncod_empl = 1001\nnro_cont = C-1"),
                           QStringLiteral("Programa: /opt/quelvo/programas/QNmContr\ncod_empl = 100234567890\nnro_cont = 5-0003"),
                           QStringLiteral("Programa: /opt/quelvo/programas/QGnCCost\ncod_ccos = ")}));
}

TEST_F(InfoAyudaTest, AShorterArrayArmsFewerLabels)
{
    // Four labels but two paths: terc takes /a and ccos takes /b, while empl and cont stay unarmed
    // and their presses record nothing.
    info.AsignarEventosMouseDown({&terc, &ccos, &empl, &cont}, {QStringLiteral("/a"), QStringLiteral("/b")});
    EXPECT_TRUE(info.isArmed(&ccos));
    EXPECT_FALSE(info.isArmed(&empl));
    press(empl);
    press(cont);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    press(terc);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Programa: /a\ncod_terc = 1001")});

    // A later, shorter answer leaves no stale path behind; an empty one arms nothing.
    info.AsignarEventosMouseDown({&terc, &ccos, &empl, &cont}, {QStringLiteral("/c")});
    EXPECT_FALSE(info.isArmed(&ccos));
    info.AsignarEventosMouseDown({&terc, &ccos, &empl, &cont}, {});
    EXPECT_FALSE(info.isArmed(&terc));
}

TEST_F(InfoAyudaTest, AnUnknownFieldIsShownAsAnError)
{
    QLabel plain;
    // Neither tying nor arming throws for the missing field; the press ends in the error text
    // instead of the usual "Programa" message.
    info.CrearLlavesInformacion(QStringLiteral("cod_xxxx"), QStringLiteral("COD_XXXX"), &plain);
    info.AsignarEventosMouseDown({&plain}, {QStringLiteral("/x")});
    press(plain);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("No existe el campo 'COD_XXXX'")});
}

} // namespace
