/*
 * Checks the fields a DataSet does not store: calculated ones, filled by the onCalcFields handler,
 * and lookup ones, read from a second dataset by key. The fixtures open a dataset on the shared
 * sample rows and record the handler's runs, so the tests can tell a value computed now from one
 * kept for its row. A row is computed when first read, again after a stored field changes, and
 * again after invalidateCalculated. The failure tests make the handler throw and follow the row
 * through edit, post and cancel.
 */
#include "DbTestSupport.h"
#include "platform/db/DataSet.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using db::DataSet;
using db::FieldKind;
using db::FieldType;
using dbtest::errorOf;

// Two calculated fields: a name built from the row and an outside suffix, and a double of
// the share. Records which row's name the handler saw each time it ran.
class Calculated : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("NOMBRE"), FieldType::String, 20);
        ds.addField(QStringLiteral("DIS_PORC"), FieldType::Float);
        etiqueta = &ds.addField(QStringLiteral("DtfEtiqueta"), FieldType::String, 8, FieldKind::Calculated);
        doble = &ds.addField(QStringLiteral("DtfDoble"), FieldType::Float, 0, FieldKind::Calculated);
        // During a run the dataset passed in reads as the row being computed, which need not be
        // the current one. The handler therefore takes its input from d and not from a remembered
        // position.
        ds.onCalcFields = [this](DataSet &d) {
            const QString nombre = d.fieldByName(QStringLiteral("NOMBRE")).asString();
            seen.push_back(dbtest::text(nombre));
            // One run that starts with a leftover value turns this false for the rest of the test.
            emptyAtStart = emptyAtStart && etiqueta->isNull() && doble->isNull();
            etiqueta->setAsString(nombre.toUpper() + suffix);
            // A row without a share leaves the double unwritten, so it reads null and not 0.
            if (!d.fieldByName(QStringLiteral("DIS_PORC")).isNull())
                doble->setAsFloat(d.fieldByName(QStringLiteral("DIS_PORC")).asFloat() * 2);
        };
        ds.setRowSet(dbtest::sampleRows());
        ds.open();
    }

    DataSet ds;
    // Both pointers refer to fields owned by ds and are valid as long as it is.
    db::Field *etiqueta = nullptr;
    db::Field *doble = nullptr;
    std::vector<std::string> seen;
    bool emptyAtStart = true;
    // The dataset cannot see this input change, so rows already computed keep the old suffix until
    // invalidateCalculated is called.
    QString suffix;
};

TEST_F(Calculated, OnlyTheCurrentRowIsComputedAtOpen)
{
    EXPECT_EQ(seen, std::vector<std::string>{"Ana"});
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("ANA"));
    // Ana's share is 60, doubled by the handler.
    EXPECT_EQ(doble->asFloat(), 120.0);
    EXPECT_EQ(seen.size(), 1u); // read again from the row's kept values
}

TEST_F(Calculated, AnotherRowIsComputedWithThatRowsValues)
{
    // Row indexes here start at 0 while recNo starts at 1, so index 2 is the third row.
    EXPECT_EQ(ds.displayTextAt(2, *etiqueta), QStringLiteral("GARCÍA"));
    // The third row's share is 10.5. This read comes from the run the line above caused, which is
    // why García appears only once in seen.
    EXPECT_EQ(ds.valueAt(2, *doble).toDouble(), 21.0);
    EXPECT_TRUE(ds.valueAt(3, *doble).isNull()); // Garza has no share
    EXPECT_EQ(seen, (std::vector<std::string>{"Ana", "García", "Garza"}));
    // The cursor and the current row's values are untouched.
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("ANA"));
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

TEST_F(Calculated, FilledAgainAfterEachChangeOfAStoredField)
{
    ds.edit();
    ds.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(5);
    EXPECT_EQ(doble->asFloat(), 10.0);
    ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("verylongname"));
    // The handler writes the 12 letters of VERYLONGNAME and the field, of size 8, keeps the first
    // eight.
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("VERYLONG")); // cut to the field's size
    EXPECT_TRUE(emptyAtStart); // emptied before every run of the handler
    ds.cancel();
    // The cancel brings the stored share back to 60, and the double follows it from 10 to 120.
    EXPECT_EQ(doble->asFloat(), 120.0);
}

TEST_F(Calculated, KeptPerRowUntilInvalidated)
{
    // Set after the first row was computed at open, so only rows computed from here on get the
    // star.
    suffix = QStringLiteral("*");
    ds.next();
    ds.prior();
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("ANA")); // kept from before
    ds.invalidateCalculated();
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("ANA*"));
    // The other row is computed with the suffix too; its kept values were dropped along with the
    // current row's.
    EXPECT_EQ(ds.displayTextAt(1, *etiqueta), QStringLiteral("GAR*"));
}

