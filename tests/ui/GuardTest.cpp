// The guard, the dialog recorder and the application object.
#include "UiTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Label.h"
#include "platform/ui/OwnerToken.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

using uitest::text;

namespace {

struct GuardCase {
    const char *name;
    std::function<void()> call;
    QStringList shown;
};

class Guard : public ::testing::TestWithParam<GuardCase> {
protected:
    ui::RecordingDialogs::Scope boxes;
};

TEST_P(Guard, ShowsWhatTheCallRaised)
{
    const GuardCase &c = GetParam();
    EXPECT_FALSE(ui::guarded(c.call));
    EXPECT_EQ(boxes->texts(), c.shown);
    for (const ui::MessageBox &box : boxes->boxes())
        EXPECT_EQ(box.kind, ui::BoxKind::Error);
}

INSTANTIATE_TEST_SUITE_P(Exceptions, Guard,
    ::testing::Values(
        GuardCase{"refusalShowsItsMessage",
                  [] { throw core::Error(QStringLiteral("Código de Sucursal No Existe En la Base de Datos!!!")); },
                  {QStringLiteral("Código de Sucursal No Existe En la Base de Datos!!!")}},
        // A conversion error is a refusal with the platform's wording: shown the same way.
        GuardCase{"conversionErrorIsARefusal", [] { throw core::ConversionError(QStringLiteral(u"El valor 'x' no es un número entero válido!!!")); },
                  {QStringLiteral(u"El valor 'x' no es un número entero válido!!!")}},
        GuardCase{"silentAbortShowsNothing", [] { throw core::SilentAbort(); }, {}},
        GuardCase{"standardExceptionShowsWhat", [] { throw std::runtime_error("disk full"); }, {QStringLiteral("disk full")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GuardRun, ANormalCallShowsNothing)
{
    ui::RecordingDialogs::Scope boxes;
    bool ran = false;
    EXPECT_TRUE(ui::guarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

// A handler that throws from inside Qt's own event dispatch: the widget's guard takes it, so
// nothing reaches Qt and the message is shown once.
TEST(GuardRun, NothingEscapesAWidgetHandler)
{
    ui::RecordingDialogs::Scope boxes;
    QWidget window;
    auto *label = new ui::Label(&window, QStringLiteral("LblCOD_TERC"), QStringLiteral("&Tercero"));
    int presses = 0;
    label->onMouseDown = [&](ui::Label &l, QMouseEvent &) {
        ++presses;
        throw core::Error(l.objectName() + QStringLiteral(" refused"));
    };
    window.show();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("LblCOD_TERC refused")});
    EXPECT_EQ(label->text(), QStringLiteral("Tercero")); // no buddy: no accelerator shown
    EXPECT_EQ(label->caption(), QStringLiteral("&Tercero"));
}

TEST(RecordingDialogs, RecordsEveryTextInOrder)
{
    ui::RecordingDialogs::Scope boxes;
    ui::dialogs().warning(QStringLiteral("uno"));
    ui::dialogs().showError(QStringLiteral("dos"));
    ui::dialogs().information(QStringLiteral("tres"));
    ui::dialogs().question(QStringLiteral("cuatro"));
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"), QStringLiteral("cuatro")}));
    EXPECT_EQ(boxes->boxes()[0].kind, ui::BoxKind::Warning);
    EXPECT_EQ(boxes->boxes()[3].kind, ui::BoxKind::Question);
}

TEST(RecordingDialogs, AnswersFromTheScriptThenTheDefaults)
{
    ui::RecordingDialogs::Scope boxes;
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    boxes->pushAnswer(QMessageBox::No);
    boxes->pushAnswer(QMessageBox::Yes);
    // A warning has nothing to choose: it takes no answer from the script.
    EXPECT_EQ(ui::dialogs().showBox({ui::BoxKind::Warning, QStringLiteral("w"), {}, QMessageBox::Ok, QMessageBox::Ok, {}}),
              QMessageBox::Ok);
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("a"), yesNo), QMessageBox::No);
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("b"), yesNo), QMessageBox::Yes);
    EXPECT_EQ(boxes->pendingAnswers(), 0);
    // Script used up: the box's default button, else its first one.
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("c"), yesNo, QMessageBox::No), QMessageBox::No);
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("d"), yesNo), QMessageBox::Yes);
    boxes->setDefaultAnswer(QMessageBox::No);
    EXPECT_EQ(ui::dialogs().question(QStringLiteral("e"), yesNo, QMessageBox::Yes), QMessageBox::No);
}

