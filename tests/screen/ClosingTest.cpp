// Closing the screen with a row being typed: the form's own close and the unload entry ask
// what becomes of the row, and nothing typed goes without the user's word.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "suite/controls/QbeEntryDialog.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/server/AppServer.h"
#include "platform/ui/DBEdit.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <optional>

using namespace screentest;

namespace {

const QString kQuestion = QStringLiteral(u"¿Desea guardar los cambios del registro?");
const QString kBelow100 = QStringLiteral(u"Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero");
const QString kOver100 = QStringLiteral(u"El Porcentaje de Proporción Sobrepasa el 100% para este Tercero");
// What another program's trigger answers every insert into the table with.
const char *const kInsertsRefused =
    "CREATE TRIGGER TRG_SIN_ESPACIO BEFORE INSERT ON NM_DIZEM BEGIN SELECT RAISE(ABORT, 'disco lleno'); END";
const QString kServerError = QStringLiteral("disco lleno");

class Closing : public ScreenTest {
protected:
    // The database as another program left it, before the screen or while it is open.
    void changeDatabase(const char *statement)
    {
        server::ConnectionParams file;
        file.protocol = QStringLiteral("sqlite");
        file.alias = path;
        server::connectServer(file)->backend().execute(QString::fromUtf8(statement), {}, {});
    }

    void open()
    {
        const QpxWindowHandle handle = load(QStringLiteral("DEMO"), QStringLiteral("5"));
        ASSERT_NE(handle, 0u) << dialogs->texts().join(u'\n').toStdString();
        m_window = QWidget::find(static_cast<WId>(handle));
        ASSERT_NE(m_window, nullptr);
        window()->show();
        window()->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window());
        m_before = rowsInDatabase(5);
        dialogs->clear();
    }

    // The window whose handle the load entry handed the host (a closed window has no handle).
    QWidget *window() const { return m_window; }
    qint64 rowsAdded() const { return rowsInDatabase(5) - m_before; }

    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)); }
    ui::DBEdit *share() const { return component<ui::DBEdit>(QStringLiteral("DBEdtDIS_PORC")); }
    void press(TQNavegador::Button button) const { form().QNvgdrFrm->button(button)->click(); }

    // Keys into the share's editor, which keeps the focus: the text is typed, not yet written.
    void typeShare(const QString &text) const
    {
        share()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(share(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(share(), text);
    }
    // A new row of an employee contract whose other shares are none, as the lookups fill it,
    // and its share typed.
    void typeNewRow(const QString &shareText)
    {
        press(TQNavegador::nbInsert);
        field("COD_EMPL").setAsFloat(1020304050);
        field("NRO_CONT").setAsString(QStringLiteral("5-0006"));
        for (const auto &[consecutive, code, c, k] : {std::tuple{"ARB_SUCU", "ARB_CSUC", 3, "02"},
                                                      std::tuple{"ARB_PROY", "ARB_CPRO", 12, "P003"},
                                                      std::tuple{"ARB_AREA", "ARB_CARE", 21, "02"}}) {
            field(consecutive).setAsInteger(c);
            field(code).setAsString(QString::fromLatin1(k));
        }
        typeShare(shareText);
        dialogs->clear();
    }

    QWidget *m_window = nullptr;
    qint64 m_before = 0;
};

// ---- the window's own close ---------------------------------------------------------------

struct CloseCase {
    const char *name;
    const char *databaseChange; // made once the screen is open; nullptr: none
    const char *typedShare;     // of a new row; nullptr: the rows are only browsed
    QMessageBox::StandardButton answer;
    bool closed;
    db::DataSetState state;
    qint64 stored;
    QStringList shown; // after the question
};

void PrintTo(const CloseCase &c, std::ostream *out) { *out << c.name; }

class WindowClose : public Closing, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClose, AsksWhatBecomesOfTheRow)
{
    const CloseCase &c = GetParam();
    open();
    if (c.databaseChange)
        changeDatabase(c.databaseChange);
    if (c.typedShare)
        typeNewRow(QString::fromUtf8(c.typedShare));
    if (c.answer != QMessageBox::NoButton)
        dialogs->pushAnswer(c.answer);

    EXPECT_EQ(window()->close(), c.closed);

