#include "DbTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

namespace {

using dbtest::errorOf;

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setRowSet(dbtest::sampleRows());
        ds.open();
    }
    db::Field &f(const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }

    db::DataSet ds;
};

TEST_F(FieldTest, FieldsComeFromThePacketFoundInAnyCase)
{
    ASSERT_EQ(ds.fields().count(), 5);
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("nro_cont")), &ds.fields()[1]);
    EXPECT_EQ(ds.fields()[1].index(), 1);
    EXPECT_EQ(ds.fields()[1].size(), 12);
    EXPECT_EQ(ds.fields()[1].displayLabel(), QStringLiteral("NRO_CONT")); // defaults to the name
    EXPECT_EQ(ds.findField(QStringLiteral("NOPE")), nullptr);
    EXPECT_EQ(errorOf([&] { ds.fieldByName(QStringLiteral("NOPE")); }), QStringLiteral("No existe el campo 'NOPE'"));
}

// Two columns whose names differ only in letter case: the exact spelling finds its own, any
// other spelling the first; asked again and again in turn, and after a reopen with the columns
// the other way round, each answer is that of a search from the start.
TEST(FieldNames, AlikeInCaseFoundByTheSpellingAskedEveryTime)
{
    const auto rows = [](const char *first, const char *second) {
        db::RowSet packet;
        packet.columns = {{QString::fromLatin1(first), db::FieldType::Integer, 0},
                          {QString::fromLatin1(second), db::FieldType::Integer, 0}};
        packet.rows = {{1, 2}};
        return packet;
    };
    db::DataSet ds;
    ds.setRowSet(rows("Cod", "COD"));
    ds.open();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(ds.fieldByName(QStringLiteral("COD")).asInteger(), 2);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("COD")).asInteger(), 2);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("Cod")).asInteger(), 1);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("cod")).asInteger(), 1);
    }
    ds.close();
    ds.setRowSet(rows("COD", "Cod"));
    ds.open();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("COD")).asInteger(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Cod")).asInteger(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("cod")).asInteger(), 1);
    ds.close();
    EXPECT_EQ(ds.findField(QStringLiteral("COD")), nullptr);
}

TEST_F(FieldTest, FixedTextReadsPaddedAndShowsWithoutPadding)
{
    db::Field &cont = f("NRO_CONT");
    EXPECT_EQ(cont.value().toString(), QStringLiteral("C1          "));
    EXPECT_EQ(cont.asString(), QStringLiteral("C1          "));
    EXPECT_EQ(cont.displayText(), QStringLiteral("C1"));
    // Equality ignores the padding, as SQL CHAR comparison does.
    EXPECT_TRUE(db::sameValue(cont.value(), QStringLiteral("C1")));
    EXPECT_FALSE(db::sameValue(cont.value(), QStringLiteral("c1")));

    ds.edit();
    cont.setAsString(QStringLiteral("XY   "));
    EXPECT_EQ(ds.valueAt(0, cont).toString().size(), 12);
    EXPECT_EQ(cont.displayText(), QStringLiteral("XY")); // trailing blanks are not stored
}

TEST_F(FieldTest, NullIsDistinctFromEmptyText)
{
    ds.edit();
    f("NOMBRE").setAsString(QString());
    EXPECT_FALSE(f("NOMBRE").isNull());
    EXPECT_EQ(f("NOMBRE").asString(), QString());
    f("NOMBRE").clear();
    EXPECT_TRUE(f("NOMBRE").isNull());
    EXPECT_EQ(f("NOMBRE").asString(), QString());
    // An empty text on a number clears it, as an editor emptied by the user does.
    f("DIS_PORC").setAsString(QStringLiteral(""));
    EXPECT_TRUE(f("DIS_PORC").isNull());
    EXPECT_EQ(f("DIS_PORC").asFloat(), 0.0);
}

struct TextCase {
    const char *name;
    const char *field;
    const char *text;
    QVariant stored; // invalid: the assignment is refused
    const char *error;
};

