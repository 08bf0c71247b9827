/*
 * Checks the run-time behaviour of an in-memory dataset: which operations each state allows, how
 * the cursor, edits, required fields, bookmarks and field lifetimes behave, and what a failed open
 * leaves behind. Tests follow one path: define fields or none, hand over a row set, open, act,
 * then compare state, row numbers and values, with errorOf turning a thrown error into text and
 * giving empty text when nothing is thrown. Closing discards the rows, so a row set has to be
 * supplied again before a reopen. Expected numbers rest on the shared sample packet of four rows
 * and five columns, with names in the order Ana, gar, García, Garza, so a change to that packet
 * touches results throughout.
 */
#include "DbTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using db::DataSet;
using db::DataSetState;
using db::FieldType;
using dbtest::errorOf;

// A dataset with persistent fields over the sample packet, so its fields exist while closed.
struct Distribution {
    DataSet ds;
    // Supplies the rows but does not open, so a test can still change field properties or replace
    // the row set while the dataset is closed.
    Distribution()
    {
        ds.addField(QStringLiteral("COD_EMPR"), FieldType::SmallInt);
        ds.addField(QStringLiteral("NRO_CONT"), FieldType::FixedChar, 12);
        ds.addField(QStringLiteral("NOMBRE"), FieldType::String, 20);
        ds.addField(QStringLiteral("DIS_PORC"), FieldType::Float).setDisplayLabel(QStringLiteral("Proporción"));
        db::Field &hora = ds.addField(QStringLiteral("ACT_HORA"), FieldType::DateTime);
        // The label differs from the field name on purpose: an error text that says 'Fecha' proves
        // that the label was used and not ACT_HORA.
        hora.setDisplayLabel(QStringLiteral("Fecha"));
        hora.setReadOnly(true);
        ds.setRowSet(dbtest::sampleRows());
    }
    // Looks the field up by name at each call, also while the dataset is closed. The name is read
    // as Latin-1, which is enough for the plain ASCII names used here.
    db::Field &f(const char *name) { return ds.fieldByName(QString::fromLatin1(name)); }
};

// How far the fixture is driven before the operation under test. Edit and Insert are reached
// through an open, and EmptyBrowse opens with the sample columns but no rows.
enum class Start { Closed, Browse, EmptyBrowse, Edit, Insert };

// One row of the state table: a starting point, one operation, and the error and state expected
// from it. A refused operation has its final state checked as well, so a refusal must also leave
// the state as it was.
struct StateCase {
    const char *name;
    Start start;
    std::function<void(Distribution &)> operation;
    const char *error; // "" when the operation is allowed
    DataSetState after;
};

class StateRules : public ::testing::TestWithParam<StateCase> {};

// Brings a fresh fixture to the starting state, runs the operation once, and compares the error
// text before the state. The setup calls stand outside errorOf, so an error thrown there fails the
// test instead of being taken for the expected one.
TEST_P(StateRules, AllowOrRefuseWithTheToolkitText)
{
    const StateCase &c = GetParam();
    Distribution d;
    // Must come before the open, which takes its rows from the row set. The columns are kept
    // because the persistent fields have to find theirs even when there are no rows.
    if (c.start == Start::EmptyBrowse)
        d.ds.setRowSet(db::RowSet{dbtest::sampleRows().columns, {}});
    // Tests for anything but Closed, so that Edit and Insert are opened here too before their own
    // step below.
    if (c.start != Start::Closed)
        d.ds.open();
    if (c.start == Start::Edit)
        d.ds.edit();
    if (c.start == Start::Insert)
        d.ds.insert();
    // The expected text is decoded as UTF-8 because the messages hold accented letters. An allowed
    // operation compares equal as empty text.
    EXPECT_EQ(errorOf([&] { c.operation(d); }), QString::fromUtf8(c.error));
    // Compares state names, not the enum values, so a failure prints words instead of numbers.
    EXPECT_STREQ(dbtest::stateName(d.ds.state()), dbtest::stateName(c.after));
}

const char *const closed = "No se puede hacer esta operación con los datos cerrados";
const char *const notEditing = "El registro no está en edición ni en inserción!!!";

