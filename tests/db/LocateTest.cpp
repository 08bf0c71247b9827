#include "DbTestSupport.h"
#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

namespace {

using db::LocateOption;
using db::LocateOptions;

// Rows: 1 (1,"C1","Ana",60)  2 (1,"C2","gar",40)  3 (2,"AB","García",10.5)  4 (2,"ab","Garza",null).
// Every case starts on row 2, so a miss that moved the cursor would show.
struct LocateCase {
    const char *name;
    const char *fields;
    QVariantList values;
    LocateOptions options;
    int row; // 0: not found
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, FindsTheFirstMatchingRow)
{
    const LocateCase &c = GetParam();
    db::DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    ds.next();
    int scrolls = 0;
    ds.afterScroll = [&](db::DataSet &) { ++scrolls; };
    EXPECT_EQ(ds.locate(QString::fromLatin1(c.fields), c.values, c.options), c.row != 0);
    EXPECT_EQ(ds.recNo(), c.row != 0 ? c.row : 2);
    EXPECT_EQ(scrolls, c.row != 0 && c.row != 2 ? 1 : 0);
}

const LocateOptions none;
const LocateOptions ci = LocateOption::CaseInsensitive;
const LocateOptions partial = LocateOption::PartialKey;
const LocateOptions both = LocateOption::CaseInsensitive | LocateOption::PartialKey;
QVariant txt(const char *s) { return QString::fromUtf8(s); }

INSTANTIATE_TEST_SUITE_P(Cases, Locate,
    ::testing::Values(
        LocateCase{"exactText", "NOMBRE", {txt("García")}, none, 3},
        LocateCase{"exactIsCaseSensitive", "NOMBRE", {txt("garcía")}, none, 0},
        LocateCase{"exactIsNotPartial", "NOMBRE", {txt("Gar")}, none, 0},
        LocateCase{"caseInsensitive", "NOMBRE", {txt("GARZA")}, ci, 4},
        // "gar" (row 2) is lower case: a case-sensitive prefix finds García first.
        LocateCase{"partial", "NOMBRE", {txt("Gar")}, partial, 3},
        LocateCase{"partialAndCaseInsensitive", "NOMBRE", {txt("GAR")}, both, 2},
        LocateCase{"fixedTextIgnoresTrailingBlanks", "NRO_CONT", {txt("AB   ")}, none, 3},
        LocateCase{"fixedTextPaddedAsRead", "NRO_CONT", {txt("ab          ")}, none, 4},
        LocateCase{"fixedTextCaseInsensitive", "nro_cont", {txt("ab")}, ci, 3},
        LocateCase{"severalFields", "COD_EMPR;NRO_CONT", {2, txt("ab")}, none, 4},
        LocateCase{"severalFieldsAllMustMatch", "COD_EMPR;NOMBRE", {1, txt("García")}, none, 0},
        LocateCase{"numberByValue", "DIS_PORC", {40}, none, 2},
        LocateCase{"numberFromText", "DIS_PORC", {txt("10,5")}, none, 3},
        // A number never matches by prefix: 1 does not find 10.5.
        LocateCase{"numberWithPartialComparesEqual", "DIS_PORC", {1}, both, 0},
        LocateCase{"smallIntWithPartialComparesEqual", "COD_EMPR", {2}, partial, 3},
        LocateCase{"nullFindsNull", "DIS_PORC", {QVariant()}, none, 4},
        LocateCase{"notFound", "COD_EMPR", {9}, none, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocateErrors, NamesAnUnknownFieldAndABadValue)
{
    db::DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    EXPECT_EQ(dbtest::errorOf([&] { ds.locate(QStringLiteral("NOPE"), {1}); }), QStringLiteral("No existe el campo 'NOPE'"));
    EXPECT_EQ(dbtest::errorOf([&] { ds.locate(QStringLiteral("COD_EMPR"), {QStringLiteral("x")}); }),
              QStringLiteral(u"El valor 'x' no es un número entero válido!!!"));
}

} // namespace
