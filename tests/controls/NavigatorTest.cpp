// The navigator over a dataset of three rows: which buttons each state enables, the
// numbers BeforeAction hears, a silent abort cancelling, and the actions reaching the rows.
#include "tests/support/QtPrinters.h"
#include "suite/controls/TQNavegador.h"
#include "platform/core/Error.h"
#include "platform/db/DataSource.h"
#include "platform/ui/RecordingDialogs.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Nav = TQNavegador;

db::RowSet threeRows()
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer, 0},
                  {QStringLiteral("NOMBRE"), db::FieldType::String, 20}};
    rs.rows = {{1, QStringLiteral("Ana")}, {2, QStringLiteral("Luis")}, {3, QStringLiteral("Eva")}};
    return rs;
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows.setRowSet(threeRows());
        rows.open();
        source.setDataSet(&rows);
        nav.setObjectName(QStringLiteral("QNvgdrFrm"));
        nav.setDataSource(&source);
    }

    // The buttons enabled, as a string of their numbers ("0 1 4").
    std::string enabled() const
    {
        std::string out;
        for (int i = 0; i < Nav::kButtonCount; ++i)
            if (nav.button(static_cast<Nav::Button>(i))->isEnabled())
                out += (out.empty() ? "" : " ") + std::to_string(i);
        return out;
    }
    void press(Nav::Button b) { nav.button(b)->click(); }
    QString name() { return rows.fieldByName(QStringLiteral("NOMBRE")).asString(); }

    ui::RecordingDialogs::Scope dialogs;
    db::DataSet rows;
    db::DataSource source;
    Nav nav;
};

TEST_F(NavigatorTest, ButtonsInTheStandardOrder)
{
    // The plug-in's guard relies on these two numbers.
    static_assert(Nav::nbInsert == 4 && Nav::nbEdit == 6);
    std::vector<int> heard;
    nav.BeforeAction = [&](Nav::Button b) {
        heard.push_back(b);
        throw core::SilentAbort(); // keep the rows still: only the numbers matter here
    };
    const char *names[] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                           "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
    rows.next(); // every button enabled but post and cancel
    for (int i = 0; i < Nav::kButtonCount; ++i) {
        EXPECT_EQ(nav.button(static_cast<Nav::Button>(i))->objectName(), QString::fromLatin1(names[i]));
        nav.btnClick(static_cast<Nav::Button>(i));
    }
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rows.recNo(), 2);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(NavigatorTest, StateEnablesItsButtons)
{
    // Browsing the first row: nothing before it.
    EXPECT_EQ(enabled(), "2 3 4 5 6 9");
    press(Nav::nbNext);
    EXPECT_EQ(enabled(), "0 1 2 3 4 5 6 9");
    press(Nav::nbLast);
    EXPECT_EQ(enabled(), "0 1 4 5 6 9");
    // Editing: post and cancel; insert stays (the row is posted first), edit goes.
    press(Nav::nbEdit);
    EXPECT_EQ(enabled(), "0 1 4 5 7 8");
    press(Nav::nbCancel);
    press(Nav::nbInsert); // a new row before the last: rows on both sides
    EXPECT_EQ(enabled(), "0 1 2 3 4 5 7 8");
    press(Nav::nbCancel);
    rows.close();
    EXPECT_EQ(enabled(), "");
    rows.setRowSet({threeRows().columns, {}});
    rows.open();
    EXPECT_EQ(enabled(), "4 9"); // empty: nothing to move to, delete or edit
    nav.setDataSource(nullptr);
    EXPECT_EQ(enabled(), "");
}

