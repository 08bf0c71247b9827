// The screen's export and import in its "Archivo" menu: the file asked for, the progress bar,
// the dry run's answer read before anything is stored, and the rows shown once stored.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace screentest;

namespace {

// Runs the screen's export and import commands on company 5 and checks what the user sees and what
// is stored. Each test queues the answers first, in the order the dialogs open, because trigger()
// goes through the whole command before it returns. The results are then read from the recorded
// titles, texts and progress, from the files in the test's folder, from the database and from the
// screen's dataset. Most imports share one small file, whose two shares fit or overflow depending
// on whether they replace the stored rows or are added to them.
class ExchangeCommands : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A load of 0 is a failed start-up; a fatal failure in SetUp keeps the test body from
        // running without a screen.
        ASSERT_NE(load(QStringLiteral("NOMINA"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
        // The tests count texts and titles by position, so whatever the start-up recorded must go
        // first.
        dialogs->clear();
    }

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The file dialog's answer: this file, under this filter (none: the dialog's first).
    void chooseFile(const QString &target, const QString &filter = {})
    {
        // Target and filter are captured by value because the handler runs after this method has
        // returned.
        dialogs->pushModalHandler([target, filter](QDialog &d) {
            // The cast is unchecked: the next modal dialog to open must be the file dialog, so the
            // order of the queued handlers matters.
            auto &chooser = static_cast<QFileDialog &>(d);
            // Without this option, accepting a name that already exists in a save dialog would
            // raise a further question that no handler answers.
            chooser.setOption(QFileDialog::DontConfirmOverwrite);
            if (!filter.isEmpty())
                chooser.selectNameFilter(filter);
            chooser.selectFile(target);
            d.accept();
        });
    }

    // The answer window: its text kept, and the button of that text pressed (none: closed).
    void answerWith(const char *button, QString *text)
    {
        // The text pointer is kept until the window opens, so the caller's string must outlive the
        // trigger.
        dialogs->pushModalHandler([button, text](QDialog &d) {
            *text = d.findChild<QPlainTextEdit *>(QStringLiteral("TxtRespuesta"))->toPlainText();
            // The button texts are appended as a last line, such as "[Importar,Cancelar]", so one
            // string shows both the answer and the choices offered. The loop goes on after the
            // press, so the list is complete whichever button was pressed.
            QStringList buttons;
            for (QPushButton *b : d.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>()) {
                buttons << b->text();
                if (button && b->text() == QLatin1String(button))
                    b->click();
            }
            *text += QStringLiteral("\n[") + buttons.join(u',') + u']';
        });
    }

    void writeFile(const char *name, const QByteArray &text) const
    {
        // The file is closed and flushed when this object goes out of scope, so the import finds
        // the full text.
        QFile out(file(name));
        // A fatal assertion in a helper leaves only the helper; the test itself goes on and fails
        // later on the absent file.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
};

const QByteArray kHalves = "TIP_TERC;COD_EMPL;NRO_CONT;ARB_SUCU;ARB_CSUC;ARB_PROY;ARB_CPRO;ARB_AREA;ARB_CARE;DIS_PORC\r\n"
                           "E;79456123;5-0001;3;02;12;P003;21;02;50\r\n"
                           "E;79456123;5-0001;3;02;12;P003;21;02;50\r\n";

TEST_F(ExchangeCommands, TheMenuOffersTheExportAndTheImport)
{
    QStringList items;
    for (QAction *action : form().Archivo1->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Vista Preliminar"), QStringLiteral(u"P&reparar Página..."),
                                  QStringLiteral("&Imprimir"), QStringLiteral(u"Re&visar Distribución"),
                                  QStringLiteral("&Exportar..."),
                                  QStringLiteral("I&mportar...")}));
    EXPECT_EQ(form().Exportar1->objectName(), QStringLiteral("Exportar1"));
    EXPECT_EQ(form().Importar1->objectName(), QStringLiteral("Importar1"));
}

TEST_F(ExchangeCommands, TheExportWritesTheFileOfTheFormatChosen)
{
    chooseFile(file("filas.csv"), QStringLiteral("CSV separado por comas (*.csv)"));
    form().Exportar1->trigger();
    QFile csv(file("filas.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << dialogs->texts().join(u'\n').toStdString();
    // The export starts with the UTF-8 byte order mark. The literal is split after it because the
    // A of ACT_USUA is a hexadecimal digit and would be read as part of the escape.
    EXPECT_TRUE(csv.readLine().startsWith("\xEF\xBB\xBF" "ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,COD_EMPL"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Se exportaron 7 distribuciones a \"%1\".").arg(file("filas.csv"))});
    EXPECT_EQ(dialogs->progress().front(), QStringLiteral("Exportando las distribuciones..."));
    EXPECT_EQ(dialogs->progress().back(), QStringLiteral("7/7"));

    // The workbook's filter gives the name its extension.
    dialogs->clear();
    chooseFile(file("libro"), QStringLiteral("Libro de Excel (*.xlsx)"));
    form().Exportar1->trigger();
    QFile workbook(file("libro.xlsx"));
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly)) << dialogs->texts().join(u'\n').toStdString();
    // An .xlsx workbook is a ZIP package, and these four bytes open a ZIP file's first entry.
    EXPECT_TRUE(workbook.read(4) == "PK\x03\x04");
}