// A handler that cannot compute (its server is away): the row keeps what it showed, the one
// who asked hears of it once, and the row is computed again before it is stored.
class FailingCalculation : public Calculated {
protected:
    void SetUp() override
    {
        Calculated::SetUp();
        // Copied before the handler is replaced: a new handler that called ds.onCalcFields would
        // call itself without end.
        const db::DataSet::Event compute = ds.onCalcFields;
        ds.onCalcFields = [this, compute](DataSet &d) {
            // The throw comes before compute runs, so a failed run adds nothing to seen, which
            // counts only runs that got through to the base handler.
            if (failing)
                throw core::Error(QStringLiteral("sin servidor"));
            compute(d);
        };
    }
    bool failing = false;
};

TEST_F(FailingCalculation, AChangedRowKeepsTheValuesItHadAndIsNotAskedAgain)
{
    ds.edit();
    failing = true;
    const size_t runs = seen.size();
    // The error comes out of the setter itself, because changing a stored field computes the row
    // at once.
    EXPECT_EQ(errorOf([&] { ds.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(5); }), QStringLiteral("sin servidor"));

    // The value is kept as set; the names are not blanked.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 5.0);
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("ANA"));
    EXPECT_EQ(ds.displayTextAt(0, *etiqueta), QStringLiteral("ANA"));
    // Still twice the old share of 60, although the share now reads 5.
    EXPECT_EQ(doble->asFloat(), 120.0);
    EXPECT_EQ(seen.size(), runs); // reading them asked nothing
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
}

TEST_F(FailingCalculation, APostComputesTheRowAgainFirst)
{
    ds.edit();
    failing = true;
    // The error is expected and dropped here; it leaves a changed row whose calculation is still
    // owed.
    errorOf([&] { ds.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(5); });
    bool stored = false;
    ds.afterPost = [&](DataSet &) { stored = true; };

    // The post computes first and stores second, so a failure leaves the row in edit and afterPost
    // does not run.
    EXPECT_EQ(errorOf([&] { ds.post(); }), QStringLiteral("sin servidor"));
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
    EXPECT_FALSE(stored);

    failing = false;
    // The same edit is posted again without setting anything anew, and the double becomes 5 * 2.
    ds.post();
    EXPECT_TRUE(stored);
    EXPECT_EQ(doble->asFloat(), 10.0);
    // Computed: the next read asks nothing more.
    const size_t runs = seen.size();
    EXPECT_EQ(doble->asFloat(), 10.0);
    EXPECT_EQ(seen.size(), runs);
}

TEST_F(FailingCalculation, ACancelGivesBackTheValuesOfBeforeTheEditWithoutComputing)
{
    ds.edit();
    ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Beto"));
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("BETO"));
    // Switched on before the cancel, so a run of the handler during it would show up as an error
    // below.
    failing = true;

    EXPECT_EQ(errorOf([&] { ds.cancel(); }), QString());
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(etiqueta->asString(), QStringLiteral("ANA"));
    EXPECT_EQ(doble->asFloat(), 120.0);
}

TEST_F(FailingCalculation, ARowNeverComputedShowsEmptyValuesAfterOneReport)
{
    failing = true;
    // Index 2 was not read at open, so it has no earlier values to fall back on.
    EXPECT_EQ(errorOf([&] { ds.valueAt(2, *etiqueta); }), QStringLiteral("sin servidor"));
    EXPECT_EQ(ds.displayTextAt(2, *etiqueta), QString());
    EXPECT_TRUE(ds.valueAt(2, *doble).isNull());
    // Read again from scratch, it is asked again.
    failing = false;
    // Also forgets that the row failed; without it the row would go on showing empty values.
    ds.invalidateCalculated();
    EXPECT_EQ(ds.displayTextAt(2, *etiqueta), QStringLiteral("GARCÍA"));
}

TEST_F(Calculated, StoredFieldsCannotBeWrittenWhileCalculating)
{
    ds.onCalcFields = [](DataSet &d) { d.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("x")); };
    // Row 3 is read because row 0 was computed at open and would answer from its kept values
    // without running the new handler.
    EXPECT_EQ(errorOf([&] { ds.valueAt(3, *etiqueta); }), QStringLiteral(u"El registro no está en edición ni en inserción!!!"));
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
}