    EXPECT_EQ(!window()->isHidden(), !c.closed);
    EXPECT_EQ(rows().state(), c.state);
    EXPECT_EQ(rowsAdded(), c.stored);
    QStringList expected = c.shown;
    if (c.typedShare)
        expected.prepend(kQuestion);
    const QStringList texts = dialogs->texts();
    ASSERT_EQ(texts.size(), expected.size()) << texts.join(u'\n').toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i].contains(expected[i])) << texts[i].toStdString();
    if (c.typedShare && !c.closed) {
        // The row as typed, ready to be saved again.
        EXPECT_EQ(share()->text(), QString::fromUtf8(c.typedShare));
        EXPECT_EQ(field("COD_EMPL").asString(), QStringLiteral("1020304050"));
        EXPECT_EQ(field("ARB_CARE").asString().trimmed(), QStringLiteral("02"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WindowClose,
    ::testing::Values(
        CloseCase{"BrowsingClosesWithoutAQuestion", nullptr, nullptr, QMessageBox::NoButton, true,
                  db::DataSetState::Browse, 0, {}},
        CloseCase{"CancelarStaysWithTheRowAsTyped", nullptr, "60", QMessageBox::Cancel, false,
                  db::DataSetState::Insert, 0, {}},
        CloseCase{"DescartarDropsTheRow", nullptr, "60", QMessageBox::Discard, true, db::DataSetState::Browse, 0, {}},
        // The share the editor still holds goes into the row: the save is the navigator's.
        CloseCase{"GuardarStoresTheRowAsTyped", nullptr, "60", QMessageBox::Save, true, db::DataSetState::Browse, 1,
                  {kBelow100}},
        CloseCase{"ASaveTheRulesRefuseKeepsTheWindowAndTheRow", nullptr, "101", QMessageBox::Save, false,
                  db::DataSetState::Insert, 0, {kOver100}},
        CloseCase{"ASaveTheServerRefusesKeepsTheWindowAndTheRow", kInsertsRefused, "60", QMessageBox::Save, false,
                  db::DataSetState::Insert, 0, {kBelow100, kServerError}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Closing, TheQuestionNamesTheScreenAndOffersGuardarDescartarCancelar)
{
    open();
    typeNewRow(QStringLiteral("60"));
    dialogs->pushAnswer(QMessageBox::Cancel);
    window()->close();
    ASSERT_EQ(dialogs->boxes().size(), 1u);
    const ui::MessageBox &box = dialogs->boxes().front();
    EXPECT_EQ(box.kind, ui::BoxKind::Question);
    EXPECT_EQ(box.caption, QStringLiteral(u"GESTION ADMON. REC. HUMANOS - Nómina - Distribución Interfaz Contable Quelvo - Zemar"));
    EXPECT_EQ(box.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(box.defaultButton, QMessageBox::Save);
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::Save), QStringLiteral("Guardar"));
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::Discard), QStringLiteral("Descartar"));
    EXPECT_EQ(box.buttonTexts.value(QMessageBox::Cancel), QStringLiteral("Cancelar"));
}

TEST_F(Closing, AfterStayingTheRowIsSavedAsTyped)
{
    open();
    typeNewRow(QStringLiteral("60"));
    dialogs->pushAnswer(QMessageBox::Cancel);
    ASSERT_FALSE(window()->close());
    press(TQNavegador::nbPost);
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(field("DIS_PORC").asFloat(), 60.0);
    EXPECT_EQ(rowsAdded(), 1);
}

// An insert pressed and left untouched is no typed work: the window and the unload let it go
// without a question, as a move to another row does.
TEST_F(Closing, AnUntouchedNewRowGoesWithoutAQuestion)
{
    open();
    press(TQNavegador::nbInsert);
    ASSERT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_TRUE(window()->close());
    EXPECT_TRUE(dialogs->boxes().empty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);

    press(TQNavegador::nbInsert);
    unload();
    EXPECT_EQ(FrmNmDiZem, nullptr);
    EXPECT_TRUE(dialogs->boxes().empty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rowsAdded(), 0);
}

TEST_F(Closing, DiscardingAnEditPutsTheStoredValuesBack)
{
    open();
    const double stored = field("DIS_PORC").asFloat();
    const QString shown = share()->text();
    typeShare(QStringLiteral("7"));
    ASSERT_EQ(rows().state(), db::DataSetState::Edit);
    dialogs->pushAnswer(QMessageBox::Discard);
    EXPECT_TRUE(window()->close());
    EXPECT_EQ(field("DIS_PORC").asFloat(), stored);
    EXPECT_EQ(share()->text(), shown);
}

// ---- moving away: a query by example while a row is typed -----------------------------------

struct QueryCase {
    const char *name;
    const char *typedShare;
    qint64 stored;
    QStringList shown;
    db::DataSetState state;
    int rowsListed; // by the query; -1: it did not run
};

void PrintTo(const QueryCase &c, std::ostream *out) { *out << c.name; }

class QueryWhileTyping : public Closing, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryWhileTyping, SavesTheRowFirstOrRunsNoQuery)
{
    const QueryCase &c = GetParam();
    open();
    typeNewRow(QString::fromUtf8(c.typedShare));
    const QString command = rows().commandText();
    dialogs->pushModalHandler([](QDialog &entry) {
        dynamic_cast<QbeEntryDialog &>(entry).state(QStringLiteral("COD_EMPL"), controls::QbeOperator::Equal,
                                                    QStringLiteral("1020304050"));
        entry.accept();
    });
    form().DBQbe1->click();

