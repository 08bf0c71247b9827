// The capture dialog made by the load: its place among the screen objects, its release by the
// unload, its form's settings and the components of its layout.
#include "tests/screen/ScreenFixture.h"

#include "capture/DLLUFORM.h"
#include "store/DNmDiZem.h"
#include "suite/controls/TQNavegador.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "suite/controls/TQuelvoDBgrid.h"
#include "suite/framework/Ugnlibre.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace screentest;

namespace {

// Checks the capture dialog as the screen's load leaves it, before a lookup has run. The tests
// that load and unload for themselves come first, because they destroy the screen they look at:
// they cover who owns the dialog, in which order things are released and what a failed load
// leaves. The rest read one screen loaded per suite by SharedCapture, so a test that alters the
// dialog has to put it back. They reach the dialog through the global Captura, which the load
// fills and which goes back to null when the dialog is destroyed.
class CaptureObject : public ScreenTest {};

TEST_F(CaptureObject, CreatedFourthUnderTheApplication)
{
    // load() answers 0 on failure; the texts of the dialogs it showed then say why, so they go
    // into the failure message.
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
    ASSERT_NE(Captura, nullptr);
    QObject *owner = ui::application().owner();
    EXPECT_EQ(Captura->owner(), owner);
    EXPECT_EQ(Captura->parent(), nullptr) << "a dialog takes no plain object as Qt parent";
    EXPECT_FALSE(Captura->isVisible());

    // The data modules, then the holders of the form and of the dialog, in creation order:
    // releasing the fourth releases the dialog alone, the third the form.
    const QObjectList owned = owner->children();
    // The list is a copy, so the indexes below stay valid while the deletions take children away
    // from the owner. The count has to be fatal: the test goes on to delete entries 3 and 2.
    ASSERT_EQ(owned.size(), 4);
    EXPECT_EQ(owned[0], DtmNmDiZem);
    EXPECT_EQ(owned[1], DtmGnLibre);
    // QPointer turns null when its object is destroyed, which lets the test ask about the dialog
    // and the form after the deletions without touching freed memory.
    const QPointer<TCaptura> dialog = Captura;
    const QPointer<TFrmNmDiZem> screen = FrmNmDiZem;
    // The dialog is no child of the owner itself, since its Qt parent is null; deleting its holder
    // is what takes it along and resets Captura.
    delete owned[3];
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Captura, nullptr);
    EXPECT_FALSE(screen.isNull());
    delete owned[2];
    EXPECT_TRUE(screen.isNull());
    // What the owner already freed the unload leaves alone.
    unload();
    EXPECT_TRUE(owner->children().isEmpty());
}

TEST_F(CaptureObject, UnloadReleasesTheFormThenTheDialogOnce)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    ASSERT_NE(Captura, nullptr);
    QStringList released;
    // destroyed is emitted while the object is being destroyed, so the order of the entries is the
    // order of destruction. The lambdas hold a reference to the local list; that works because
    // both objects are gone before the test returns.
    QObject::connect(FrmNmDiZem, &QObject::destroyed, [&released] { released << QStringLiteral("form"); });
    QObject::connect(Captura, &QObject::destroyed, [&released] { released << QStringLiteral("capture"); });

    unload();

    EXPECT_EQ(released, (QStringList{QStringLiteral("form"), QStringLiteral("capture")}));
    EXPECT_EQ(Captura, nullptr);
    EXPECT_TRUE(ui::application().owner()->children().isEmpty()) << "the dialog's holder went with it";
    unload();
    EXPECT_EQ(released.size(), 2);
}

// The form's start-up comes first: when it fails, the load stops before the dialog.
TEST_F(CaptureObject, FailedFormStartUpCreatesNoDialog)
{
    // With this third argument the form's start-up fails and load() returns 0. The data modules
    // exist by then, the holders of the form and of the dialog do not.
    EXPECT_EQ(load(QStringLiteral("DEMO"), QStringLiteral("5"), QStringLiteral("mala")), 0u);

    EXPECT_EQ(Captura, nullptr);
    EXPECT_EQ(ui::application().owner()->children().size(), 2) << "only the two data modules";
}