// The company name of a row, read from another dataset by the row's company code.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        empresas.setRowSet(db::RowSet{{{QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0},
                                       {QStringLiteral("INI_EMPR"), FieldType::FixedChar, 10}},
                                      {{1, QStringLiteral("UNO")}, {2, QStringLiteral("DOS")}}});
        empresas.open();
        ds.addField(QStringLiteral("COD_EMPR"), FieldType::SmallInt);
        ds.addField(QStringLiteral("NOMBRE"), FieldType::String, 20);
        nombre = &ds.addField(QStringLiteral("DtfNmbEmpresa"), FieldType::String, 10, FieldKind::Lookup);
        nombre->setKeyFields(QStringLiteral("COD_EMPR"));
        nombre->setLookupDataSet(&empresas);
        nombre->setLookupKeyFields(QStringLiteral("COD_EMPR"));
        nombre->setLookupResultField(QStringLiteral("INI_EMPR"));
        ds.setRowSet(dbtest::sampleRows());
        ds.open();
    }
    DataSet empresas;
    DataSet ds;
    db::Field *nombre = nullptr;
};

TEST_F(Lookup, ReadsTheOtherDataSetByKeyWithoutMovingIt)
{
    EXPECT_EQ(nombre->displayText(), QStringLiteral("UNO"));
    EXPECT_EQ(ds.displayTextAt(2, *nombre), QStringLiteral("DOS"));
    // The lookups for companies 1 and 2 leave the other dataset's cursor on its first row, so a
    // screen showing it does not jump.
    EXPECT_EQ(empresas.recNo(), 1);
    ds.edit();
    ds.fieldByName(QStringLiteral("COD_EMPR")).setAsInteger(2);
    EXPECT_EQ(nombre->displayText(), QStringLiteral("DOS"));
    ds.fieldByName(QStringLiteral("COD_EMPR")).setAsInteger(9);
    // No company has code 9, so the field reads null and does not keep the name found before.
    EXPECT_TRUE(nombre->isNull());
    // The dataset is still in edit here, so the refusal comes from the kind of field and not from
    // the state.
    EXPECT_EQ(errorOf([&] { nombre->setAsString(QStringLiteral("x")); }),
              QStringLiteral("El campo 'DtfNmbEmpresa' no se puede modificar!!!"));
}

TEST_F(Lookup, LookupReturnsTheResultFieldAsItReads)
{
    // The key field is found in any case. The result comes as stored, padded to the 10 characters
    // of a FixedChar, whereas displayText above shows it without the blanks.
    EXPECT_EQ(empresas.lookup(QStringLiteral("cod_empr"), {2}, QStringLiteral("INI_EMPR")).toString(),
              QStringLiteral("DOS       "));
    // A key that is not found gives an invalid QVariant.
    EXPECT_FALSE(empresas.lookup(QStringLiteral("COD_EMPR"), {7}, QStringLiteral("INI_EMPR")).isValid());
    EXPECT_EQ(empresas.recNo(), 1);
}

// Either side may go first: the lookup dataset leaves the field without one (it reads null,
// never the freed rows), and a field that goes first is no longer known to the lookup dataset.
TEST(LookupLifetime, EitherSideMayGoFirst)
{
    // Held by pointer so that the test can choose the moment each dataset goes.
    auto companies = std::make_unique<DataSet>();
    companies->setRowSet(db::RowSet{{{QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0},
                                     {QStringLiteral("INI_EMPR"), FieldType::String, 10}},
                                    {{1, QStringLiteral("UNO")}}});
    companies->open();
    // Works on companies by reference, so it may be called only while that dataset still exists.
    const auto rowsLookingUp = [&companies] {
        auto rows = std::make_unique<DataSet>();
        rows->addField(QStringLiteral("COD_EMPR"), FieldType::SmallInt);
        db::Field &name = rows->addField(QStringLiteral("DtfNmbEmpresa"), FieldType::String, 10, FieldKind::Lookup);
        name.setKeyFields(QStringLiteral("COD_EMPR"));
        name.setLookupDataSet(companies.get());
        name.setLookupKeyFields(QStringLiteral("COD_EMPR"));
        name.setLookupResultField(QStringLiteral("INI_EMPR"));
        rows->setRowSet(dbtest::sampleRows());
        rows->open();
        return rows;
    };
    auto first = rowsLookingUp();
    auto second = rowsLookingUp();
    db::Field &name = second->fieldByName(QStringLiteral("DtfNmbEmpresa"));
    ASSERT_EQ(name.asString(), QStringLiteral("UNO"));

    first.reset();
    // With the first dataset and its lookup field gone, companies must still answer the second.
    EXPECT_EQ(second->displayTextAt(1, name), QStringLiteral("UNO"));
    companies.reset();
    EXPECT_EQ(name.lookupDataSet(), nullptr);
    // Drops the name kept for the row, so the next read has to look it up again and finds no
    // dataset to ask.
    second->invalidateCalculated();
    EXPECT_TRUE(name.isNull());
}

} // namespace
