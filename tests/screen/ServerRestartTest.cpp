// The screen on a PostgreSQL server that goes away in the middle of the user's work and comes
// back: the server is a private cluster of the test's own, really stopped and started again
// on the same port. The row being edited stays as typed, one failure shows one box, and the
// same save works once the server answers, without restarting the program.
#include "tests/screen/ScreenFixture.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/postgres/PrivateCluster.h"
#include "tests/support/QtPrinters.h"

#include "capture/DLLUFORM.h"
#include "store/DNmDiZem.h"
#include "suite/controls/TQPField.h"
#include "platform/db/Value.h"
#include "platform/ui/DBEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace screentest;

namespace {

using enginetest::PrivateCluster;
using StopMode = PrivateCluster::StopMode;

const QString kWarning = QStringLiteral(u"Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero");

const char *modeName(StopMode mode)
{
    return mode == StopMode::Fast ? "Fast" : "Immediate";
}

// The demo database on a private cluster, and the screen loaded from it as DEMO in company 5.
class ScreenOnPostgres : public ::testing::Test {
public:
    // What the user does.
    void press(TQNavegador::Button button) const { form().QNvgdrFrm->button(button)->click(); }
    void chooseCompany(int code) const
    {
        TQsCmbCodigo &selector = *form().cmbEmpresa;
        selector.setItemIndex(selector.codigos().indexOf(QString::number(code)));
    }
    // The branch lookup of the current row, taking the first branch listed.
    void pickFirstBranch() const
    {
        dialogs->setDefaultModalHandler([](QDialog &d) { dynamic_cast<TCaptura &>(d).BitBtnAceptar->click(); });
        form().findChild<TQPField *>(QStringLiteral("QPFldARB_CSUC"))->click();
    }

protected:
    void SetUp() override
    {
        if (const QString why = PrivateCluster::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        cluster = std::make_unique<PrivateCluster>();
        // The demo users sign in with their role's password, which the server checks too.
        database = std::make_unique<enginetest::PostgresDatabase>(enginetest::PostgresDatabase::Contents::DemoData,
                                                                  enginetest::testRolePassword(), cluster->address());
        ASSERT_NE(loadScreenOnPostgres(database->connectionParams(), QStringLiteral("5")), 0u)
            << dialogs->texts().join(u'\n').toStdString();
        loaded = true;
        form().show();
        form().activateWindow();
        QApplication::processEvents();
        dialogs->clear();
    }

    void TearDown() override
    {
        if (loaded)
            unloadScreen();
        if (cluster && !cluster->running())
            cluster->start();
        database.reset(); // dropped while its server is up
        qunsetenv("PGPORT");
    }

    TFrmNmDiZem &form() const { return *FrmNmDiZem; }
    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)); }
    ui::DBEdit *editor(const char *name) const { return form().findChild<ui::DBEdit *>(QString::fromLatin1(name)); }

    void typeInto(ui::DBEdit *target, const QString &text) const
    {
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, text);
    }

    // What the grid shows on the current row, cell by cell.
    QStringList gridRow() const
    {
        const ui::GridModel &model = form().DBGFrm->gridModel();
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(rows().recNo() - 1, column).data().toString();
        return cells;
    }

    // The share stored for a running number of company 5, read by another connection.
    double storedShare(int runningNumber)
    {
        const db::RowSet found =
            database->owner().query(QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = $1"),
                                    {runningNumber});
        return db::valueToFloat(found.rows.at(0).at(0));
    }

    // The boxes of an action, those that wait for the event loop too: the grid reports a
    // failure of its painting once it has painted.
    QStringList boxesAfterEvents() const
    {
        QApplication::processEvents();
        form().repaint();
        QApplication::processEvents();
        return dialogs->texts();
    }

    ui::RecordingDialogs::Scope dialogs;
    std::unique_ptr<PrivateCluster> cluster;
    std::unique_ptr<enginetest::PostgresDatabase> database;
    bool loaded = false;
};

// Where the user's share is when the server goes away: still in the editor (the save writes it
// into the row, and the row's names are computed again), or already in the row.
struct EditCase {
    const char *name;
    bool leftTheEditor;
};

void PrintTo(const EditCase &c, std::ostream *out)
{
    *out << c.name;
}

class SaveWhileTheServerIsAway : public ScreenOnPostgres,
                                 public ::testing::WithParamInterface<std::tuple<StopMode, EditCase>> {};