TEST_F(NavigatorTest, ActionsReachTheDataset)
{
    press(Nav::nbInsert);
    EXPECT_EQ(rows.state(), db::DataSetState::Insert);
    rows.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Nuevo"));
    press(Nav::nbPost);
    EXPECT_EQ(rows.state(), db::DataSetState::Browse);
    EXPECT_EQ(rows.recordCount(), 4);

    press(Nav::nbEdit);
    EXPECT_EQ(rows.state(), db::DataSetState::Edit);
    rows.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cambiado"));
    press(Nav::nbCancel);
    EXPECT_EQ(name(), QStringLiteral("Nuevo"));

    press(Nav::nbLast);
    EXPECT_EQ(name(), QStringLiteral("Eva"));
    press(Nav::nbFirst);
    press(Nav::nbNext);
    EXPECT_EQ(rows.recNo(), 2);
    press(Nav::nbPrior);
    EXPECT_EQ(rows.recNo(), 1);
}

TEST_F(NavigatorTest, DeleteAsksFirst)
{
    dialogs->pushAnswer(QMessageBox::Cancel);
    press(Nav::nbDelete);
    EXPECT_EQ(rows.recordCount(), 3);
    dialogs->pushAnswer(QMessageBox::Ok);
    press(Nav::nbDelete);
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(name(), QStringLiteral("Luis"));
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral(u"¿Desea eliminar el registro?"), QStringLiteral(u"¿Desea eliminar el registro?")}));
    EXPECT_EQ(dialogs->boxes().at(0).kind, ui::BoxKind::Question);
}

TEST_F(NavigatorTest, SilentAbortInBeforeActionCancelsTheAction)
{
    // The screen's guard: no second insert or edit while a row is being edited.
    nav.BeforeAction = [this](Nav::Button b) {
        const bool editing = rows.state() == db::DataSetState::Insert || rows.state() == db::DataSetState::Edit;
        if ((b == Nav::nbInsert || b == Nav::nbEdit) && editing)
            throw core::SilentAbort();
    };
    press(Nav::nbInsert);
    rows.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("A medias"));
    press(Nav::nbInsert);
    EXPECT_EQ(rows.state(), db::DataSetState::Insert);
    EXPECT_EQ(name(), QStringLiteral("A medias"));
    EXPECT_EQ(rows.recordCount(), 4); // one inserted row, not two
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // Cancelled before anything happens: no question for a delete, no cancel of the row.
    nav.BeforeAction = [](Nav::Button) { throw core::SilentAbort(); };
    press(Nav::nbDelete);
    press(Nav::nbCancel);
    EXPECT_EQ(rows.state(), db::DataSetState::Insert);
    EXPECT_EQ(rows.recordCount(), 4);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(NavigatorTest, AnErrorIsShownAndStopsTheAction)
{
    rows.beforePost = [](db::DataSet &) { throw core::Error(QStringLiteral("Proporción no válida!!!")); };
    nav.BeforeAction = [](Nav::Button b) {
        if (b == Nav::nbRefresh)
            throw core::Error(QStringLiteral("no refresh"));
    };
    press(Nav::nbEdit);
    press(Nav::nbPost);
    EXPECT_EQ(rows.state(), db::DataSetState::Edit);
    press(Nav::nbCancel);
    press(Nav::nbRefresh);
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Proporción no válida!!!"), QStringLiteral("no refresh")}));
}

TEST_F(NavigatorTest, VisibleButtonsHintsAndFlatLook)
{
    EXPECT_EQ(nav.button(Nav::nbInsert)->toolTip(), QStringLiteral("Insertar registro"));
    EXPECT_TRUE(nav.button(Nav::nbFirst)->autoRaise());
    nav.setHints({});
    EXPECT_EQ(nav.button(Nav::nbInsert)->toolTip(), QString());
    nav.setVisibleButtons({true, true, true, true, false, false, false, false, false, false});
    nav.show();
    EXPECT_TRUE(nav.button(Nav::nbLast)->isVisible());
    EXPECT_FALSE(nav.button(Nav::nbInsert)->isVisible());
    nav.setFlat(false);
    EXPECT_FALSE(nav.button(Nav::nbFirst)->autoRaise());
}

} // namespace