    EXPECT_EQ(dialogs->texts(), c.shown);
    EXPECT_EQ(rowsAdded(), c.stored);
    EXPECT_EQ(rows().state(), c.state);
    if (c.rowsListed < 0) {
        EXPECT_EQ(rows().commandText(), command);
        EXPECT_EQ(share()->text(), QString::fromUtf8(c.typedShare));
    } else {
        EXPECT_EQ(rows().recordCount(), c.rowsListed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QueryWhileTyping,
    ::testing::Values(
        // The saved row is the one row of the employee the query asks for.
        QueryCase{"AValidRowIsSavedAndListed", "60", 1, {kBelow100}, db::DataSetState::Browse, 1},
        QueryCase{"ARefusedRowStaysAsTyped", "101", 0, {kOver100}, db::DataSetState::Insert, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the unload entry, which cannot stay ---------------------------------------------------

// Acts on the database at a box, as a server that comes back while the user reads.
class DialogsThatAct : public ui::RecordingDialogs {
public:
    std::function<void(const ui::MessageBox &)> afterBox;
    QMessageBox::StandardButton showBox(const ui::MessageBox &box) override
    {
        const QMessageBox::StandardButton answer = RecordingDialogs::showBox(box);
        if (afterBox)
            afterBox(box);
        return answer;
    }
};

struct UnloadCase {
    const char *name;
    const char *databaseChange;
    const char *typedShare;
    std::vector<QMessageBox::StandardButton> answers;
    bool serverComesBack; // the change is undone when the server's error is shown
    qint64 stored;
    QStringList shown;
};

void PrintTo(const UnloadCase &c, std::ostream *out) { *out << c.name; }

class UnloadWithARow : public Closing, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(UnloadWithARow, SavesOrDropsAsTheUserSays)
{
    const UnloadCase &c = GetParam();
    open();
    if (c.databaseChange)
        changeDatabase(c.databaseChange);
    typeNewRow(QString::fromUtf8(c.typedShare));

    auto recorder = std::make_unique<DialogsThatAct>();
    DialogsThatAct &boxes = *recorder;
    for (QMessageBox::StandardButton answer : c.answers)
        boxes.pushAnswer(answer);
    if (c.serverComesBack)
        boxes.afterBox = [this](const ui::MessageBox &box) {
            if (box.kind == ui::BoxKind::Error)
                changeDatabase("DROP TRIGGER TRG_SIN_ESPACIO");
        };
    std::unique_ptr<ui::DialogService> fixtures = ui::setDialogService(std::move(recorder));
    unload();
    const QStringList texts = boxes.texts();
    std::vector<QMessageBox::StandardButtons> offered;
    for (const ui::MessageBox &box : boxes.boxes())
        if (box.kind == ui::BoxKind::Question)
            offered.push_back(box.buttons);
    const int unanswered = boxes.pendingAnswers();
    ui::setDialogService(std::move(fixtures));

    EXPECT_EQ(FrmNmDiZem, nullptr);
    EXPECT_EQ(DtmNmDiZem, nullptr);
    EXPECT_EQ(rowsAdded(), c.stored);
    EXPECT_EQ(unanswered, 0);
    ASSERT_EQ(texts.size(), c.shown.size()) << texts.join(u'\n').toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i].contains(c.shown[i])) << texts[i].toStdString();
    for (QMessageBox::StandardButtons buttons : offered)
        EXPECT_EQ(buttons, QMessageBox::Save | QMessageBox::Discard) << "the unload cannot stay";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnloadWithARow,
    ::testing::Values(
        UnloadCase{"GuardarStoresTheRow", nullptr, "60", {QMessageBox::Save}, false, 1, {kQuestion, kBelow100}},
        UnloadCase{"DescartarDropsIt", nullptr, "60", {QMessageBox::Discard}, false, 0, {kQuestion}},
        UnloadCase{"ARefusedSaveIsAskedAgain", nullptr, "101", {QMessageBox::Save, QMessageBox::Discard}, false, 0,
                   {kQuestion, kOver100, kQuestion}},
        UnloadCase{"AfterAServerErrorASecondSaveStores", kInsertsRefused, "60", {QMessageBox::Save, QMessageBox::Save},
                   true, 1, {kQuestion, kBelow100, kServerError, kQuestion, kBelow100}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
