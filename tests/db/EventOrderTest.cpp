// The order of the dataset's events is the contract the screen's handlers were written
// for: each case runs one operation and compares the events it raised, each written as
// "event@state at that moment".
#include "DbTestSupport.h"
#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

namespace {

using db::DataSet;
using Names = std::vector<std::string>;

// One row of the table below: the test opens a fresh dataset, runs prepare, then records only what
// operation raises.
struct OrderCase {
    const char *name;
    // May be null when the freshly opened dataset, in browse on row 1, is already the starting
    // point wanted.
    std::function<void(DataSet &)> prepare; // before the events are recorded (dataset open)
    std::function<void(DataSet &)> operation;
    // Compared whole and in order, so an extra event fails a case as much as a missing one; an
    // empty list asserts that nothing is raised.
    Names expected;
};

class EventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventOrder, FollowsTheToolkitOrder)
{
    const OrderCase &c = GetParam();
    DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    if (c.prepare)
        c.prepare(ds);
    // Attached only after prepare, so the events of opening the dataset and setting up the case
    // stay out of the comparison.
    dbtest::EventLog log;
    log.attach(ds);
    c.operation(ds);
    EXPECT_EQ(log.names, c.expected);
}

// Setting a field is what matters here: it marks the row as changed, so a later move or insert
// posts it. A bare edit() leaves the row untouched, and the same move would cancel it.
void editName(DataSet &ds)
{
    ds.edit();
    ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("x"));
}

// afterPost already sees browse, because the state changes between the two events.
const Names postEdit = {"beforePost@edit", "afterPost@browse"};