// Each case name becomes part of a GoogleTest test name, so it must be unique in this list and use
// only letters, digits and underscores. Cases that start closed can still reach a field through f
// because the fixture's fields are persistent.
INSTANTIATE_TEST_SUITE_P(Operations, StateRules,
    ::testing::Values(
        StateCase{"closedFirst", Start::Closed, [](Distribution &d) { d.ds.first(); }, closed, DataSetState::Inactive},
        StateCase{"closedNext", Start::Closed, [](Distribution &d) { d.ds.next(); }, closed, DataSetState::Inactive},
        StateCase{"closedInsert", Start::Closed, [](Distribution &d) { d.ds.insert(); }, closed, DataSetState::Inactive},
        StateCase{"closedEdit", Start::Closed, [](Distribution &d) { d.ds.edit(); }, closed, DataSetState::Inactive},
        StateCase{"closedDelete", Start::Closed, [](Distribution &d) { d.ds.deleteRecord(); }, closed, DataSetState::Inactive},
        StateCase{"closedLocate", Start::Closed, [](Distribution &d) { d.ds.locate(QStringLiteral("COD_EMPR"), {1}); }, closed, DataSetState::Inactive},
        // Post and field writes check the editing state first, as the toolkit does.
        StateCase{"closedPost", Start::Closed, [](Distribution &d) { d.ds.post(); }, notEditing, DataSetState::Inactive},
        StateCase{"closedSetField", Start::Closed, [](Distribution &d) { d.f("NOMBRE").setAsString(QStringLiteral("x")); }, notEditing, DataSetState::Inactive},
        StateCase{"closedCancelIsIgnored", Start::Closed, [](Distribution &d) { d.ds.cancel(); }, "", DataSetState::Inactive},
        StateCase{"browsePost", Start::Browse, [](Distribution &d) { d.ds.post(); }, notEditing, DataSetState::Browse},
        StateCase{"browseSetField", Start::Browse, [](Distribution &d) { d.f("NOMBRE").setAsString(QStringLiteral("x")); }, notEditing, DataSetState::Browse},
        StateCase{"browseCancelIsIgnored", Start::Browse, [](Distribution &d) { d.ds.cancel(); }, "", DataSetState::Browse},
        StateCase{"browseEdit", Start::Browse, [](Distribution &d) { d.ds.edit(); }, "", DataSetState::Edit},
        StateCase{"browseInsert", Start::Browse, [](Distribution &d) { d.ds.insert(); }, "", DataSetState::Insert},
        StateCase{"browseDelete", Start::Browse, [](Distribution &d) { d.ds.deleteRecord(); }, "", DataSetState::Browse},
        StateCase{"openAddField", Start::Browse, [](Distribution &d) { d.ds.addField(QStringLiteral("X"), FieldType::Integer); },
                  "No se puede hacer esta operación con los datos abiertos", DataSetState::Browse},
        StateCase{"emptyDelete", Start::EmptyBrowse, [](Distribution &d) { d.ds.deleteRecord(); },
                  "No hay ningún registro: no se puede hacer esta operación!!!", DataSetState::Browse},
        // Editing an empty dataset starts an insert, as the toolkit does.
        StateCase{"emptyEditInserts", Start::EmptyBrowse, [](Distribution &d) { d.ds.edit(); }, "", DataSetState::Insert},
        StateCase{"editSetField", Start::Edit, [](Distribution &d) { d.f("NOMBRE").setAsString(QStringLiteral("x")); }, "", DataSetState::Edit},
        StateCase{"editReadOnlyField", Start::Edit, [](Distribution &d) { d.f("ACT_HORA").clear(); },
                  "El campo 'Fecha' no se puede modificar!!!", DataSetState::Edit},
        StateCase{"editEditAgain", Start::Edit, [](Distribution &d) { d.ds.edit(); }, "", DataSetState::Edit},
        StateCase{"editPost", Start::Edit, [](Distribution &d) { d.ds.post(); }, "", DataSetState::Browse},
        StateCase{"editCancel", Start::Edit, [](Distribution &d) { d.ds.cancel(); }, "", DataSetState::Browse},
        StateCase{"editDelete", Start::Edit, [](Distribution &d) { d.ds.deleteRecord(); }, "", DataSetState::Browse},
        StateCase{"insertSetField", Start::Insert, [](Distribution &d) { d.f("COD_EMPR").setAsInteger(3); }, "", DataSetState::Insert},
        // Deleting a row not yet posted drops it, like a cancel.
        StateCase{"insertDelete", Start::Insert, [](Distribution &d) { d.ds.deleteRecord(); }, "", DataSetState::Browse},
        StateCase{"insertClose", Start::Insert, [](Distribution &d) { d.ds.close(); }, "", DataSetState::Inactive}),
    [](const auto &info) { return std::string(info.param.name); });