// The real box, answered from inside its own event loop: the buttons read the texts given,
// the others the program's own (Qt's are English).
TEST(WidgetDialogs, ButtonsReadTheTextsGiven)
{
    ui::WidgetDialogs real;
    QString title, save, cancel;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        save = box->button(QMessageBox::Save)->text();
        cancel = box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::Discard)->click();
    });
    const auto answer = real.question(QStringLiteral(u"¿Guardar?"), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                      QMessageBox::Save, QStringLiteral("Pantalla"),
                                      {{QMessageBox::Save, QStringLiteral("Guardar")},
                                       {QMessageBox::Discard, QStringLiteral("Descartar")}});
    EXPECT_EQ(answer, QMessageBox::Discard);
    EXPECT_EQ(title, QStringLiteral("Pantalla"));
    EXPECT_EQ(save, QStringLiteral("Guardar"));
    EXPECT_EQ(cancel, QStringLiteral("Cancelar"));
}

// A box built without the helpers: its buttons read the program's texts all the same.
TEST(WidgetDialogs, ABoxWithoutTextsShowsTheProgramsOwn)
{
    ui::WidgetDialogs real;
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons())
            shown << button->text();
        box->button(QMessageBox::No)->click();
    });
    const auto answer = real.showBox({ui::BoxKind::Question, QStringLiteral(u"¿Eliminar?"), {},
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {}});
    EXPECT_EQ(answer, QMessageBox::No);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("No"), QStringLiteral(u"Sí")}));
}

// What a box quotes is shown as it is: a long run without blanks may wrap (else the box clips
// it at its edge), and a text that looks like markup is not read as markup.
TEST(WidgetDialogs, ShowsTheTextPlainAndWrapsLongRuns)
{
    ui::WidgetDialogs real;
    const QString text = QStringLiteral("El valor '<b>%1' no vale").arg(QStringLiteral("12x").repeated(70));
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    real.showError(text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(shown.contains(QChar(0x200B)));
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), text);
}

// The error display, the warning and the questions name every button in the program's language.
TEST(RecordingDialogs, KeepsTheButtonsTexts)
{
    ui::RecordingDialogs::Scope boxes;
    ui::dialogs().showError(QStringLiteral("e"));
    ui::dialogs().warning(QStringLiteral("w"));
    ui::dialogs().question(QStringLiteral("q"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {},
                           {{QMessageBox::Ok, QStringLiteral("Eliminar")}});
    ASSERT_EQ(boxes->boxes().size(), 3u);
    const QMap<QMessageBox::StandardButton, QString> ok{{QMessageBox::Ok, QStringLiteral("Aceptar")}};
    EXPECT_EQ(boxes->boxes()[0].buttonTexts, ok);
    EXPECT_EQ(boxes->boxes()[1].buttonTexts, ok);
    EXPECT_EQ(boxes->boxes()[2].buttonTexts,
              (QMap<QMessageBox::StandardButton, QString>{{QMessageBox::Ok, QStringLiteral("Eliminar")},
                                                          {QMessageBox::Cancel, QStringLiteral("Cancelar")}}));
}

TEST(RecordingDialogs, AnAnswerThatIsNoButtonOfTheBoxIsAFaultOfTheTest)
{
    ui::RecordingDialogs::Scope boxes;
    boxes->pushAnswer(QMessageBox::Cancel);
    EXPECT_THROW(ui::dialogs().question(QStringLiteral("a")), std::logic_error);
}

TEST(RecordingDialogs, RunsModalDialogsThroughTheTestsHandler)
{
    ui::RecordingDialogs::Scope boxes;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("DLLUFORM"));
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("EdtBuscar"));

    boxes->pushModalHandler([](QDialog &d) {
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit *>(QStringLiteral("EdtBuscar"))->setText(QStringLiteral("C1"));
        d.accept();
    });
    boxes->pushModalHandler([](QDialog &d) { d.done(7); });
    EXPECT_EQ(ui::dialogs().execModal(dialog), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("C1"));
    EXPECT_EQ(ui::dialogs().execModal(dialog), 7);
    // No handler left: rejected, and the dialog is not left on screen.
    EXPECT_EQ(ui::dialogs().execModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(boxes->modalTitles(), QStringList(3, QStringLiteral("DLLUFORM")));
}

