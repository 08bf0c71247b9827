// The code combo box: item texts and codes side by side, the selected item's code, and
// its handlers run through the guard.
#include "tests/support/QtPrinters.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "platform/core/Error.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeCombo, TheSelectedItemsCodeStandsAtTheSamePosition)
{
    TQsCmbCodigo combo;
    EXPECT_EQ(combo.itemIndex(), -1);
    EXPECT_EQ(combo.codigo(), QString());
    combo.addItem(QStringLiteral("Identificación"), QStringLiteral("COD_EMPL"));
    combo.addItem(QStringLiteral("Nombres"), QStringLiteral("NOM_EMPL"));
    combo.setItems({QStringLiteral("Identificación"), QStringLiteral("Nombres"), QStringLiteral("Sin código")});
    EXPECT_EQ(combo.codigos(), (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")}));
    combo.setItemIndex(1);
    EXPECT_EQ(combo.codigo(), QStringLiteral("NOM_EMPL"));
    combo.setItemIndex(2); // an item without a code
    EXPECT_EQ(combo.codigo(), QString());
    combo.clearAll();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(combo.codigos().isEmpty());
}

TEST(CodeCombo, ClickOnlyOnTheUsersChoiceAndErrorsShown)
{
    ui::RecordingDialogs::Scope dialogs;
    TQsCmbCodigo combo;
    combo.addItem(QStringLiteral("A"), QStringLiteral("1"));
    combo.addItem(QStringLiteral("B"), QStringLiteral("2"));
    QStringList clicks, changes;
    combo.onClick = [&] { clicks << combo.codigo(); };
    combo.onChange = [&] { changes << combo.codigo(); };
    combo.setItemIndex(1); // from code: a change, no click
    emit combo.activated(1);
    EXPECT_EQ(clicks, QStringList{QStringLiteral("2")});
    EXPECT_EQ(changes, QStringList{QStringLiteral("2")});

    combo.onClick = [] { throw core::Error(QStringLiteral("no")); };
    emit combo.activated(0);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("no")});
}

} // namespace