// Walks the four sample rows to tell standing on the last row from having tried to go past it. The
// end flag is set by a failed step forward or by last(), not by merely arriving on row 4.
TEST(DataSetNavigation, CursorFlagsFollowTheToolkit)
{
    Distribution d;
    d.ds.open();
    EXPECT_TRUE(d.ds.bof());
    EXPECT_FALSE(d.ds.eof());
    EXPECT_EQ(d.ds.recNo(), 1);
    // Returns the rows actually moved: from row 1, three steps reach row 4.
    EXPECT_EQ(d.ds.moveBy(3), 3);
    EXPECT_EQ(d.ds.recNo(), 4);
    EXPECT_FALSE(d.ds.eof()); // on the last row, not past it
    // There is no fifth row, so the cursor stays on row 4 and only the end flag changes.
    d.ds.next();
    EXPECT_TRUE(d.ds.eof());
    EXPECT_EQ(d.ds.recNo(), 4);
    // Goes back to row 3 and clears the end flag.
    d.ds.prior();
    EXPECT_FALSE(d.ds.eof());
    // The move is cut short at the first row: from row 3 only two of the ten steps are possible,
    // so the result is -2. Running into the start sets bof.
    EXPECT_EQ(d.ds.moveBy(-10), -2);
    EXPECT_TRUE(d.ds.bof());
    EXPECT_EQ(d.ds.recNo(), 1);
    // Sets the end flag at once, unlike moveBy(3) above, which reached the same row with eof still
    // false.
    d.ds.last();
    EXPECT_TRUE(d.ds.eof());
    EXPECT_EQ(d.f("NOMBRE").asString(), QStringLiteral("Garza"));

    // With no rows both flags hold together, the row number is 0 instead of 1, and a field reads
    // as null instead of raising an error. No persistent fields are added here, so the field read
    // below was made from the packet's columns.
    DataSet empty;
    empty.setRowSet(db::RowSet{dbtest::sampleRows().columns, {}});
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.fieldByName(QStringLiteral("NOMBRE")).isNull());
}

// Follows a pending row through the row numbers and the count: it is counted as soon as the insert
// starts, not only when it is posted.
TEST(DataSetEditing, InsertGoesBeforeTheCurrentRowAndCancelDropsIt)
{
    Distribution d;
    d.ds.open();
    d.ds.next(); // on "gar"
    // The new row takes number 2 and pushes "gar" to 3. The count is already 4 + 1 = 5 while
    // nothing has been posted.
    d.ds.insert();
    EXPECT_EQ(d.ds.recNo(), 2);
    EXPECT_EQ(d.ds.recordCount(), 5);
    EXPECT_TRUE(d.f("NOMBRE").isNull());
    d.f("NOMBRE").setAsString(QStringLiteral("nuevo"));
    // Drops the pending row with the name written to it, and the cursor is back on "gar", the row
    // it was inserted before.
    d.ds.cancel();
    EXPECT_EQ(d.ds.recordCount(), 4);
    EXPECT_EQ(d.f("NOMBRE").asString(), QStringLiteral("gar"));

    // Append ignores the cursor, which stands on row 2, and puts the new row after the last one,
    // at 4 + 1 = 5.
    d.ds.append();
    EXPECT_EQ(d.ds.recNo(), 5);
    d.f("NOMBRE").setAsString(QStringLiteral("último"));
    d.ds.post();
    // Moves to the end again after the post, to show that the posted row is stored last and not
    // merely still under the cursor.
    d.ds.last();
    EXPECT_EQ(d.f("NOMBRE").asString(), QStringLiteral("último"));
}

// Changes one field to another value and another to null, since cancel has to bring back both
// kinds of change and reset the modified flag.
TEST(DataSetEditing, CancelRestoresTheEditedRow)
{
    Distribution d;
    d.ds.open();
    d.ds.edit();
    d.f("NOMBRE").setAsString(QStringLiteral("otra"));
    d.f("DIS_PORC").clear();
    EXPECT_TRUE(d.ds.modified());
    d.ds.cancel();
    EXPECT_EQ(d.f("NOMBRE").asString(), QStringLiteral("Ana"));
    EXPECT_EQ(d.f("DIS_PORC").asFloat(), 60.0);
    EXPECT_FALSE(d.ds.modified());
}