TEST(RecordingDialogs, RecordsProgressAndCancelsItWhereTheTestSays)
{
    ui::RecordingDialogs::Scope boxes;
    boxes->setProgressCancel([](const QString &label, int done, int) { return label == QLatin1String("b") && done == 2; });
    const std::unique_ptr<ui::ProgressBox> bar = ui::dialogs().showProgress(QStringLiteral("a"));
    bar->setProgress(0, 3);
    bar->setLabel(QStringLiteral("b"));
    bar->setLabel(QStringLiteral("b"));
    bar->setProgress(1, 3);
    EXPECT_FALSE(bar->wasCanceled());
    bar->setProgress(2, 3);
    EXPECT_TRUE(bar->wasCanceled());
    EXPECT_EQ(boxes->progress(), (QStringList{"a", "0/3", "b", "1/3", "2/3"}));
}

// The real bar: shown over the window once the work takes a while, and cancelled by its button.
TEST(WidgetDialogs, AProgressBarIsCancelledByItsButton)
{
    ui::WidgetDialogs real;
    const std::unique_ptr<ui::ProgressBox> bar = real.showProgress(QStringLiteral("Trabajando..."));
    auto *dialog = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ProgressDialog"))
                return w;
        return static_cast<QWidget *>(nullptr);
    }();
    ASSERT_NE(dialog, nullptr);
    bar->setProgress(1, 10);
    EXPECT_FALSE(bar->wasCanceled());
    auto *cancel = dialog->findChild<QAbstractButton *>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
    cancel->click();
    EXPECT_TRUE(bar->wasCanceled());
}

TEST(RecordingDialogs, TheScopePutsThePreviousServiceBack)
{
    ui::RecordingDialogs::Scope outer;
    {
        ui::RecordingDialogs::Scope inner;
        ui::dialogs().warning(QStringLiteral("inner"));
    }
    ui::dialogs().warning(QStringLiteral("outer"));
    EXPECT_EQ(outer->texts(), QStringList{QStringLiteral("outer")});
}

TEST(Application, OwnsTheScreenObjectsUntilReleased)
{
    ui::Application &app = ui::application();
    app.setTag(7);
    EXPECT_EQ(ui::application().tag(), 7);
    QPointer<QObject> form = new QObject(app.owner());
    QPointer<QObject> module = new QObject(app.owner());
    // A child that deletes its sibling: releasing must not touch the deleted one.
    QObject::connect(form.data(), &QObject::destroyed, module.data(), [&] { delete module.data(); });
    app.releaseOwned();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(module.isNull());
    EXPECT_TRUE(app.owner()->children().isEmpty());
    app.setTag(0);
}

// A window owned through a token: whichever goes first, the other goes with it, once.
class OwnedWindow : public QWidget {
public:
    OwnedWindow(QObject *owner, int &freed) : m_token(owner, this), m_freed(freed) {}
    ~OwnedWindow() override { ++m_freed; }

private:
    ui::OwnerToken m_token;
    int &m_freed;
};

TEST(OwnerToken, EitherTheOwnerOrTheWindowMayGoFirst)
{
    int freed = 0;
    auto owner = std::make_unique<QObject>();
    QPointer<OwnedWindow> released = new OwnedWindow(owner.get(), freed);
    QPointer<OwnedWindow> deleted = new OwnedWindow(owner.get(), freed);
    ASSERT_EQ(owner->children().size(), 2);

    delete deleted.data(); // its token goes with it
    EXPECT_EQ(owner->children().size(), 1);
    delete owner->children().constFirst(); // the token of the other one: the window goes
    EXPECT_TRUE(released.isNull());
    EXPECT_EQ(freed, 2);

    OwnedWindow unowned(nullptr, freed);
    EXPECT_TRUE(owner->children().isEmpty());
    QPointer<OwnedWindow> last = new OwnedWindow(owner.get(), freed);
    owner.reset();
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(freed, 3);
}

} // namespace
