// The unload frees the form, the capture dialog, the data module and the generic data module,
// in that order. At each step what is left holds no pointer into what is gone, and using it
// says what is missing instead of reading freed memory (the sanitized run of the entries'
// tests reads every step).
#include "tests/screen/ScreenFixture.h"

#include "capture/DLLUFORM.h"
#include "store/DNmDiZem.h"
#include "suite/controls/TQPField.h"
#include "suite/framework/Ugnlibre.h"
#include "platform/core/Error.h"
#include "tests/support/Errors.h"
#include "platform/ui/Application.h"

#include <QToolButton>

using namespace screentest;

using testsupport::errorOf;

namespace {

class Unload : public ScreenTest {};

// What the data module and the dialog still hold once the form and everything of it are freed.
void checkNothingPointsIntoTheForm()
{
    ASSERT_NE(DtmNmDiZem, nullptr);
    ASSERT_NE(Captura, nullptr);
    TDtmNmDiZem &data = *DtmNmDiZem;
    for (SClientDataSet *dataSet : data.dataSets())
        EXPECT_EQ(dataSet->remoteServer(), nullptr) << dataSet->name().toStdString();
    EXPECT_EQ(data.screen(), nullptr);
    EXPECT_EQ(data.companyDataSet(), nullptr);
    EXPECT_EQ(data.QryNmDiZem.fieldByName(QStringLiteral("DtfNmbEmpresa")).lookupDataSet(), nullptr);
    EXPECT_EQ(data.frxNmDiZem(), nullptr);
    EXPECT_EQ(Captura->CdsTmp.remoteServer(), nullptr);
    EXPECT_EQ(Captura->FDataSet, nullptr);

    data.QryTemporal.close();
    EXPECT_EQ(errorOf([&data] { data.QryTemporal.open(); }), QStringLiteral(u"QryTemporal: No tiene servidor de aplicación"));
    EXPECT_FALSE(data.QryTemporal.isActive());
}

TEST_F(Unload, WhatIsLeftAtEachStepPointsIntoNothingFreed)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
    // A capture run borrows the form's server and a lookup button of the form.
    form().QNvgdrFrm->button(TQNavegador::nbInsert)->click();
    bool captured = false;
    dialogs->pushModalHandler([&captured](QDialog &d) {
        captured = dynamic_cast<TCaptura &>(d).CdsTmp.remoteServer() != nullptr;
        d.reject();
    });
    component<TQPField>(QStringLiteral("QPFldARB_CSUC"))->click();
    ASSERT_TRUE(captured) << dialogs->texts().join(u'\n').toStdString();

    QStringList steps;
    QObject::connect(FrmNmDiZem, &QObject::destroyed, [&steps] {
        steps << QStringLiteral("form");
        checkNothingPointsIntoTheForm();
    });
    QObject::connect(Captura, &QObject::destroyed, [&steps] {
        steps << QStringLiteral("capture");
        EXPECT_NE(DtmNmDiZem, nullptr);
    });
    QObject::connect(DtmNmDiZem, &QObject::destroyed, [&steps] {
        steps << QStringLiteral("data module");
        EXPECT_NE(DtmGnLibre, nullptr);
    });
    QObject::connect(DtmGnLibre, &QObject::destroyed, [&steps] { steps << QStringLiteral("generic data module"); });

    unload();

    EXPECT_EQ(steps, (QStringList{QStringLiteral("form"), QStringLiteral("capture"), QStringLiteral("data module"),
                                  QStringLiteral("generic data module")}));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_TRUE(ui::application().owner()->children().isEmpty());
}

} // namespace