// The required rule runs after the before-post handler and names the display label.
class RequiredRule : public ::testing::Test {
protected:
    // Leaves an insert pending with NRO_CONT filled and DIS_PORC empty, so DIS_PORC is the one
    // required field that can refuse the post. A test that wants another outcome changes these two
    // values first. The rule is set while the dataset is closed, which works because the fields
    // are persistent.
    void SetUp() override
    {
        d.f("DIS_PORC").setRequired(true);
        d.f("NRO_CONT").setRequired(true);
        d.ds.open();
        d.ds.insert();
        d.f("NRO_CONT").setAsString(QStringLiteral("K1"));
    }
    Distribution d;
};

// If the rule ran before the handler, the error would stop the post and the recorded order would
// stay empty. The refusal leaves the row in insert with its values, so the user can complete it
// and post again.
TEST_F(RequiredRule, RefusesAnEmptyFieldByItsLabel)
{
    std::vector<std::string> order;
    d.ds.beforePost = [&](DataSet &) { order.push_back("beforePost"); };
    EXPECT_EQ(errorOf([&] { d.ds.post(); }), QStringLiteral(u"El campo 'Proporción' debe tener un valor!!!"));
    EXPECT_EQ(order, std::vector<std::string>{"beforePost"});
    EXPECT_EQ(d.ds.state(), DataSetState::Insert);
    // The display text comes without padding, although the field is a fixed 12 characters wide and
    // its value is padded to that width.
    EXPECT_EQ(d.f("NRO_CONT").displayText(), QStringLiteral("K1"));
}

TEST_F(RequiredRule, TextOfBlanksCountsAsEmpty)
{
    // Fills the other required field, so that only the blank text can cause the refusal. NRO_CONT
    // was given no label, so the message falls back on the field name.
    d.f("DIS_PORC").setAsFloat(1);
    d.f("NRO_CONT").setAsString(QStringLiteral("   "));
    EXPECT_EQ(errorOf([&] { d.ds.post(); }), QStringLiteral("El campo 'NRO_CONT' debe tener un valor!!!"));
}

TEST_F(RequiredRule, ABeforePostThatFillsTheFieldLetsThePostPass)
{
    // The dataset is still in insert while this handler runs, so it may write fields, and the
    // required rule then sees 100 instead of an empty field.
    d.ds.beforePost = [&](DataSet &) { d.f("DIS_PORC").setAsFloat(100); };
    d.ds.post();
    EXPECT_EQ(d.ds.state(), DataSetState::Browse);
    EXPECT_EQ(d.f("DIS_PORC").asFloat(), 100.0);
}

// The handler blanks a required field and then throws. The handler's own message is the one
// expected, because its error ends the post before the required rule is reached. Its writes are
// not rolled back.
TEST_F(RequiredRule, ARefusingBeforePostKeepsWhatItWrote)
{
    bool afterPost = false;
    d.ds.afterPost = [&](DataSet &) { afterPost = true; };
    d.ds.beforePost = [&](DataSet &) {
        d.f("NRO_CONT").setAsString(QStringLiteral(" "));
        d.f("DIS_PORC").setAsFloat(7);
        throw core::Error(QStringLiteral("Tercero No Existe en Base de Datos"));
    };
    EXPECT_EQ(errorOf([&] { d.ds.post(); }), QStringLiteral("Tercero No Existe en Base de Datos"));
    EXPECT_EQ(d.ds.state(), DataSetState::Insert);
    // One blank was written, and the 12-character field pads it to twelve.
    EXPECT_EQ(d.f("NRO_CONT").value().toString(), QStringLiteral("            "));
    EXPECT_EQ(d.f("DIS_PORC").asFloat(), 7.0);
    EXPECT_FALSE(afterPost);
    // The refused row is still pending and still counted: 4 + 1 = 5.
    EXPECT_EQ(d.ds.recordCount(), 5);
}

// Field names match column names without regard to case, and fields keep the order in which they
// were added: index 0 is the name although its column comes third in the packet.
TEST(DataSetFields, PersistentFieldsAreMappedByName)
{
    DataSet ds;
    ds.addField(QStringLiteral("nombre"), FieldType::String, 20);
    // The field's type wins over the column's: the stored 1 is converted and read as the double
    // 1.0.
    ds.addField(QStringLiteral("Cod_Empr"), FieldType::Float); // a wider type than the column's
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    EXPECT_EQ(ds.fields().count(), 2); // extra packet columns are ignored
    EXPECT_EQ(ds.fields()[0].asString(), QStringLiteral("Ana"));
    EXPECT_EQ(ds.fields()[1].value().typeId(), QMetaType::Double);
    EXPECT_EQ(ds.fields()[1].asFloat(), 1.0);

    // A persistent field without a column refuses the whole open and is not left as an empty
    // field.
    DataSet missing;
    missing.addField(QStringLiteral("ARB_CSUC"), FieldType::FixedChar, 15);
    missing.setRowSet(dbtest::sampleRows());
    EXPECT_EQ(errorOf([&] { missing.open(); }), QStringLiteral("No existe el campo 'ARB_CSUC'"));
    EXPECT_FALSE(missing.isActive());
}

