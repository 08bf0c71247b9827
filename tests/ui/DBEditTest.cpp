// The data-aware editor: display, typing, writing on exit and on post, refusals and exit checks.
#include "UiTestSupport.h"

#include "platform/ui/DBEdit.h"

#include <QKeyEvent>
#include <QTest>

using uitest::text;

namespace {

const QString kNoExiste = QStringLiteral("Código de Sucursal No Existe En la Base de Datos!!!");

class DBEditTest : public uitest::ScreenTest {
protected:
    ui::DBEdit *addEdit(const char *name, const char *fieldName)
    {
        auto *e = new ui::DBEdit(&window, QString::fromLatin1(name));
        e->setDataSource(&source);
        e->setDataField(QString::fromLatin1(fieldName));
        window.layout()->addWidget(e);
        return e;
    }

    void SetUp() override
    {
        csuc = addEdit("DBEdtARB_CSUC", "ARB_CSUC");
        sucu = addEdit("DBEdtARB_SUCU", "ARB_SUCU");
        showWindow();
        csuc->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(csuc->hasFocus());
    }

    // What the user does: replace the text with keys, then tab to the next editor.
    void typeOver(ui::DBEdit *e, const QString &typed)
    {
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, typed);
    }
    void leave() { sucu->setFocus(Qt::TabFocusReason); }

    ui::DBEdit *csuc = nullptr;
    ui::DBEdit *sucu = nullptr;
};

TEST_F(DBEditTest, ShowsFixedTextWithoutPaddingAndFollowsTheRow)
{
    EXPECT_EQ(field("ARB_CSUC").asString(), QStringLiteral("C1        "));
    EXPECT_EQ(csuc->text(), QStringLiteral("C1"));
    EXPECT_EQ(sucu->text(), QStringLiteral("1"));
    ds.next();
    EXPECT_EQ(csuc->text(), QStringLiteral("C2"));
    ds.close();
    EXPECT_EQ(csuc->text(), QString());
    EXPECT_TRUE(csuc->isReadOnly());
}