TEST_F(ExchangeCommands, TheImportShowsTheDryRunThenStoresWhenTheUserAccepts)
{
    writeFile("mitades.csv", kHalves);
    chooseFile(file("mitades.csv"));
    dialogs->pushAnswer(QMessageBox::Yes); // replace
    QString revision;
    // Queued after the file dialog's handler, since the answer window is the second modal dialog
    // of an import.
    answerWith("Importar", &revision);
    form().Importar1->trigger();

    EXPECT_TRUE(revision.startsWith(QStringLiteral(u"Revisión de \"mitades.csv\" (no se guardó nada): el archivo se "
                                                   u"puede importar.")))
        << revision.toStdString();
    EXPECT_TRUE(revision.endsWith(QStringLiteral("[Importar,Cancelar]"))) << revision.toStdString();
    // Two messages only: the question about replacing and the final result. The dry run's answer
    // has its own window and is not among them.
    ASSERT_EQ(dialogs->texts().size(), 2) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral(u"¿Reemplazar las distribuciones guardadas")));
    EXPECT_TRUE(dialogs->texts()[1].startsWith(QStringLiteral(u"Importación de \"mitades.csv\": se guardó el archivo.")));
    // Two rows leave and two enter, so the total stays at 7 and proves nothing was added; the
    // count of 50s below shows that the shares changed.
    EXPECT_EQ(rowsInDatabase(5), 7);
    // The screen shows the rows as stored.
    EXPECT_EQ(rows().recordCount(), 7);
    int halves = 0;
    for (int row = 0; row < rows().recordCount(); ++row)
        halves += rows().valueAt(row, rows().fieldByName(QStringLiteral("DIS_PORC"))).toDouble() == 50.0;
    EXPECT_EQ(halves, 3); // the two new ones, and 900555111's
    EXPECT_TRUE(dialogs->progress().contains(QStringLiteral("Probando el guardado...")));
    EXPECT_TRUE(dialogs->progress().contains(QStringLiteral("Guardando las distribuciones...")));
}

TEST_F(ExchangeCommands, AFileWithRefusedLinesCanOnlyBeClosed)
{
    writeFile("mitades.csv", kHalves);
    chooseFile(file("mitades.csv"));
    dialogs->pushAnswer(QMessageBox::No); // add: 60 + 40 + 50 + 50
    QString revision;
    answerWith(nullptr, &revision);
    form().Importar1->trigger();

    // 60 + 40 + 50 = 150, so the first data line is already over 100.
    EXPECT_TRUE(revision.contains(QStringLiteral(u"Línea 2: rechazada: El Porcentaje de Proporción Sobrepasa el 100%")))
        << revision.toStdString();
    // With a refused line there is no "Importar" button to press, only the one that closes.
    EXPECT_TRUE(revision.endsWith(QStringLiteral("[Cerrar]"))) << revision.toStdString();
    EXPECT_EQ(dialogs->modalTitles(), (QStringList{QStringLiteral("Importar Distribuciones"),
                                                   QStringLiteral(u"Revisión de la Importación")}));
    EXPECT_EQ(rowsInDatabase(5), 7);
}

TEST_F(ExchangeCommands, ACancelledBarStoresNothingAndSaysNothing)
{
    writeFile("mitades.csv", kHalves);
    chooseFile(file("mitades.csv"));
    dialogs->pushAnswer(QMessageBox::Yes);
    // The bar is cancelled at the first report that carries this label, while the lines are still
    // being checked.
    dialogs->setProgressCancel([](const QString &label, int, int) { return label == QStringLiteral(u"Revisando las líneas..."); });
    form().Importar1->trigger();

    // Only the file dialog was opened: after the cancel the answer window never appears.
    EXPECT_EQ(dialogs->modalTitles(), QStringList{QStringLiteral("Importar Distribuciones")});
    EXPECT_EQ(dialogs->texts().size(), 1) << "the question only: " << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rowsInDatabase(5), 7);
}

TEST_F(ExchangeCommands, ABadFileIsShownWithItsLineAndColumn)
{
    // Both data lines are changed, as replace() works on every match; the header ends in DIS_PORC
    // and is left alone.
    writeFile("malo.csv", QByteArray(kHalves).replace(";50\r\n", ";cincuenta\r\n"));
    chooseFile(file("malo.csv"));
    dialogs->pushAnswer(QMessageBox::Yes);
    form().Importar1->trigger();

    // DIS_PORC is the tenth name of the header, hence column 10. Both bad lines are reported
    // together, not just the first.
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral(u"Línea 2, columna 10: «cincuenta» no es un número (DIS_PORC)\n"
                                                      u"Línea 3, columna 10: «cincuenta» no es un número (DIS_PORC)"));
    EXPECT_EQ(dialogs->boxes().back().kind, ui::BoxKind::Error);
}

TEST_F(ExchangeCommands, NeitherRunsWhileARowIsBeingEdited)
{
    rows().edit();
    rows().fieldByName(QStringLiteral("NRO_PRES")).setAsString(QStringLiteral("X"));
    form().Exportar1->trigger();
    form().Importar1->trigger();
    EXPECT_EQ(dialogs->texts(),
              (QStringList{QStringLiteral(u"Guarde o cancele el registro que está editando antes de exportar."),
                           QStringLiteral(u"Guarde o cancele el registro que está editando antes de importar.")}));
    // The refusal comes before the file dialog, so no title is recorded.
    EXPECT_TRUE(dialogs->modalTitles().isEmpty());
    // The pending edit is neither posted nor cancelled by the refused commands.
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
}

TEST_F(ExchangeCommands, ClosingTheFileDialogDoesNothing)
{
    form().Exportar1->trigger();
    form().Importar1->trigger();
    // Both dialogs did open; the empty texts below show that leaving them without a file is not
    // reported as an error.
    EXPECT_EQ(dialogs->modalTitles(), (QStringList{QStringLiteral("Exportar Distribuciones"),
                                                   QStringLiteral("Importar Distribuciones")}));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

} // namespace