TEST_P(SaveWhileTheServerIsAway, KeepsTheRowAsTypedShowsOneBoxAndSavesOnceTheServerIsBack)
{
    const auto [mode, edit] = GetParam();
    const int runningNumber = field("RMT_DISE").asInteger();
    const double share = field("DIS_PORC").asFloat();
    const QString typed = QString::number(share / 2);
    const QStringList shown = gridRow();
    typeInto(editor("DBEdtDIS_PORC"), typed);
    if (edit.leftTheEditor)
        editor("DBEdit3")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(rows().state(), db::DataSetState::Edit);
    ASSERT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();

    cluster->stop(mode);
    press(TQNavegador::nbPost);

    // One failure, one box: the server's reason under the screen's words.
    const QStringList boxes = boxesAfterEvents();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral(u"No hay conexión con la base de datos PostgreSQL '%1': ")
                                        .arg(database->name())))
        << boxes[0].toStdString();
    // The row is as the user typed it, and its names stay on the grid.
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
    EXPECT_EQ(editor("DBEdtDIS_PORC")->text(), typed);
    EXPECT_EQ(field("DIS_PORC").asFloat(), share / 2);
    EXPECT_EQ(gridRow().mid(0, 5), shown.mid(0, 5)); // type, person, names, internal code
    EXPECT_EQ(gridRow()[8], shown[8]);                // the branch's name

    // Saving again while the server is still away: the same single box, the row still kept.
    dialogs->clear();
    press(TQNavegador::nbPost);
    EXPECT_EQ(boxesAfterEvents().size(), 1) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
    EXPECT_EQ(field("DIS_PORC").asFloat(), share / 2);

    cluster->start();
    dialogs->clear();
    press(TQNavegador::nbPost);

    // The shares of the contract now fall short of 100 %: the save's own warning, nothing else.
    EXPECT_EQ(boxesAfterEvents(), QStringList{kWarning});
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(storedShare(runningNumber), share / 2);
    EXPECT_EQ(gridRow().mid(0, 5), shown.mid(0, 5));

    // And the screen goes on: the next row, the rows read again.
    dialogs->clear();
    press(TQNavegador::nbNext);
    press(TQNavegador::nbRefresh);
    EXPECT_TRUE(boxesAfterEvents().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

const EditCase kEdits[] = {{"TypedInTheEditor", false}, {"WrittenToTheRow", true}};

INSTANTIATE_TEST_SUITE_P(Screen, SaveWhileTheServerIsAway,
                         ::testing::Combine(::testing::Values(StopMode::Fast, StopMode::Immediate),
                                            ::testing::ValuesIn(kEdits)),
                         [](const auto &info) {
                             return std::string(modeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
                         });

class RestartWhileIdle : public ScreenOnPostgres, public ::testing::WithParamInterface<StopMode> {};

TEST_P(RestartWhileIdle, TheFirstSaveAfterItWorks)
{
    const int runningNumber = field("RMT_DISE").asInteger();
    const double share = field("DIS_PORC").asFloat();

    cluster->stop(GetParam());
    cluster->start();
    typeInto(editor("DBEdtDIS_PORC"), QString::number(share / 2));
    press(TQNavegador::nbPost);

    EXPECT_EQ(boxesAfterEvents(), QStringList{kWarning});
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(storedShare(runningNumber), share / 2);
}

INSTANTIATE_TEST_SUITE_P(Screen, RestartWhileIdle, ::testing::Values(StopMode::Fast, StopMode::Immediate),
                         [](const auto &info) { return std::string(modeName(info.param)); });

// Other actions of the user while the server is away: each shows one box and changes nothing,
// and once the server is back the same action works.
struct ActionCase {
    const char *name;
    std::function<void(ScreenOnPostgres &)> act;
    std::function<void(ScreenOnPostgres &)> prepare = {}; // done while the server is up
};

void PrintTo(const ActionCase &c, std::ostream *out)
{
    *out << c.name;
}

class ActionWhileTheServerIsAway : public ScreenOnPostgres, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionWhileTheServerIsAway, ShowsOneBoxAndWorksOnceTheServerIsBack)
{
    const ActionCase &action = GetParam();
    if (action.prepare)
        action.prepare(*this);
    cluster->stop(StopMode::Fast);
    action.act(*this);
    const QStringList boxes = boxesAfterEvents();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral(u"No hay conexión con la base de datos PostgreSQL '%1': ")
                                        .arg(database->name())))
        << boxes[0].toStdString();

    cluster->start();
    dialogs->clear();
    press(TQNavegador::nbCancel);
    if (action.prepare)
        action.prepare(*this);
    action.act(*this);
    EXPECT_TRUE(boxesAfterEvents().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ActionWhileTheServerIsAway,
    ::testing::Values(ActionCase{"Refresh", [](ScreenOnPostgres &t) { t.press(TQNavegador::nbRefresh); }},
                      // The edit's stamps change the row: its names are read again.
                      ActionCase{"Edit", [](ScreenOnPostgres &t) { t.press(TQNavegador::nbEdit); }},
                      ActionCase{"ChangeCompany", [](ScreenOnPostgres &t) { t.chooseCompany(20); }},
                      ActionCase{"BranchLookup", [](ScreenOnPostgres &t) { t.pickFirstBranch(); },
                                 [](ScreenOnPostgres &t) { t.press(TQNavegador::nbEdit); }}),
    [](const auto &info) { return std::string(info.param.name); });

// A careless click: the edit cancelled while the server is away gives the row back as it was,
// names and all, without a box.
TEST_F(ScreenOnPostgres, ACancelWhileTheServerIsAwayNeedsNoServer)
{
    const QString share = editor("DBEdtDIS_PORC")->text();
    const QStringList shown = gridRow();
    typeInto(editor("DBEdtDIS_PORC"), QStringLiteral("1"));
    cluster->stop(StopMode::Fast);

    press(TQNavegador::nbCancel);

    EXPECT_TRUE(boxesAfterEvents().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(editor("DBEdtDIS_PORC")->text(), share);
    EXPECT_EQ(gridRow(), shown);
}

} // namespace