class TextAssignment : public FieldTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextAssignment, ConvertsToTheFieldTypeOrRefusesWithThePlatformText)
{
    const TextCase &c = GetParam();
    db::Field &field = f(c.field);
    ds.edit();
    const QVariant before = field.value();
    const QString error = errorOf([&] { field.setAsString(QString::fromUtf8(c.text)); });
    EXPECT_EQ(error, QString::fromUtf8(c.error));
    if (c.stored.isValid()) {
        EXPECT_EQ(field.value(), c.stored);
        EXPECT_EQ(field.value().typeId(), c.stored.typeId());
    } else {
        EXPECT_EQ(field.value(), before); // a refused text changes nothing
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TextAssignment,
    ::testing::Values(
        TextCase{"smallInt", "COD_EMPR", " 7 ", QVariant(7), ""},
        TextCase{"smallIntBadText", "COD_EMPR", "7a", QVariant(), "El valor '7a' no es un número entero válido!!!"},
        // 40000 does not fit 16 bits: refused rather than wrapped.
        TextCase{"smallIntOutOfRange", "COD_EMPR", "40000", QVariant(), "El valor 40000 está fuera del rango permitido (de -32768 a 32767)!!!"},
        TextCase{"floatWithComma", "DIS_PORC", "12,5", QVariant(12.5), ""},
        TextCase{"floatBadText", "DIS_PORC", "doce", QVariant(), "El valor 'doce' no es un número válido!!!"},
        TextCase{"dateInShortFormat", "ACT_HORA", "02/01/2024", QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), ""},
        TextCase{"dateBadText", "ACT_HORA", "mañana", QVariant(), "El valor 'mañana' no es una fecha válida!!!"},
        // Text longer than the field is cut to its size (20), as the toolkit's text fields do.
        TextCase{"textCutToSize", "NOMBRE", "abcdefghijklmnopqrstuvwxyz", QVariant(QStringLiteral("abcdefghijklmnopqrst")), ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FieldTest, DisplayTextWritesNumbersAndDatesAsThePlatform)
{
    ds.edit();
    f("DIS_PORC").setAsFloat(123456789012.0);
    EXPECT_EQ(f("DIS_PORC").displayText(), QStringLiteral("123456789012"));
    EXPECT_EQ(f("DIS_PORC").asString(), QStringLiteral("123456789012"));
    EXPECT_EQ(f("ACT_HORA").displayText(), QStringLiteral("01/03/2024 08:30:00"));
    EXPECT_EQ(f("COD_EMPR").asInteger(), 1);
    EXPECT_TRUE(f("COD_EMPR").asBoolean());
    f("ACT_HORA").clear();
    EXPECT_EQ(f("ACT_HORA").displayText(), QString());
    EXPECT_FALSE(f("ACT_HORA").asDateTime().isValid());
}

TEST_F(FieldTest, ValidateSeesTheProposedValueThenChangeRuns)
{
    db::Field &porc = f("DIS_PORC");
    std::vector<std::string> seen;
    porc.onValidate = [&](db::Field &field) {
        seen.push_back("validate " + dbtest::text(field.asString()) + " stored " + dbtest::text(core::plainDigits(ds.valueAt(0, field).toDouble())));
    };
    porc.onChange = [&](db::Field &field) { seen.push_back("change " + dbtest::text(field.asString())); };
    ds.edit();
    porc.setAsFloat(75);
    // The proposed value is visible to the field while the row still holds the old one.
    EXPECT_EQ(seen, (std::vector<std::string>{"validate 75 stored 60", "change 75"}));
}

TEST_F(FieldTest, ARefusedValueKeepsTheOldOneAndRunsNoChange)
{
    db::Field &porc = f("DIS_PORC");
    bool changed = false;
    double storedDuringValidate = -1;
    porc.onValidate = [&](db::Field &field) {
        storedDuringValidate = f("COD_EMPR").asInteger();
        if (field.asFloat() > 100)
            throw core::Error(QStringLiteral("Demasiado!!!"));
    };
    porc.onChange = [&](db::Field &) { changed = true; };
    ds.edit();
    EXPECT_EQ(errorOf([&] { porc.setAsFloat(150); }), QStringLiteral("Demasiado!!!"));
    EXPECT_EQ(porc.asFloat(), 60.0);
    EXPECT_EQ(storedDuringValidate, 1); // other fields read the row as it is
    EXPECT_FALSE(changed);
    EXPECT_FALSE(ds.modified());
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
}

// An editor's text goes through the field's own reading of it where the field has one; a
// refusal there leaves the field as it was, as a refused conversion does.
TEST_F(FieldTest, SetTextGoesThroughOnSetTextWhereTheFieldHasOne)
{
    db::Field &porc = f("DIS_PORC");
    ds.edit();
    porc.setText(QStringLiteral("12,5"));
    EXPECT_EQ(porc.value(), QVariant(12.5)); // no handler: the conversion of setAsString

    QStringList seen;
    porc.onSetText = [&](db::Field &field, const QString &text) {
        seen << text;
        if (text == QStringLiteral("nan"))
            throw core::ConversionError(QStringLiteral("No es un número!!!"));
        field.setAsFloat(text.toDouble() * 2);
    };
    porc.setText(QStringLiteral("20"));
    EXPECT_EQ(porc.asFloat(), 40.0);
    EXPECT_EQ(errorOf([&] { porc.setText(QStringLiteral("nan")); }), QStringLiteral("No es un número!!!"));
    EXPECT_EQ(porc.asFloat(), 40.0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("20"), QStringLiteral("nan")}));
    porc.setAsString(QStringLiteral("7")); // code that sets the value is no editor
    EXPECT_EQ(porc.asFloat(), 7.0);
}

TEST_F(FieldTest, ValidateOfOneFieldMaySetAnother)
{
    // As a contract lookup fills the contract number while the identification is validated.
    f("DIS_PORC").onValidate = [&](db::Field &field) {
        f("NRO_CONT").setAsString(QStringLiteral("K-") + field.asString());
        EXPECT_EQ(field.asFloat(), 33.0); // still the proposed value after the nested set
    };
    ds.edit();
    f("DIS_PORC").setAsFloat(33);
    EXPECT_EQ(f("NRO_CONT").displayText(), QStringLiteral("K-33"));
    EXPECT_EQ(f("DIS_PORC").asFloat(), 33.0);
}

} // namespace
