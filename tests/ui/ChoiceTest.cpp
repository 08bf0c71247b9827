// The radio group and the check box: what they show for a row, what a click stores.
#include "UiTestSupport.h"

#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBRadioGroup.h"

#include <QRadioButton>

using uitest::text;

namespace {

// Tests a radio group and a check box bound to one dataset through the shared source. SetUp binds
// both to fields of the current row and shows the window. Each test then moves the dataset or
// clicks a control, and compares the item shown, the field, the dataset's state and the list of
// indexes recorded by the group's onChange.
class ChoiceTest : public uitest::ScreenTest {
protected:
    void SetUp() override
    {
        type = new ui::DBRadioGroup(&window, QStringLiteral("DBRGTIP_TERC"));
        type->setCaption(QStringLiteral("  Tipo  "));
        type->setColumns(2);
        type->setItems({QStringLiteral("&Empleado"), QStringLiteral("&Tercero")});
        // Values pair with items by position: a field holding T shows item 1, and a value not
        // listed here gives index -1.
        type->setValues({QStringLiteral("E"), QStringLiteral("T")});
        type->onChange = [this](ui::DBRadioGroup &g) { changes.push_back(g.itemIndex()); };
        type->setDataSource(&source);
        type->setDataField(QStringLiteral("TIP_TERC"));
        fixed = new ui::DBCheckBox(&window, QStringLiteral("DBChkDisFija"));
        fixed->setText(QStringLiteral("Distribución Fija"));
        fixed->setValueChecked(QStringLiteral("S"));
        fixed->setValueUnchecked(QStringLiteral("N"));
        fixed->setDataSource(&source);
        fixed->setDataField(QStringLiteral("DIS_FIJA"));
        window.layout()->addWidget(type);
        window.layout()->addWidget(fixed);
        showWindow();
        // Drops whatever was recorded while binding and showing, so a test can compare the whole
        // list with its own changes.
        changes.clear();
    }

    // Counts the buttons themselves, so a test can catch one left checked while itemIndex()
    // already says -1.
    int checkedButtons() const
    {
        int n = 0;
        for (int i = 0; i < type->items().size(); ++i)
            n += type->button(i)->isChecked() ? 1 : 0;
        return n;
    }

    ui::DBRadioGroup *type = nullptr;
    ui::DBCheckBox *fixed = nullptr;
    std::vector<int> changes;
};

TEST_F(ChoiceTest, ShowTheRowsValues)
{
    EXPECT_EQ(type->itemIndex(), 0);
    EXPECT_TRUE(type->button(0)->isChecked());
    EXPECT_EQ(type->button(1)->text(), QStringLiteral("&Tercero"));
    EXPECT_TRUE(fixed->isChecked());
    ds.next(); // T, N
    EXPECT_EQ(type->itemIndex(), 1);
    EXPECT_EQ(type->value(), QStringLiteral("T"));
    EXPECT_FALSE(fixed->isChecked());
    ds.last(); // X matches no item; a null switch is not ticked
    EXPECT_EQ(type->itemIndex(), -1);
    EXPECT_EQ(checkedButtons(), 0);
    EXPECT_FALSE(fixed->isChecked());
}

// The group fires its change whenever the item shown changes, a new row included, and
// only then.
TEST_F(ChoiceTest, TheGroupsChangeFollowsTheRow)
{
    ds.next();  // E -> T
    ds.next();  // T -> T: no change
    ds.next();  // T -> X: no item
    ds.first(); // X -> E
    // Four moves give three entries, because the T to T step adds none.
    EXPECT_EQ(changes, (std::vector<int>{1, -1, 0}));
}

TEST_F(ChoiceTest, AClickInBrowseEditsAndStoresTheItemsValue)
{
    type->button(1)->click();
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(field("TIP_TERC").asString(), QStringLiteral("T"));
    EXPECT_EQ(type->itemIndex(), 1);
    // Exactly one entry: storing the value must not report the same change a second time.
    EXPECT_EQ(changes, std::vector<int>{1});
    ds.cancel(); // the row goes back, and the group with it
    EXPECT_EQ(type->itemIndex(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(ChoiceTest, ARefusedValueKeepsTheItemShown)
{
    // Throws for any value. Clicking a radio button checks it, so the group has to check button 0
    // again after the refusal; hence both buttons are tested besides the index.
    field("TIP_TERC").onValidate = [](db::Field &) { throw core::Error(QStringLiteral("Tipo no permitido")); };
    type->button(1)->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Tipo no permitido")});
    EXPECT_EQ(type->itemIndex(), 0);
    EXPECT_TRUE(type->button(0)->isChecked());
    EXPECT_FALSE(type->button(1)->isChecked());
    EXPECT_TRUE(changes.empty());
}

TEST_F(ChoiceTest, ACheckBoxClickStoresTheOtherValue)
{
    fixed->click();
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_EQ(field("DIS_FIJA").asString(), QStringLiteral("N"));
    EXPECT_FALSE(fixed->isChecked());
    // Ends the edit of the first row before moving on to the null one.
    ds.post();
    ds.last(); // null: a click ticks it
    fixed->click();
    EXPECT_EQ(field("DIS_FIJA").asString(), QStringLiteral("S"));
    EXPECT_TRUE(fixed->isChecked());
}

TEST_F(ChoiceTest, AClickThatCannotEditChangesNothing)
{
    // The edit is stopped before it starts. Unlike the core::Error of a refused value, a
    // SilentAbort shows no message, so the boxes stay empty after both clicks.
    ds.beforeEdit = [](db::DataSet &) { throw core::SilentAbort(); };
    fixed->click();
    type->button(1)->click();
    EXPECT_TRUE(fixed->isChecked());
    EXPECT_EQ(type->itemIndex(), 0);
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

} // namespace