// Joins the events of settling a pending row to those of the operation that follows. For example,
// then(postEdit, scroll) gives beforePost@edit, afterPost@browse, beforeScroll@browse,
// afterScroll@browse. The first list is taken by value, so the shared constants are not altered.
Names then(Names a, const Names &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The scroll pair wraps the creation of the row: beforeScroll comes while the old row is current
// and the state is browse, and onNewRecord runs in insert state before afterInsert, so defaults
// set there are in place by then.
const Names insertOrder = {"beforeInsert@browse", "beforeScroll@browse", "onNewRecord@insert",
                           "afterInsert@insert", "afterScroll@insert"};
// Both are in browse even when the move began in edit or insert, since the pending row is posted
// or cancelled before beforeScroll.
const Names scroll = {"beforeScroll@browse", "afterScroll@browse"};
// No scroll events, because cancelling an edit leaves the cursor on the same row.
const Names cancelEdit = {"beforeCancel@edit", "afterCancel@browse"};
// Cancelling an insert removes the new row and moves the cursor back, hence the scroll pair.
// beforeScroll still sees insert, while afterCancel and afterScroll see browse.
const Names cancelInsert = {"beforeCancel@insert", "beforeScroll@insert", "afterCancel@browse", "afterScroll@browse"};

// The last lambda turns each case name into part of the test's name, so names must be unique and
// made of letters, digits or underscores. Note that an explicit post keeps an untouched insert
// (postInsert), while a move or a second insert cancels one, and that locate posts a pending edit
// even when it finds no row (locatePostsThePendingEdit).
INSTANTIATE_TEST_SUITE_P(Operations, EventOrder,
    ::testing::Values(
        OrderCase{"open", [](DataSet &ds) { ds.close(); ds.setRowSet(dbtest::sampleRows()); },
                  [](DataSet &ds) { ds.open(); },
                  {"beforeOpen@inactive", "afterOpen@browse", "afterScroll@browse"}},
        // An empty result still raises after-scroll, so row-change handlers run on open.
        OrderCase{"openEmpty", [](DataSet &ds) { ds.close(); ds.setRowSet(db::RowSet{dbtest::sampleRows().columns, {}}); },
                  [](DataSet &ds) { ds.open(); },
                  {"beforeOpen@inactive", "afterOpen@browse", "afterScroll@browse"}},
        OrderCase{"close", nullptr, [](DataSet &ds) { ds.close(); }, {"beforeClose@browse", "afterClose@inactive"}},
        OrderCase{"insert", nullptr, [](DataSet &ds) { ds.insert(); }, insertOrder},
        OrderCase{"append", nullptr, [](DataSet &ds) { ds.append(); }, insertOrder},
        OrderCase{"insertPostsThePendingEdit", editName, [](DataSet &ds) { ds.insert(); }, then(postEdit, insertOrder)},
        OrderCase{"edit", nullptr, [](DataSet &ds) { ds.edit(); }, {"beforeEdit@browse", "afterEdit@edit"}},
        OrderCase{"editWhileEditingDoesNothing", editName, [](DataSet &ds) { ds.edit(); }, {}},
        OrderCase{"post", editName, [](DataSet &ds) { ds.post(); }, postEdit},
        OrderCase{"postInsert", [](DataSet &ds) { ds.insert(); }, [](DataSet &ds) { ds.post(); },
                  {"beforePost@insert", "afterPost@browse"}},
        OrderCase{"cancelEdit", editName, [](DataSet &ds) { ds.cancel(); }, cancelEdit},
        OrderCase{"cancelInsert", [](DataSet &ds) { ds.insert(); }, [](DataSet &ds) { ds.cancel(); }, cancelInsert},
        OrderCase{"delete", nullptr, [](DataSet &ds) { ds.deleteRecord(); },
                  {"beforeDelete@browse", "beforeScroll@browse", "afterDelete@browse", "afterScroll@browse"}},
        OrderCase{"next", nullptr, [](DataSet &ds) { ds.next(); }, scroll},
        OrderCase{"prior", [](DataSet &ds) { ds.last(); }, [](DataSet &ds) { ds.prior(); }, scroll},
        OrderCase{"last", nullptr, [](DataSet &ds) { ds.last(); }, scroll},
        OrderCase{"nextPostsThePendingEdit", editName, [](DataSet &ds) { ds.next(); }, then(postEdit, scroll)},
        // A row left untouched is cancelled, with the cancel's own events, and the move
        // goes on from the row the cancel leaves current.
        OrderCase{"nextCancelsAnUntouchedEdit", [](DataSet &ds) { ds.edit(); }, [](DataSet &ds) { ds.next(); },
                  then(cancelEdit, scroll)},
        OrderCase{"nextCancelsAnUntouchedInsert", [](DataSet &ds) { ds.insert(); }, [](DataSet &ds) { ds.next(); },
                  then(cancelInsert, scroll)},
        OrderCase{"insertCancelsAnUntouchedInsert", [](DataSet &ds) { ds.insert(); }, [](DataSet &ds) { ds.insert(); },
                  then(cancelInsert, insertOrder)},
        // The cancel already brought the cursor back to the row: no second scroll.
        OrderCase{"firstCancelsAnUntouchedInsertOnTheFirstRow", [](DataSet &ds) { ds.insert(); },
                  [](DataSet &ds) { ds.first(); }, cancelInsert},
        OrderCase{"nextPostsAnInsertChangedAfterItsDefaults",
                  [](DataSet &ds) { ds.insert(); ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("x")); },
                  [](DataSet &ds) { ds.next(); }, then({"beforePost@insert", "afterPost@browse"}, scroll)},
        // The row does not change: no scroll events at all.
        OrderCase{"nextOnTheLastRow", [](DataSet &ds) { ds.last(); }, [](DataSet &ds) { ds.next(); }, {}},
        OrderCase{"firstOnTheFirstRow", nullptr, [](DataSet &ds) { ds.first(); }, {}},
        OrderCase{"locateAnotherRow", nullptr, [](DataSet &ds) { ds.locate(QStringLiteral("NOMBRE"), {QStringLiteral("Garza")}); }, scroll},
        OrderCase{"locateTheCurrentRow", nullptr, [](DataSet &ds) { ds.locate(QStringLiteral("NOMBRE"), {QStringLiteral("Ana")}); }, {}},
        OrderCase{"locateNotFound", nullptr, [](DataSet &ds) { ds.locate(QStringLiteral("NOMBRE"), {QStringLiteral("Nadie")}); }, {}},
        OrderCase{"locatePostsThePendingEdit", editName,
                  [](DataSet &ds) { ds.locate(QStringLiteral("NOMBRE"), {QStringLiteral("Nadie")}); }, postEdit}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EventOrderOnThrow, AHandlerThatThrowsStopsTheOperationWhereItStands)
{
    DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    dbtest::EventLog log;
    log.attach(ds);
    // Set after attach, which would otherwise overwrite it. Because it replaces the recorder's own
    // handler, it has to add its entry itself before throwing.
    ds.onNewRecord = [&](DataSet &d) {
        log.names.push_back("onNewRecord@" + std::string(dbtest::stateName(d.state())));
        throw core::Error(QStringLiteral("no"));
    };
    EXPECT_EQ(dbtest::errorOf([&] { ds.insert(); }), QStringLiteral("no"));
    // The new row stays current in insert state; after-insert and after-scroll never ran.
    EXPECT_EQ(log.names, (Names{"beforeInsert@browse", "beforeScroll@browse", "onNewRecord@insert"}));
    EXPECT_EQ(ds.state(), db::DataSetState::Insert);

    log.names.clear();
    // Drops the half-made row and brings the cursor back to row 1 in browse. This has to come
    // before the throwing beforeScroll is set, since cancelling an insert raises that event too.
    ds.cancel();
    ds.beforeScroll = [](DataSet &) { throw core::Error(QStringLiteral("stay")); };
    EXPECT_EQ(dbtest::errorOf([&] { ds.next(); }), QStringLiteral("stay"));
    // beforeScroll runs before the cursor moves, so its error leaves the dataset on row 1.
    EXPECT_EQ(ds.recNo(), 1);
}

} // namespace
