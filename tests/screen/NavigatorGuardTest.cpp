// The navigator guard: insert or edit pressed while the row is already being inserted or
// edited does nothing, silently, and the row keeps its values; from browse they go ahead.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"

#include <QToolButton>

using namespace screentest;

namespace {

// Presses the navigator's insert and edit buttons in pairs and checks that the second press
// changes nothing. The first press opens the row, two fields are given values, and after the
// second press the state, row count, position and values are compared with those noted before. A
// separate test shows that cancel still works during an insert and that edit works again from
// browse.
struct GuardCase {
    const char *name;
    TQNavegador::Button first;
    TQNavegador::Button second;
};

void PrintTo(const GuardCase &c, std::ostream *os)
{
    *os << c.name;
}

class NavigatorGuard : public ScreenTest, public ::testing::WithParamInterface<GuardCase> {
protected:
    void press(TQNavegador::Button button) { form().QNvgdrFrm->button(button)->click(); }
};

TEST_P(NavigatorGuard, SecondPressDoesNothing)
{
    const GuardCase &c = GetParam();
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    SClientDataSet &rows = DtmNmDiZem->QryNmDiZem;
    const int count = rows.recordCount();
    // Pressing edit needs a stored row to work on.
    ASSERT_GT(count, 0);

    press(c.first);
    const db::DataSetState editing = rows.state();
    ASSERT_TRUE(editing == db::DataSetState::Insert || editing == db::DataSetState::Edit);
    // Values typed but not posted: a second press that posted, cancelled or reopened the row would
    // lose them or change the state.
    rows.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(33);
    rows.fieldByName(QStringLiteral("NRO_PRES")).setAsString(QStringLiteral("PRES-9"));
    const int recNo = rows.recNo();

    // Unguarded, the press would post the unfinished row first and fail on its required fields.
    press(c.second);

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows.state(), editing);
    // The inserted row counts before it is posted, so an insert shows one row more, and a second
    // insert must not make it two.
    EXPECT_EQ(rows.recordCount(), c.first == TQNavegador::nbInsert ? count + 1 : count);
    EXPECT_EQ(rows.recNo(), recNo);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 33);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("NRO_PRES")).asString().trimmed(), QStringLiteral("PRES-9"));
}

// All four pairs of the two buttons.
INSTANTIATE_TEST_SUITE_P(
    InsertOrEdit, NavigatorGuard,
    ::testing::Values(GuardCase{"InsertTwice", TQNavegador::nbInsert, TQNavegador::nbInsert},
                      GuardCase{"EditWhileInserting", TQNavegador::nbInsert, TQNavegador::nbEdit},
                      GuardCase{"InsertWhileEditing", TQNavegador::nbEdit, TQNavegador::nbInsert},
                      GuardCase{"EditTwice", TQNavegador::nbEdit, TQNavegador::nbEdit}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NavigatorGuard, OtherButtonsGoAheadWhileEditing)
{
    ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u);
    SClientDataSet &rows = DtmNmDiZem->QryNmDiZem;
    const int count = rows.recordCount();

    press(TQNavegador::nbInsert);
    ASSERT_EQ(rows.state(), db::DataSetState::Insert);
    press(TQNavegador::nbCancel);
    EXPECT_EQ(rows.state(), db::DataSetState::Browse);
    // The cancelled row is gone from the count, which started one lower than during the insert.
    EXPECT_EQ(rows.recordCount(), count);

    press(TQNavegador::nbEdit);
    EXPECT_EQ(rows.state(), db::DataSetState::Edit);
}

} // namespace
