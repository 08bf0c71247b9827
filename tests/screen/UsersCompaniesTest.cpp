// The screen of a user whose PostgreSQL role sees only the rows of its user's companies (row
// security): NOMINA, who may use companies 5 and 20, works on the demo database as before. The
// selector lists its companies, each company's rows are all there, and a share and a note save
// (the note in the company it was written in, beside one of 669 on the same person).
#include "tests/screen/ScreenFixture.h"
#include "tests/postgres/PostgresDatabase.h"

#include "store/DNmDiZem.h"
#include "suite/controls/TQNotas.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"

#include <QApplication>
#include <QTest>
#include <algorithm>

using namespace screentest;

namespace {

const QString kWarning = QStringLiteral(u"Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero");

class NominaOnPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(enginetest::Engine::PostgreSQL);
        database = std::make_unique<enginetest::PostgresDatabase>(enginetest::PostgresDatabase::Contents::DemoData,
                                                                  enginetest::testRolePassword());
        ASSERT_NE(loadScreenOnPostgres(database->connectionParams(QStringLiteral("NOMINA")), QStringLiteral("5")), 0u)
            << dialogs->texts().join(u'\n').toStdString();
        loaded = true;
        form().show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        if (loaded)
            unloadScreen();
        database.reset();
        qunsetenv("PGPORT");
    }

    TFrmNmDiZem &form() const { return *FrmNmDiZem; }
    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }

    void chooseCompany(int code) const
    {
        TQsCmbCodigo &selector = *form().cmbEmpresa;
        selector.setItemIndex(selector.codigos().indexOf(QString::number(code)));
    }

    // The running numbers of the rows the screen holds, and those of the company in the database.
    std::vector<int> shownRows() const
    {
        std::vector<int> numbers;
        for (rows().first(); !rows().eof(); rows().next()) {
            EXPECT_EQ(rows().fieldByName(QStringLiteral("COD_EMPR")).asInteger(), ui::application().tag());
            numbers.push_back(rows().fieldByName(QStringLiteral("RMT_DISE")).asInteger());
        }
        rows().first();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    std::vector<int> storedRows(int company)
    {
        std::vector<int> numbers;
        for (const db::Row &row : database->owner()
                                      .query(QStringLiteral("SELECT RMT_DISE FROM NM_DIZEM WHERE COD_EMPR = $1 "
                                                            "ORDER BY RMT_DISE"),
                                             {company})
                                      .rows)
            numbers.push_back(static_cast<int>(db::valueToInteger(row.at(0))));
        return numbers;
    }

    ui::RecordingDialogs::Scope dialogs;
    std::unique_ptr<enginetest::PostgresDatabase> database;
    bool loaded = false;
};

TEST_F(NominaOnPostgres, WorksOnTheUsersCompaniesAsBefore)
{
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(form().cmbEmpresa->codigos(), (QStringList{QStringLiteral("5"), QStringLiteral("20")}));
    ASSERT_FALSE(storedRows(5).empty());
    EXPECT_EQ(shownRows(), storedRows(5));

    // A share saved, with the share rule's own warning.
    const int runningNumber = rows().fieldByName(QStringLiteral("RMT_DISE")).asInteger();
    const double share = rows().fieldByName(QStringLiteral("DIS_PORC")).asFloat();
    auto *editor = form().findChild<ui::DBEdit *>(QStringLiteral("DBEdtDIS_PORC"));
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::number(share / 2));
    form().QNvgdrFrm->button(TQNavegador::nbPost)->click();
    EXPECT_EQ(dialogs->texts(), QStringList{kWarning});
    EXPECT_EQ(db::valueToFloat(database->owner()
                                   .query(QStringLiteral("SELECT DIS_PORC FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = $1"),
                                          {runningNumber})
                                   .rows.at(0)
                                   .at(0)),
              share / 2);

    // Company 20: its rows, and a note of its own; 669's note of the same person is another.
    dialogs->clear();
    chooseCompany(20);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(shownRows(), storedRows(20));
    const QString person = rows().fieldByName(QStringLiteral("COD_EMPL")).displayText();
    database->owner().execute(QStringLiteral("INSERT INTO GN_NOTAS (COD_EMPR, FOR_NOTA, LLA_NOTA, TEX_NOTA) "
                                             "VALUES (669, 'FrmNmDiZem', $1, 'de 669')"),
                              {person}, {});
    QString shown;
    dialogs->pushModalHandler([&](QDialog &dialog) {
        auto &notes = dynamic_cast<QNotasDialogo &>(dialog);
        shown = notes.texto();
        notes.setTexto(QStringLiteral("de 20"));
        notes.accept();
    });
    form().QNotas1->click();
    EXPECT_EQ(shown, QString());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    const db::RowSet notes =
        database->owner().query(QStringLiteral("SELECT COD_EMPR, TEX_NOTA FROM GN_NOTAS ORDER BY COD_EMPR"), {});
    ASSERT_EQ(notes.rows.size(), 2u);
    EXPECT_EQ(notes.rows[0], (db::Row{20, QStringLiteral("de 20")}));
    EXPECT_EQ(notes.rows[1], (db::Row{669, QStringLiteral("de 669")}));
}

} // namespace
