/*
 * Drives a dataset with a data source and a recording link attached, checking what the link hears,
 * in what order, and how its unsaved text gets into the row before a post. The fixture wires the
 * three together, opens the sample rows and empties the log, so its tests start in browse state on
 * row 1 with no entries. Other tests cover the source's own handlers, the silence between
 * disableControls and enableControls, and either end being destroyed first.
 */
#include "DbTestSupport.h"
#include "platform/db/DataSource.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using db::DataSet;
using Names = std::vector<std::string>;

// A link that records what it is told and, like an editor with text typed into it, writes
// its pending text into its field when asked to before a post.
class RecordingLink : public db::DataLink {
public:
    explicit RecordingLink(Names &log) : m_log(log) {}
    QString pending;
    QString fieldName = QStringLiteral("NOMBRE");

protected:
    void activeChanged() override { m_log.push_back("active"); }
    void editingChanged() override { m_log.push_back("editing"); }
    void dataSetChanged() override { m_log.push_back("dataSet"); }
    void layoutChanged() override { m_log.push_back("layout"); }
    // A null field stands for the row as a whole, as after a post, and is logged as "*".
    void recordChanged(db::Field *f) override { m_log.push_back("record " + (f ? dbtest::text(f->fieldName()) : std::string("*"))); }
    void updateData() override
    {
        m_log.push_back("updateData");
        // The exchange empties pending before the text reaches the field, so a text is written
        // once even if its conversion throws.
        if (!pending.isEmpty())
            dataSet()->fieldByName(fieldName).setAsString(std::exchange(pending, QString()));
    }

private:
    Names &m_log;
};

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.setRowSet(dbtest::sampleRows());
        source.setDataSet(&ds);
        link.setDataSource(&source);
        ds.open();
        // Cleared last, so that nothing the link heard while being attached or during the open
        // shows up in a test's expected list.
        log.clear();
    }
    DataSet ds;
    db::DataSource source;
    // Must stay above link, which holds a reference to it: members are destroyed in reverse order,
    // so the log outlives the link.
    Names log;
    RecordingLink link{log};
};

TEST_F(DataSourceTest, LinksHearOfScrollsEditsAndFieldChanges)
{
    ds.next();
    ds.edit();
    ds.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(1);
    ds.post();
    ds.close();
    // The post accounts for three entries: "updateData" asks for pending text, "editing" tells of
    // the return to browse, and "record *" refreshes the row.
    EXPECT_EQ(log, (Names{"dataSet", "editing", "record DIS_PORC", "updateData", "editing", "record *", "active"}));
}

TEST_F(DataSourceTest, PendingEditorTextIsWrittenBeforeTheBeforePost)
{
    std::string seenByBeforePost;
    ds.beforePost = [&](DataSet &d) { seenByBeforePost = dbtest::text(d.fieldByName(QStringLiteral("NOMBRE")).asString()); };
    ds.edit();
    link.pending = QStringLiteral("tecleado");
    ds.post();
    EXPECT_EQ(seenByBeforePost, "tecleado");
}

// Text typed into an editor and not yet written is a change: a move writes it and posts.
TEST_F(DataSourceTest, AMoveWritesPendingEditorTextAndPostsTheRow)
{
    int posts = 0;
    ds.afterPost = [&posts](DataSet &) { ++posts; };
    ds.edit();
    link.pending = QStringLiteral("tecleado");
    // No field has been set yet, so the move has to collect the link's text before it decides
    // between posting and cancelling; deciding first would cancel the edit and lose the text.
    ds.next();
    EXPECT_EQ(posts, 1);
    // The cursor is already on row 2, so the stored name is fetched by its key instead of from the
    // current record.
    EXPECT_EQ(ds.lookup(QStringLiteral("NRO_CONT"), {QStringLiteral("C1")}, QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("tecleado"));

    ds.edit();
    ds.next(); // nothing typed: the edit is cancelled
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds.recNo(), 3);
}

TEST_F(DataSourceTest, AnEditorTextThatDoesNotConvertStopsThePost)
{
    link.fieldName = QStringLiteral("DIS_PORC");
    bool beforePost = false;
    ds.beforePost = [&](DataSet &) { beforePost = true; };
    ds.edit();
    // The conversion to a float fails inside updateData, which runs ahead of beforePost, so the
    // error leaves post with the handler uncalled and the row still in edit.
    link.pending = QStringLiteral("abc");
    EXPECT_EQ(dbtest::errorOf([&] { ds.post(); }), QStringLiteral(u"El valor 'abc' no es un número válido!!!"));
    EXPECT_FALSE(beforePost);
    EXPECT_EQ(ds.state(), db::DataSetState::Edit);
}

TEST_F(DataSourceTest, TheScreensHandlersAreCalled)
{
    Names screen;
    source.onDataChange = [&](db::Field *f) { screen.push_back(f ? dbtest::text(f->fieldName()) : std::string("*")); };
    source.onStateChange = [&] { screen.push_back(std::string("state ") + dbtest::stateName(source.state())); };
    ds.edit();
    ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("x"));
    ds.cancel();
    EXPECT_EQ(screen, (Names{"state edit", "NOMBRE", "state browse", "*"}));
}

TEST_F(DataSourceTest, DisabledControlsHearOnceWhenEnabled)
{
    ds.disableControls();
    ds.disableControls();
    ds.next();
    ds.edit();
    ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("x"));
    // Disables nest: two were made, so this first enable still leaves the link unheard.
    ds.enableControls();
    EXPECT_TRUE(log.empty());
    ds.enableControls();
    // Three operations shrink to two notices, and the single field change is not replayed as
    // "record NOMBRE" because "dataSet" covers the rows.
    EXPECT_EQ(log, (Names{"editing", "dataSet"}));
}

// Closed and opened while disabled, the dataset made its fields anew: views hear of a new
// layout, not just of new rows; closed and left closed, of the state alone.
TEST_F(DataSourceTest, AReopenWhileDisabledIsANewLayout)
{
    ds.disableControls();
    ds.close();
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    ds.invalidateCalculated(); // told nothing while disabled, and changes nothing of that
    ds.enableControls();
    EXPECT_EQ(log, (Names{"layout"}));

    log.clear();
    ds.disableControls();
    ds.next();
    ds.enableControls();
    EXPECT_EQ(log, (Names{"dataSet"})) << "a later enable without a close is the rows again";

    log.clear();
    ds.disableControls();
    ds.close();
    ds.enableControls();
    EXPECT_EQ(log, (Names{"active"}));
}

TEST(DataSourceLifetime, EachSideDetachesItselfWhenDestroyed)
{
    Names log;
    RecordingLink link(log);
    auto ds = std::make_unique<DataSet>();
    {
        db::DataSource source(ds.get());
        link.setDataSource(&source);
        EXPECT_EQ(link.dataSet(), ds.get());
    }
    EXPECT_EQ(link.dataSource(), nullptr);

    db::DataSource source(ds.get());
    link.setDataSource(&source);
    // The reverse of the block above: here the dataset goes first, and the surviving source and
    // link must not keep pointing at it.
    ds.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_FALSE(link.active());
}

} // namespace