TEST_F(DBEditTest, TypingInBrowseEditsAndLeavingWritesTheText)
{
    typeOver(csuc, QStringLiteral("C9"));
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(field("ARB_CSUC").asString().trimmed(), QStringLiteral("C1")); // pending in the editor
    int exits = 0;
    QString fieldAtExit;
    csuc->onExit = [&](ui::DBEdit &) {
        ++exits;
        fieldAtExit = field("ARB_CSUC").asString().trimmed();
    };
    leave();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(fieldAtExit, QStringLiteral("C9")); // the exit comes after the write
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(DBEditTest, PostWritesThePendingText)
{
    typeOver(csuc, QStringLiteral("C7"));
    ds.post(); // the focus never left the editor
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(field("ARB_CSUC").asString().trimmed(), QStringLiteral("C7"));
    EXPECT_FALSE(csuc->isModified());
}

TEST_F(DBEditTest, ARefusedValueRevertsTheTextAndKeepsTheFocus)
{
    field("ARB_CSUC").onValidate = [](db::Field &) { throw core::Error(kNoExiste); };
    int exits = 0;
    csuc->onExit = [&](ui::DBEdit &) { ++exits; };
    typeOver(csuc, QStringLiteral("ZZ"));
    leave();
    EXPECT_EQ(boxes->texts(), QStringList{kNoExiste});
    EXPECT_EQ(csuc->text(), QStringLiteral("C1"));
    EXPECT_EQ(QApplication::focusWidget(), csuc);
    EXPECT_EQ(exits, 0); // a refused write runs no exit check
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
}

TEST_F(DBEditTest, AConversionErrorIsRefusedTheSameWay)
{
    sucu->setFocus(Qt::TabFocusReason);
    typeOver(sucu, QStringLiteral("x1"));
    csuc->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_EQ(sucu->text(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), sucu);
}

// A field that reads its typed text by rules of its own gets the editor's text, on leaving and
// on post; its refusal is a refusal like any other.
TEST_F(DBEditTest, TheTextGoesThroughTheFieldsOwnReading)
{
    QStringList read;
    field("ARB_SUCU").onSetText = [&](db::Field &f, const QString &typed) {
        read << typed;
        if (typed == QStringLiteral("-1"))
            throw core::ConversionError(kNoExiste);
        f.setAsInteger(typed.toInt() + 1);
    };
    sucu->setFocus(Qt::TabFocusReason);
    typeOver(sucu, QStringLiteral("-1"));
    csuc->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(boxes->texts(), QStringList{kNoExiste});
    EXPECT_EQ(sucu->text(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), sucu);

    typeOver(sucu, QStringLiteral("4"));
    ds.post();
    EXPECT_EQ(field("ARB_SUCU").asInteger(), 5);
    EXPECT_EQ(read, (QStringList{QStringLiteral("-1"), QStringLiteral("4")}));
}

TEST_F(DBEditTest, ARefusedValueStopsThePost)
{
    field("ARB_CSUC").onValidate = [](db::Field &) { throw core::Error(kNoExiste); };
    typeOver(csuc, QStringLiteral("ZZ"));
    EXPECT_THROW(ds.post(), core::Error);
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(csuc->text(), QStringLiteral("C1"));
}

// The exit check refuses: the message is shown, the focus is back in the editor, the text
// and the field keep what the user typed, and the editor that was to get the focus runs no
// exit check of its own.
TEST_F(DBEditTest, AnExitCheckThatThrowsGivesTheFocusBack)
{
    csuc->onExit = [](ui::DBEdit &e) {
        if (e.text() != QStringLiteral("C1"))
            throw core::Error(kNoExiste);
    };
    int enters = 0;
    int otherExits = 0;
    csuc->onEnter = [&](ui::DBEdit &) { ++enters; };
    sucu->onExit = [&](ui::DBEdit &) { ++otherExits; };
    typeOver(csuc, QStringLiteral("C5"));
    leave();
    EXPECT_EQ(boxes->texts(), QStringList{kNoExiste});
    EXPECT_EQ(QApplication::focusWidget(), csuc);
    EXPECT_EQ(csuc->text(), QStringLiteral("C5"));
    EXPECT_EQ(field("ARB_CSUC").asString().trimmed(), QStringLiteral("C5"));
    EXPECT_EQ(otherExits, 0);
    EXPECT_EQ(enters, 0); // the editor was never left
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
}

// Exit checks run on every exit, whether or not the text was changed, in browse too.
TEST_F(DBEditTest, TheExitCheckRunsWithoutAChange)
{
    int exits = 0;
    csuc->onExit = [&](ui::DBEdit &) { ++exits; };
    leave();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

// Escape puts the field's value back into the editor and selects it; the row stays in edit
// (the navigator's cancel drops the row), and leaving then writes nothing.
TEST_F(DBEditTest, EscapePutsBackTheFieldsValue)
{
    int validations = 0;
    field("ARB_CSUC").onValidate = [&](db::Field &) { ++validations; };
    typeOver(csuc, QStringLiteral("C9"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(csuc, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(csuc->text(), QStringLiteral("C1"));
    EXPECT_EQ(csuc->selectedText(), QStringLiteral("C1"));
    EXPECT_FALSE(csuc->isModified());
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    leave();
    EXPECT_EQ(validations, 0);
    EXPECT_EQ(field("ARB_CSUC").asString().trimmed(), QStringLiteral("C1"));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

// With nothing to put back, Escape is left to the window (a dialog closes on it).
TEST_F(DBEditTest, EscapeWithNothingTypedGoesToTheWindow)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(csuc, &escape);
    EXPECT_FALSE(escape.isAccepted());
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

TEST_F(DBEditTest, AnEditThatCannotStartRefusesTheKey)
{
    ds.beforeEdit = [](db::DataSet &) { throw core::SilentAbort(); };
    QTest::keyClicks(csuc, QStringLiteral("9"));
    EXPECT_EQ(csuc->text(), QStringLiteral("C1"));
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(DBEditTest, DerivedAndReadOnlyFieldsCannotBeTyped)
{
    auto *name = addEdit("DBEdtNMB_SUCU", "NMB_SUCU");
    name->setColor(QColor(Qt::lightGray));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(name->text(), QStringLiteral("Sucursal C1"));
    EXPECT_EQ(name->color(), QColor(Qt::lightGray));
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    // A derived name follows the change of the field it is made of.
    typeOver(csuc, QStringLiteral("C8"));
    leave();
    EXPECT_EQ(name->text(), QStringLiteral("Sucursal C8"));

    field("ARB_SUCU").setReadOnly(true);
    ds.cancel(); // the state change tells the editor to look at its field again
    EXPECT_TRUE(sucu->isReadOnly());
    csuc->setReadOnly(true);
    EXPECT_TRUE(csuc->isReadOnly());
}

} // namespace