// Without persistent fields, open makes one field for each packet column, five here, and close
// removes them. Close drops the rows too, so the second open has nothing to open from and fails.
TEST(DataSetFields, CreatedFieldsLiveWhileOpen)
{
    DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    EXPECT_EQ(ds.fields().count(), 5);
    ds.close();
    EXPECT_EQ(ds.fields().count(), 0);
    EXPECT_EQ(errorOf([&] { ds.open(); }), QStringLiteral("Faltan el proveedor de datos o los datos"));
}

// What was set on a created field lasts until the close: the next open's field is a new one,
// whether its column is the same or not, and a handler goes with the close.
TEST(DataSetFields, CreatedFieldsStartAnewAtEveryOpen)
{
    DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    // Counts the handler's lifetime: the lambda below holds a second reference while it exists, so
    // a count of 1 after the close proves that the handler was destroyed.
    auto token = std::make_shared<int>(0);
    // This reference is good only until the close, which removes the field. The later part of the
    // test looks the field up again for that reason.
    db::Field &name = ds.fieldByName(QStringLiteral("NOMBRE"));
    name.setDisplayLabel(QStringLiteral("Nombre"));
    name.setReadOnly(true);
    name.setRequired(true);
    name.setVisible(false);
    name.setTag(7);
    name.onChange = [token](db::Field &) {};
    ds.close();
    EXPECT_EQ(token.use_count(), 1);

    // Supplies the same columns again, so any property that survived would show up in the checks
    // that follow.
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    const db::Field &again = ds.fieldByName(QStringLiteral("NOMBRE"));
    EXPECT_EQ(again.displayLabel(), QStringLiteral("NOMBRE"));
    EXPECT_FALSE(again.isReadOnly());
    EXPECT_FALSE(again.isRequired());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.tag(), 0);
    EXPECT_FALSE(again.onChange);
    EXPECT_EQ(again.asString(), QStringLiteral("Ana"));
    ds.close();

    // The same places with other columns: each field is the column's, named and typed by it.
    db::RowSet other = dbtest::sampleRows();
    // Only the width changes, from 12 to 14, so "C1" must now come back padded with twelve blanks.
    other.columns[1] = {QStringLiteral("NRO_CONT"), FieldType::FixedChar, 14};
    other.columns[2] = {QStringLiteral("APELLIDO"), FieldType::String, 20};
    other.columns[3] = {QStringLiteral("DIS_PORC"), FieldType::String, 8};
    // Column 3 is now text, so its cells have to be replaced by text to agree with the declared
    // type.
    for (db::Row &row : other.rows)
        row[3] = QStringLiteral("x");
    ds.setRowSet(other);
    ds.open();
    // findField answers a missing name with a null pointer, which suits a check for absence.
    EXPECT_EQ(ds.findField(QStringLiteral("NOMBRE")), nullptr);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("APELLIDO")).asString(), QStringLiteral("Ana"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NRO_CONT")).size(), 14);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NRO_CONT")).asString(), QStringLiteral("C1            "));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DIS_PORC")).dataType(), FieldType::String);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DIS_PORC")).asString(), QStringLiteral("x"));
}

// A bookmark follows the row, not its position. García starts as row 3, becomes row 4 when a row
// is inserted ahead of it, and is row 3 again once "Ana" is deleted. After García itself is
// deleted the bookmark is invalid and going to it raises an error.
TEST(DataSetBookmarks, SurviveInsertsAndDeletesElsewhere)
{
    Distribution d;
    d.ds.open();
    d.ds.moveBy(2);
    const db::Bookmark garcia = d.ds.bookmark();
    d.ds.first();
    d.ds.insert();
    // The new row is posted with all its fields empty, which passes because the fixture marks no
    // field as required.
    d.ds.post();
    d.ds.next();
    d.ds.deleteRecord(); // "Ana"
    d.ds.gotoBookmark(garcia);
    EXPECT_EQ(d.f("NOMBRE").asString(), QStringLiteral("García"));
    d.ds.deleteRecord();
    EXPECT_FALSE(d.ds.bookmarkValid(garcia));
    EXPECT_EQ(errorOf([&] { d.ds.gotoBookmark(garcia); }), QStringLiteral("Registro no encontrado!!!"));
}

