// The notes button over the real server: a note is kept per company, form and key value, read
// back into the dialog, replaced, and stamped with the user and the moment.
#include "tests/controls/DemoServer.h"
#include "suite/controls/TQNotas.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingDialogs.h"

namespace {

// Runs the notes button against the application server over a fresh demo database. The fixture
// opens the rows of company 5 in a client dataset and points the button at them with a form, a key
// field and a user. Clicks are answered by dialog handlers queued beforehand. Results are read
// through leerNota or straight from GN_NOTAS on a separate connection, which sees only what
// reached the database.
class NotesOverServer : public controlstest::DemoServerTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the database and the server that setRemoteServer takes
        // below.
        DemoServerTest::SetUp();
        // The tag serves as the company number a note is kept under, here the same company the
        // query selects.
        ui::application().setTag(5);
        rows.setName(QStringLiteral("QryNmDiZem"));
        rows.setProviderName(QStringLiteral("DtsPNmDiZem"));
        // The base class keeps ownership. Members of this class are destroyed before those of the
        // base, so rows goes before the server it points to.
        rows.setRemoteServer(server.get());
        rows.setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 AND TIP_TERC = 'E' ORDER BY RMT_DISE")});
        rows.open();
        notes.setObjectName(QStringLiteral("QNotas1"));
        notes.setDataSet(&rows);
        notes.TituloForma = QStringLiteral("Distribución Interfaz Contable Quelvo - Zemar");
        notes.Forma = QStringLiteral("FrmNmDiZem");
        // The current row's value in this field becomes the note's key, stored in LLA_NOTA.
        notes.Campo = QStringLiteral("COD_EMPL");
        notes.Usuario = QStringLiteral("DEMO");
    }

    // A click with the user reading the note shown and typing a new one.
    QString clickAndType(const QString &typed)
    {
        QString shown;
        // Queued before the click that opens the dialog. It reads the text before overwriting it,
        // so the caller gets the note as it stood before this click.
        dialogs->pushModalHandler([&](QDialog &dialog) {
            auto &d = dynamic_cast<QNotasDialogo &>(dialog);
            shown = d.texto();
            d.setTexto(typed);
            d.accept();
        });
        notes.click();
        return shown;
    }

    db::RowSet storedNotes()
    {
        return query(QStringLiteral("SELECT FOR_NOTA, LLA_NOTA, TEX_NOTA, ACT_USUA, ACT_HORA FROM GN_NOTAS"));
    }

    ui::RecordingDialogs::Scope dialogs;
    db::ClientDataSet rows;
    TQNotas notes;
};

TEST_F(NotesOverServer, ANoteIsSavedStampedAndReadBack)
{
    // The second taken off lets a stamp cut to whole seconds pass: 10:00:05 stored for
    // 10:00:05.900 is still not earlier than 10:00:04.900.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_EQ(clickAndType(QStringLiteral("Revisar la proporción")), QString());
    EXPECT_EQ(dialogs->modalTitles(), QStringList{notes.TituloForma});
    db::RowSet stored = storedNotes();
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0], QVariant(QStringLiteral("FrmNmDiZem")));
    EXPECT_EQ(stored.rows[0][1], QVariant(QStringLiteral("79456123"))); // the identification as shown
    EXPECT_EQ(stored.rows[0][2], QVariant(QStringLiteral("Revisar la proporción")));
    EXPECT_EQ(stored.rows[0][3], QVariant(QStringLiteral("DEMO")));
    EXPECT_GE(stored.rows[0][4].toDateTime(), before);

    // The next click shows it; a new text replaces it in the same row.
    EXPECT_EQ(clickAndType(QStringLiteral("Ya revisada")), QStringLiteral("Revisar la proporción"));
    stored = storedNotes();
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][2], QVariant(QStringLiteral("Ya revisada")));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(NotesOverServer, EachKeyValueHasItsOwnNoteAndCancelSavesNothing)
{
    clickAndType(QStringLiteral("de 79456123"));
    rows.last(); // contracts of 100234567890
    // The empty text shows that the first row's note is not offered under another key.
    EXPECT_EQ(clickAndType(QStringLiteral("de 100234567890")), QString());
    EXPECT_EQ(storedNotes().rows.size(), 2u);
    EXPECT_EQ(notes.leerNota(), QStringLiteral("de 100234567890"));
    rows.first();
    EXPECT_EQ(notes.leerNota(), QStringLiteral("de 79456123"));

    dialogs->pushModalHandler([](QDialog &dialog) {
        dynamic_cast<QNotasDialogo &>(dialog).setTexto(QStringLiteral("descartada"));
        dialog.reject();
    });
    notes.click();
    EXPECT_EQ(notes.leerNota(), QStringLiteral("de 79456123"));
}

// The same identification in another company is another person: its note is that company's.
TEST_F(NotesOverServer, EachCompanyKeepsItsOwnNote)
{
    clickAndType(QStringLiteral("de la empresa 5"));
    // Only the tag changes; the dataset stays on the same row, so key 79456123 is looked up under
    // company 20 and finds no note yet.
    ui::application().setTag(20);
    EXPECT_EQ(clickAndType(QStringLiteral("de la empresa 20")), QString());
    ui::application().setTag(5);
    EXPECT_EQ(notes.leerNota(), QStringLiteral("de la empresa 5"));

    const db::RowSet stored =
        query(QStringLiteral("SELECT COD_EMPR, LLA_NOTA, TEX_NOTA FROM GN_NOTAS ORDER BY COD_EMPR"));
    ASSERT_EQ(stored.rows.size(), 2u);
    EXPECT_EQ(stored.rows[0], (db::Row{5, QStringLiteral("79456123"), QStringLiteral("de la empresa 5")}));
    EXPECT_EQ(stored.rows[1], (db::Row{20, QStringLiteral("79456123"), QStringLiteral("de la empresa 20")}));
}

TEST_F(NotesOverServer, AQuoteInTheTextIsStoredAsTyped)
{
    clickAndType(QStringLiteral("O'Brien dijo: '; DROP TABLE GN_NOTAS; --"));
    EXPECT_EQ(notes.leerNota(), QStringLiteral("O'Brien dijo: '; DROP TABLE GN_NOTAS; --"));
}

TEST_F(NotesOverServer, NoRowNoNote)
{
    // A closed dataset has no current row. The click must stop at the message, so no dialog
    // handler is queued.
    rows.close();
    notes.click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(u"No hay ningún registro al que tomarle notas!!!")});
    EXPECT_TRUE(dialogs->modalTitles().isEmpty());
}

} // namespace