// The dialog is only read: one loaded screen serves the whole suite.
class SharedCapture {
protected:
    static void setUpShared() { screen = new SharedScreen; }
    static void tearDownShared()
    {
        delete screen;
        screen = nullptr;
    }
    static TCaptura &dialog() { return *Captura; }
    static SharedScreen *screen;
};

SharedScreen *SharedCapture::screen = nullptr;

class CaptureForm : public ::testing::Test, protected SharedCapture {
protected:
    static void SetUpTestSuite() { setUpShared(); }
    static void TearDownTestSuite() { tearDownShared(); }
    // A fatal failure in SetUp keeps googletest from running the test body, so the bodies can call
    // dialog() without a check of their own.
    void SetUp() override { ASSERT_NE(Captura, nullptr); }
};

TEST_F(CaptureForm, DialogSettings)
{
    TCaptura &d = dialog();
    EXPECT_EQ(d.objectName(), QStringLiteral("Captura"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral(";"));
    EXPECT_EQ(d.size(), QSize(721, 409));
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "a dialog border does not resize";
    EXPECT_TRUE(d.isModal());
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // pixelSize() is -1 for a font set in points, so this also demands a size given in pixels,
    // which does not vary with the screen's resolution.
    EXPECT_EQ(d.font().pixelSize(), 11);
    EXPECT_TRUE(d.font().family() == QStringLiteral("MS Sans Serif") ||
                d.font().family() == QStringLiteral("Liberation Sans"))
        << d.font().family().toStdString();
}

TEST_F(CaptureForm, RunStateStartsEmpty)
{
    TCaptura &d = dialog();
    ASSERT_TRUE(d.FVariables && d.FDestino && d.FValores);
    EXPECT_TRUE(d.FVariables->isEmpty());
    EXPECT_TRUE(d.FDestino->isEmpty());
    EXPECT_TRUE(d.FValores->isEmpty());
    // Two separate lists: were they one object, the names of the variables and of the destinations
    // would end up mixed.
    EXPECT_NE(d.FVariables.get(), d.FDestino.get());
    EXPECT_EQ(d.FDataSet, nullptr);
    EXPECT_FALSE(d.FBoAbrir);
}

TEST_F(CaptureForm, DataSetAndItsSource)
{
    TCaptura &d = dialog();
    EXPECT_EQ(d.CdsTmp.name(), QStringLiteral("CdsTmp"));
    EXPECT_EQ(d.CdsTmp.providerName(), QStringLiteral("DtsPTemporal"));
    EXPECT_EQ(d.CdsTmp.company(), 0);
    EXPECT_FALSE(d.CdsTmp.sAuditFields());
    EXPECT_EQ(d.CdsTmp.remoteServer(), nullptr) << "each lookup brings its own";
    EXPECT_FALSE(d.CdsTmp.isActive());
    EXPECT_EQ(d.Datos1.dataSet(), &d.CdsTmp);
    EXPECT_EQ(d.DBGrid1->dataSource(), &d.Datos1);
    EXPECT_EQ(d.QNavegador1->dataSource(), &d.Datos1);
}

TEST_F(CaptureForm, SearchGridAndNavigatorSettings)
{
    TCaptura &d = dialog();
    EXPECT_EQ(d.CmbCampos->maxVisibleItems(), 15);

    EXPECT_EQ(d.DBGrid1->colorFilaA(), QColor(Qt::white));
    EXPECT_EQ(d.DBGrid1->colorFilaB(), d.palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(d.DBGrid1->colorFoco(), d.palette().color(QPalette::Highlight));
    // The dialog is not shown here, so isVisible() would be false whatever the setting;
    // isVisibleTo() tells whether the header would show together with its grid.
    EXPECT_TRUE(d.DBGrid1->horizontalHeader()->isVisibleTo(d.DBGrid1));
    EXPECT_TRUE(d.DBGrid1->verticalHeader()->isVisibleTo(d.DBGrid1));
    EXPECT_TRUE(d.DBGrid1->showGrid());
    EXPECT_TRUE(d.DBGrid1->tabKeyNavigation());

    const TQNavegador::Buttons shown = d.QNavegador1->visibleButtons();
    // The check leans on the order of the button enumeration: those up to and including nbLast are
    // shown, those after it hidden.
    for (int b = 0; b < TQNavegador::kButtonCount; ++b)
        EXPECT_EQ(shown[b], b <= TQNavegador::nbLast) << "button " << b;
    EXPECT_TRUE(d.QNavegador1->flat());
    EXPECT_TRUE(d.SpeedButton1->autoRaise());
    EXPECT_FALSE(d.SpeedButton1->icon().isNull());
}

TEST_F(CaptureForm, QueryByExampleButtonSettings)
{
    TQSDBQbe &qbe = *dialog().QSDBQbe1;
    EXPECT_EQ(qbe.text(), QStringLiteral("Query     "));
    EXPECT_EQ(qbe.toolTip(), QStringLiteral("Query By Example"));
    EXPECT_TRUE(qbe.flat());
    EXPECT_FALSE(qbe.permiteFiltro());
    EXPECT_TRUE(qbe.refrescar());
    EXPECT_TRUE(qbe.sqlUpperCase());
    EXPECT_EQ(qbe.dataset(), nullptr) << "each launch binds it";
}

TEST_F(CaptureForm, LoweredPanelsAndBranding)
{
    TCaptura &d = dialog();
    for (QFrame *panel : {d.Panel2, d.sistemas})
        EXPECT_EQ(panel->frameShadow(), QFrame::Sunken) << panel->objectName().toStdString();
    EXPECT_EQ(d.ImgQuelvo->parentWidget(), d.sistemas);
    EXPECT_TRUE(d.ImgQuelvo->hasScaledContents());
    EXPECT_EQ(d.ImgQuelvo->toolTip(), QStringLiteral("Acerca de Quelvo"));
    EXPECT_EQ(d.LblVersion->parentWidget(), d.sistemas);
    EXPECT_TRUE(d.LblVersion->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(d.LblVersion->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
}

// The buttons close the dialog as their modal results say; shown modeless here, for the test
// to press them.
TEST_F(CaptureForm, ButtonsCloseWithTheirModalResults)
{
    TCaptura &d = dialog();
    EXPECT_TRUE(d.BitBtnAceptar->isDefault());
    EXPECT_EQ(TCaptura::modalResult(*d.BitBtnAceptar), QDialog::Accepted);
    EXPECT_EQ(TCaptura::modalResult(*d.BitBtn2), QDialog::Rejected);
    EXPECT_EQ(TCaptura::modalResult(*d.BitBtn3), -1);

    d.setModal(false);
    struct Press {
        QPushButton *button;
        bool closes;
        QDialog::DialogCode result;
    };
    for (const Press &p : {Press{d.BitBtnAceptar, true, QDialog::Accepted}, Press{d.BitBtn2, true, QDialog::Rejected},
                           // "Ayuda" has no action bound.
                           Press{d.BitBtn3, false, QDialog::Rejected}}) {
        // An impossible result is put in before the press, so one left by the previous press
        // cannot pass for this one's.
        d.setResult(-1);
        d.show();
        QTest::mouseClick(p.button, Qt::LeftButton);
        EXPECT_EQ(d.isVisible(), !p.closes) << p.button->objectName().toStdString();
        // The result counts only for a button that closes; the Rejected in the row of BitBtn3 is
        // there to fill the field and is not compared.
        if (p.closes) {
            EXPECT_EQ(d.result(), p.result) << p.button->objectName().toStdString();
        }
        // BitBtn3 leaves the dialog open, and the next round must start from a hidden one.
        d.hide();
    }
    // Escape is the cancel button's key.
    d.setResult(-1);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The dialog is shared by the suite and DialogSettings expects it modal, so the change has to
    // be undone in case that test runs later.
    d.setModal(true);
}

struct ComponentRow {
    const char *name;
    const char *className;
    const char *parent; // the panel that holds it; empty: the dialog itself
    QRect place;        // left, top, width, height; labels: size as their text needs (-1)
    const char16_t *caption;
};

// googletest finds this by argument-dependent lookup and prints the component's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const ComponentRow &row, std::ostream *os)
{
    *os << row.name;
}

constexpr int kAuto = -1;

class CaptureLayout : public ::testing::TestWithParam<ComponentRow>, protected SharedCapture {
protected:
    static void SetUpTestSuite() { setUpShared(); }
    static void TearDownTestSuite() { tearDownShared(); }
};

TEST_P(CaptureLayout, ComponentAtItsPlace)
{
    ASSERT_NE(Captura, nullptr);
    const ComponentRow &row = GetParam();
    auto *widget = dialog().findChild<QWidget *>(QString::fromLatin1(row.name));
    ASSERT_NE(widget, nullptr);

    EXPECT_STREQ(widget->metaObject()->className(), row.className);
    const QString parent = QString::fromLatin1(row.parent);
    EXPECT_EQ(widget->parentWidget(), parent.isEmpty() ? &dialog() : dialog().findChild<QWidget *>(parent));
    // pos() is relative to the parent: BitBtnAceptar at 26, 13 in Panel2, itself at 565, 50,
    // stands at 591, 63 in the dialog.
    EXPECT_EQ(widget->pos(), row.place.topLeft());
    // kAuto in the width is enough to skip the size, because the rows that use it set both width
    // and height to it.
    if (row.place.width() != kAuto) {
        EXPECT_EQ(widget->size(), row.place.size());
    }
    const QString caption = QString::fromUtf16(row.caption);
    // Captions are compared just for labels and buttons; for the other widgets the empty caption
    // in the row is ignored.
    if (auto *label = qobject_cast<ui::Label *>(widget)) {
        EXPECT_EQ(label->caption(), caption);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        EXPECT_EQ(button->text(), caption);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Components, CaptureLayout,
    ::testing::Values(ComponentRow{"Label3", "ui::Label", "", {13, 7, kAuto, kAuto}, u"Campo"},
                      ComponentRow{"CmbCampos", "TQsCmbCodigo", "", {13, 23, 190, 21}, u""},
                      ComponentRow{"Label4", "ui::Label", "", {203, 7, kAuto, kAuto}, u"Busqueda Incremental"},
                      ComponentRow{"edtBusqueda", "QLineEdit", "", {203, 23, 356, 21}, u""},
                      ComponentRow{"Label5", "ui::Label", "", {560, 7, kAuto, kAuto}, u"Busqueda por Valor"},
                      ComponentRow{"edtValor", "QLineEdit", "", {560, 23, 121, 21}, u""},
                      ComponentRow{"SpeedButton1", "QToolButton", "", {681, 19, 28, 28}, u""},
                      ComponentRow{"DBGrid1", "TQuelvoDBgrid", "", {13, 50, 546, 327}, u""},
                      ComponentRow{"QNavegador1", "TQNavegador", "", {291, 378, 268, 28}, u""},
                      ComponentRow{"Panel2", "QFrame", "", {565, 50, 145, 148}, u""},
                      // The four buttons of the panel, placed within it.
                      ComponentRow{"BitBtnAceptar", "QPushButton", "Panel2", {26, 13, 92, 29}, u"Aceptar"},
                      ComponentRow{"BitBtn2", "QPushButton", "Panel2", {26, 44, 92, 29}, u"Cancelar"},
                      ComponentRow{"QSDBQbe1", "TQSDBQbe", "Panel2", {26, 76, 92, 29}, u"Query     "},
                      ComponentRow{"BitBtn3", "QPushButton", "Panel2", {26, 107, 92, 29}, u"Ayuda"},
                      ComponentRow{"sistemas", "QFrame", "", {565, 199, 145, 117}, u""}),
    [](const ::testing::TestParamInfo<ComponentRow> &info) { return std::string(info.param.name); });

} // namespace