// A bookmark belongs to the open that made it: after a reopen with the same rows both old ones are
// refused, while a newly taken one is valid.
TEST(DataSetBookmarks, OfAnotherOpenOrPastTheRowsAreNotFound)
{
    Distribution d;
    d.ds.open();
    const db::Bookmark first = d.ds.bookmark();
    d.ds.last();
    const db::Bookmark last = d.ds.bookmark();
    d.ds.first();
    d.ds.gotoBookmark(last);
    EXPECT_EQ(d.ds.recNo(), d.ds.recordCount());
    // One past the last row's bookmark names no row, since nothing was inserted after the open.
    EXPECT_FALSE(d.ds.bookmarkValid(last + 1));
    d.ds.close();
    d.ds.setRowSet(dbtest::sampleRows());
    d.ds.open();
    EXPECT_FALSE(d.ds.bookmarkValid(first));
    EXPECT_FALSE(d.ds.bookmarkValid(last));
    EXPECT_TRUE(d.ds.bookmarkValid(d.ds.bookmark()));
}

} // namespace

namespace {

// An open that fails before after-open leaves the dataset closed, with the fields of a failed
// open, and the next open, the cause mended, opens it.
struct FailedOpenCase {
    const char *name;
    // Sets the cause on a dataset over the sample packet and the lookup dataset beside it.
    std::function<void(DataSet &ds, DataSet &companies, db::DataSource &view)> cause;
    // Runs once the sample packet is set again; may set another.
    std::function<void(DataSet &ds, db::DataSource &view)> mend;
    const char *error;
    // Persistent fields outlive the failure, so a case that adds three expects 3. Fields made by
    // the failed open are removed, which gives 0.
    int fieldsAfterFailure;
};

// GoogleTest finds this through the argument's namespace and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const FailedOpenCase &c, std::ostream *os) { *os << c.name; }

class FailedOpen : public ::testing::TestWithParam<FailedOpenCase> {};

// Sets up a cause, expects the open to fail, then mends the cause and opens the same dataset
// again. The second half shows that the failure left nothing behind that blocks a later open.
TEST_P(FailedOpen, LeavesTheDataSetClosedAndTheNextOpenWorks)
{
    const FailedOpenCase &c = GetParam();
    DataSet companies;
    // A single company with code 1, opened first so that the lookup field has rows to search.
    companies.setRowSet(db::RowSet{{{QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0}}, {{1}}});
    companies.open();
    DataSet ds;
    // Declared after the dataset it watches, so it is destroyed before it.
    db::DataSource view(&ds);
    c.cause(ds, companies, view);
    int afterOpen = 0;
    ds.afterOpen = [&afterOpen](DataSet &) { ++afterOpen; };
    ds.setRowSet(dbtest::sampleRows());

    EXPECT_EQ(errorOf([&] { ds.open(); }), QString::fromUtf8(c.error));
    EXPECT_FALSE(ds.isActive());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(ds.fields().count(), c.fieldsAfterFailure);
    // Zero here and exactly one at the end: the handler runs for the open that succeeds and not
    // for the one that fails.
    EXPECT_EQ(afterOpen, 0);
    EXPECT_EQ(view.state(), DataSetState::Inactive);

    // Comes before the mend, since a mend may put a row set of its own in place of this one.
    ds.setRowSet(dbtest::sampleRows());
    c.mend(ds, view);
    ds.open();
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(afterOpen, 1);
}

// With these fields present, open matches them to columns and does not make fields for the rest of
// the packet. Each case that uses them adds a third field, hence the expected count of 3.
void withPersistentFields(DataSet &ds)
{
    ds.addField(QStringLiteral("COD_EMPR"), FieldType::SmallInt);
    ds.addField(QStringLiteral("NOMBRE"), FieldType::String, 20);
}

// Adds a field whose value is found by matching keyField of this dataset against COD_EMPR of the
// companies. The field itself needs no packet column. A wrong keyField is accepted here and is
// reported only at the open.
db::Field &companyLookup(DataSet &ds, DataSet &companies, const QString &keyField)
{
    db::Field &lookup = ds.addField(QStringLiteral("DtfEmpresa"), FieldType::SmallInt, 0, db::FieldKind::Lookup);
    lookup.setKeyFields(keyField);
    lookup.setLookupDataSet(&companies);
    lookup.setLookupKeyFields(QStringLiteral("COD_EMPR"));
    lookup.setLookupResultField(QStringLiteral("COD_EMPR"));
    return lookup;
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedOpen,
    ::testing::Values(
        FailedOpenCase{"missingColumn",
                       [](DataSet &ds, DataSet &, db::DataSource &) {
                           withPersistentFields(ds);
                           ds.addField(QStringLiteral("ARB_CSUC"), FieldType::FixedChar, 15);
                       },
                       [](DataSet &ds, db::DataSource &) {
                           db::RowSet rows = dbtest::sampleRows();
                           // The column needs a matching cell in each row, which the loop below
                           // adds.
                           rows.columns.push_back({QStringLiteral("ARB_CSUC"), FieldType::FixedChar, 15});
                           for (db::Row &row : rows.rows)
                               row.push_back(QStringLiteral("S1"));
                           ds.setRowSet(std::move(rows));
                       },
                       "No existe el campo 'ARB_CSUC'", 3},
        FailedOpenCase{"calculationOfTheFirstRowThrows",
                       [](DataSet &ds, DataSet &, db::DataSource &) {
                           withPersistentFields(ds);
                           ds.addField(QStringLiteral("DtfNombre"), FieldType::String, 20, db::FieldKind::Calculated);
                           // Open calculates the first row, so an error thrown here comes out of
                           // open itself.
                           ds.onCalcFields = [](DataSet &) { throw core::Error(QStringLiteral("sin nombre")); };
                       },
                       [](DataSet &ds, db::DataSource &) { ds.onCalcFields = nullptr; },
                       "sin nombre", 3},
        FailedOpenCase{"lookupNamesAMissingKeyField",
                       [](DataSet &ds, DataSet &companies, db::DataSource &) {
                           withPersistentFields(ds);
                           // COD_EMPRESA is not a field of the dataset; the mend points the lookup
                           // at COD_EMPR instead.
                           companyLookup(ds, companies, QStringLiteral("COD_EMPRESA"));
                       },
                       [](DataSet &ds, db::DataSource &) {
                           // The field can be corrected while the dataset is closed because it is
                           // persistent and outlived the failed open.
                           ds.fieldByName(QStringLiteral("DtfEmpresa")).setKeyFields(QStringLiteral("COD_EMPR"));
                       },
                       "No existe el campo 'COD_EMPRESA'", 3},
        // Without persistent fields: those made by the failed open go again.
        FailedOpenCase{"aViewRefusesTheRows",
                       [](DataSet &, DataSet &, db::DataSource &view) {
                           // The attached view is told about the rows during the open, before
                           // after-open, so its error makes the open fail too.
                           view.onDataChange = [](db::Field *) { throw core::Error(QStringLiteral("vista")); };
                       },
                       [](DataSet &, db::DataSource &view) { view.onDataChange = nullptr; },
                       "vista", 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Before a move a row in edit or insert is posted when it was modified and cancelled when
// not; the new-row handler's defaults are no modification, writes after it are.
struct PendingCase {
    const char *name;
    std::function<void(Distribution &)> pend; // leaves a row in edit or insert
    // Decides the whole outcome: true means that the move posts the row, false that it cancels it.
    bool modified;
};

// An operation that leaves the current row. Starting another insert and refreshing count as moves
// here, besides the cursor steps.
struct MoveCase {
    const char *name;
    std::function<void(DataSet &)> move;
};

void PrintTo(const PendingCase &c, std::ostream *os) { *os << c.name; }
void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

class Settling : public ::testing::TestWithParam<std::tuple<PendingCase, MoveCase>> {};

// Runs each pending row against each move and counts the posts and cancels: exactly one of the two
// must happen, once. The rows start from "gar", the second row, so there are neighbours on both
// sides.
TEST_P(Settling, PostsAModifiedRowAndCancelsAnUntouchedOne)
{
    const auto &[pending, move] = GetParam();
    Distribution d;
    d.f("COD_EMPR").setRequired(true); // an untouched new row would not pass a post
    d.ds.open();
    d.ds.next();
    const db::Bookmark current = d.ds.bookmark();
    int posts = 0;
    int cancels = 0;
    d.ds.afterPost = [&posts](DataSet &) { ++posts; };
    d.ds.afterCancel = [&cancels](DataSet &) { ++cancels; };
    pending.pend(d);
    // Read before the move, because afterwards the state tells about the row that was moved to.
    const bool inserting = d.ds.state() == DataSetState::Insert;
    // The handlers have done their part in pend. Left in place, they would run again for the row
    // that an insert or append move starts and write to it as well.
    d.ds.onNewRecord = nullptr;
    d.ds.afterInsert = nullptr;
    d.ds.afterEdit = nullptr;
    EXPECT_EQ(d.ds.isModified(), pending.modified);

    EXPECT_EQ(errorOf([&] { move.move(d.ds); }), QString());
    EXPECT_EQ(posts, pending.modified ? 1 : 0);
    EXPECT_EQ(cancels, pending.modified ? 0 : 1);
    const bool movedIntoAnInsert = d.ds.state() == DataSetState::Insert;
    // Starts from the four sample rows, adds one for a posted insert and one for a new row started
    // by the move. A modified append followed by an append gives 4 + 1 + 1 = 6, and an untouched
    // insert followed by first gives 4.
    EXPECT_EQ(d.ds.recordCount(), 4 + (inserting && pending.modified ? 1 : 0) + (movedIntoAnInsert ? 1 : 0));
    EXPECT_TRUE(d.ds.bookmarkValid(current));
    // Searches by the row's key, C2, because the move may have left the cursor on another row.
    if (!pending.modified && !inserting) {
        EXPECT_EQ(d.ds.lookup(QStringLiteral("NRO_CONT"), {QStringLiteral("C2")}, QStringLiteral("NOMBRE")).toString(),
                  QStringLiteral("gar")) << "the untouched edit keeps the stored values";
    }
}

void setName(Distribution &d) { d.f("NOMBRE").setAsString(QStringLiteral("otro")); }

// Combines eight pending rows with ten moves into 80 tests. A new entry in either list is run
// against the whole of the other.
INSTANTIATE_TEST_SUITE_P(PendingRowsAndMoves, Settling,
    ::testing::Combine(
        ::testing::Values(
            PendingCase{"untouchedEdit", [](Distribution &d) { d.ds.edit(); }, false},
            PendingCase{"editWithAFieldSet", [](Distribution &d) { d.ds.edit(); setName(d); }, true},
            // Setting the value a field already holds is a change all the same.
            PendingCase{"editWithAFieldSetToItsValue",
                        [](Distribution &d) { d.ds.edit(); d.f("NOMBRE").setAsString(QStringLiteral("gar")); }, true},
            PendingCase{"editWhoseAfterEditWrites",
                        [](Distribution &d) { d.ds.afterEdit = [&d](DataSet &) { setName(d); }; d.ds.edit(); }, true},
            PendingCase{"untouchedInsert", [](Distribution &d) { d.ds.insert(); }, false},
            PendingCase{"insertWithTheNewRowDefaults",
                        [](Distribution &d) {
                            // Fills even the required field, so a post would pass. The row is
                            // still cancelled because defaults written by this handler do not
                            // count as a modification.
                            d.ds.onNewRecord = [&d](DataSet &) { d.f("COD_EMPR").setAsInteger(1); setName(d); };
                            d.ds.insert();
                        },
                        false},
            PendingCase{"insertWhoseAfterInsertWrites",
                        [](Distribution &d) {
                            // The same write made one handler later does count, so the row is
                            // posted. It has to set COD_EMPR, as the test makes that field
                            // required and the post would otherwise be refused.
                            d.ds.afterInsert = [&d](DataSet &) { d.f("COD_EMPR").setAsInteger(1); };
                            d.ds.insert();
                        },
                        true},
            PendingCase{"appendWithAFieldSet",
                        [](Distribution &d) { d.ds.append(); d.f("COD_EMPR").setAsInteger(1); }, true}),
        ::testing::Values(
            MoveCase{"first", [](DataSet &ds) { ds.first(); }},
            MoveCase{"last", [](DataSet &ds) { ds.last(); }},
            MoveCase{"next", [](DataSet &ds) { ds.next(); }},
            MoveCase{"prior", [](DataSet &ds) { ds.prior(); }},
            MoveCase{"moveBy", [](DataSet &ds) { ds.moveBy(2); }},
            MoveCase{"locate", [](DataSet &ds) { ds.locate(QStringLiteral("NOMBRE"), {QStringLiteral("Garza")}); }},
            MoveCase{"gotoBookmark", [](DataSet &ds) { ds.gotoBookmark(ds.bookmarkAt(3)); }},
            MoveCase{"insert", [](DataSet &ds) { ds.insert(); }},
            MoveCase{"append", [](DataSet &ds) { ds.append(); }},
            MoveCase{"refresh", [](DataSet &ds) { ds.refresh(); }})),
    [](const auto &info) {
        // Joins both names, as in "untouchedEdit_first", so that each combination gets a unique
        // test name.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace
