// The captions' accelerators answered from the key press, for a window that gets its keys
// while another window is the application's active one (a form embedded by its handle).
#include "UiTestSupport.h"

#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MnemonicKeys.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using uitest::text;

namespace {

class MnemonicKeysTest : public uitest::ScreenTest {
protected:
    void SetUp() override
    {
        menuBar = new QMenuBar(&window);
        archivo = menuBar->addMenu(QStringLiteral("&Archivo"));
        archivo->addAction(QStringLiteral("&Imprimir"));
        window.layout()->setMenuBar(menuBar);
        edit = new ui::DBEdit(&window, QStringLiteral("DBEdtARB_CSUC"));
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("ARB_CSUC"));
        tercero = new QRadioButton(QStringLiteral("&Tercero"), &window);
        fija = new QCheckBox(QStringLiteral("Distribución &Fija"), &window);
        guardar = new QPushButton(QStringLiteral("&Guardar"), &window);
        guardarTodo = new QPushButton(QStringLiteral("&Guardar todo"), &window);
        hidden = new QPushButton(QStringLiteral("&Oculto"), &window);
        disabled = new QPushButton(QStringLiteral("&Deshabilitado"), &window);
        budget = new ui::DBEdit(&window, QStringLiteral("DBEdtARB_SUCU"));
        budget->setDataSource(&source);
        budget->setDataField(QStringLiteral("ARB_SUCU"));
        auto *label = new ui::Label(&window, QStringLiteral("LblARB_SUCU"), QStringLiteral("&Número"));
        label->setBuddy(budget);
        for (QWidget *w : std::initializer_list<QWidget *>{edit, tercero, fija, guardar, guardarTodo, hidden, disabled, label, budget})
            window.layout()->addWidget(w);
        disabled->setEnabled(false);
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(tercero), static_cast<QAbstractButton *>(fija),
                                   static_cast<QAbstractButton *>(guardar), static_cast<QAbstractButton *>(guardarTodo),
                                   static_cast<QAbstractButton *>(hidden), static_cast<QAbstractButton *>(disabled)})
            QObject::connect(b, &QAbstractButton::clicked, b, [this, b] { clicked << b->objectName(); });
        tercero->setObjectName(QStringLiteral("tercero"));
        fija->setObjectName(QStringLiteral("fija"));
        guardar->setObjectName(QStringLiteral("guardar"));
        guardarTodo->setObjectName(QStringLiteral("guardarTodo"));
        hidden->setObjectName(QStringLiteral("hidden"));
        disabled->setObjectName(QStringLiteral("disabled"));
        new ui::MnemonicKeys(&window);

        window.show();
        hidden->hide();
        other.show();
        other.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &other);
        edit->setFocus(Qt::TabFocusReason); // the window's focus, though not the active one
    }

    void press(Qt::Key key) { QTest::keyClick(edit, key, Qt::AltModifier); }

    QWidget other;
    QMenuBar *menuBar = nullptr;
    QMenu *archivo = nullptr;
    ui::DBEdit *edit = nullptr;
    ui::DBEdit *budget = nullptr;
    QRadioButton *tercero = nullptr;
    QCheckBox *fija = nullptr;
    QPushButton *guardar = nullptr;
    QPushButton *guardarTodo = nullptr;
    QPushButton *hidden = nullptr;
    QPushButton *disabled = nullptr;
    QStringList clicked;
};

TEST_F(MnemonicKeysTest, ALetterOfOneCaptionFocusesAndPressesItsControl)
{
    press(Qt::Key_T);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("tercero")});
    EXPECT_TRUE(tercero->isChecked());
    EXPECT_EQ(window.focusWidget(), tercero);
    press(Qt::Key_F);
    EXPECT_TRUE(fija->isChecked());
    EXPECT_EQ(edit->text(), QStringLiteral("C1")) << "no letter was typed";
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

TEST_F(MnemonicKeysTest, ALabelsLetterFocusesItsBuddy)
{
    press(Qt::Key_N);
    EXPECT_EQ(window.focusWidget(), budget);
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(MnemonicKeysTest, AMenuTitlesLetterOpensItsMenu)
{
    press(Qt::Key_A);
    EXPECT_TRUE(archivo->isVisible());
    archivo->close();
}

// Qt's rule for a letter that several captions share: the focus moves from one to the next.
TEST_F(MnemonicKeysTest, ALetterOfSeveralCaptionsMovesTheFocusAmongThem)
{
    press(Qt::Key_G);
    EXPECT_EQ(window.focusWidget(), guardar);
    press(Qt::Key_G);
    EXPECT_EQ(window.focusWidget(), guardarTodo);
    press(Qt::Key_G);
    EXPECT_EQ(window.focusWidget(), guardar);
    EXPECT_TRUE(clicked.isEmpty()) << text(clicked.join(u' '));
}

// Hidden and disabled controls have no accelerator; a letter of no caption types nothing and
// starts no edit.
TEST_F(MnemonicKeysTest, ALetterOfNoUsableCaptionDoesNothing)
{
    for (Qt::Key key : {Qt::Key_O, Qt::Key_D, Qt::Key_W})
        press(key);
    EXPECT_TRUE(clicked.isEmpty()) << text(clicked.join(u' '));
    EXPECT_EQ(window.focusWidget(), edit);
    EXPECT_EQ(edit->text(), QStringLiteral("C1"));
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

// In the active window the editor is left as by a click: a refused exit keeps the focus there
// and the control is not pressed.
TEST_F(MnemonicKeysTest, AnEditorThatRefusesToBeLeftKeepsTheFocusAndNothingIsPressed)
{
    window.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    edit->setFocus(Qt::TabFocusReason);
    edit->onExit = [](ui::DBEdit &) { throw core::Error(QStringLiteral("Código de Sucursal No Existe En la Base de Datos!!!")); };
    // Sent past Qt's shortcut map, which answers keys of the active window itself.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_T, Qt::AltModifier, QStringLiteral("t"));
    QApplication::sendEvent(edit, &key);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Código de Sucursal No Existe En la Base de Datos!!!")});
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_TRUE(clicked.isEmpty()) << text(clicked.join(u' '));
    EXPECT_FALSE(tercero->isChecked());
}

} // namespace
