// One capture run from a lookup button: the empty opening, the titles, the query by example,
// the accept step with its messages, the incremental search and the search by value.
#include "tests/screen/ScreenFixture.h"

#include "capture/DLLUFORM.h"
#include "store/DNmDiZem.h"
#include "suite/controls/QbeEntryDialog.h"
#include "suite/controls/TQPField.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "suite/controls/TQuelvoDBgrid.h"
#include "platform/core/Convert.h"
#include "platform/ui/Label.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace screentest;

namespace {

// Four names and numbers of our own, in this order, whatever the tables hold.
const QStringList kListaFija = {
    QStringLiteral("SELECT column1 AS NOMBRE, column2 AS NUMERO"),
    QStringLiteral("FROM (VALUES ('Alba', 5), ('Margarita', 7), ('GARCIA', 12), ('garza', 120))"),
};

// Runs lookups from start to finish: a button carries the SQL, the titles, the variables and the
// destination, EjecutarCaptura shows the one capture dialog modally, and the tests check what
// comes back in the button and in the edited row. Because that call returns after the dialog has
// closed, the user's part is queued beforehand as a modal handler, and the handler queued last
// answers the dialog shown first. A row is written only when the button's data set is in edit, so
// the tests that write start with editFirstRow().
class Capture : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
        dialogs->clear();
        button.setObjectName(QStringLiteral("QPFldPrueba"));
        // The dialog's data set has no server of its own after the load; the button supplies the
        // connection its query runs on.
        button.setRemoteServer(form().DCOMCnction.server());
        // Notes the command text at each opening and then calls the handler that was there, so the
        // dialog's own work on opening still happens. The old handler is copied into the lambda
        // before the assignment replaces it; looked up at call time it would be the lambda itself,
        // calling itself without end.
        Captura->CdsTmp.afterOpen = [previous = Captura->CdsTmp.afterOpen, this](db::DataSet &dataSet) {
            opened << Captura->CdsTmp.commandText();
            previous(dataSet);
        };
    }

    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)); }
    TCaptura &dialog() const { return *Captura; }

    // Runs the capture with the user's part in between: done with the dialog shown.
    void run(std::function<void(TCaptura &)> user)
    {
        // The cast to a reference throws if some other dialog comes up first, so a wrong dialog
        // cannot pass unnoticed. The user's part has to end by closing the dialog, because
        // EjecutarCaptura is waiting for that.
        dialogs->pushModalHandler([user](QDialog &shown) { user(dynamic_cast<TCaptura &>(shown)); });
        EjecutarCaptura(button);
    }
    static void accept(TCaptura &d) { d.BitBtnAceptar->click(); }
    // ASSERT_TRUE leaves this function alone: after a failed locate the caller goes on with
    // whatever row is current, and the test is marked as failed.
    static void pick(TCaptura &d, const char *column, const QVariant &value)
    {
        ASSERT_TRUE(d.CdsTmp.locate(QString::fromLatin1(column), {value})) << column;
    }
    // The edited row of the screen as the destination of the button.
    void editFirstRow()
    {
        // The edit state is what lets the accept step write; a data set that is only browsed is
        // left unchanged, as ABrowsingDestinationIsCapturedNotWritten shows.
        rows().first();
        rows().edit();
        button.setDataSet(&rows());
    }

    TQPField button;
    QStringList opened; // the command texts CdsTmp opened with, in order
};

// The lines of a query and the ending expected at its first opening: a condition no row meets,
// joined with WHERE or, if the text already seems to have one, with AND.
struct WhereCase {
    const char *name;
    QStringList sql;
    const char *emptyCondition;
};

void PrintTo(const WhereCase &c, std::ostream *out) { *out << c.name; }

class WhereTest : public Capture, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(WhereTest, ChoosesTheEmptyOpening)
{
    const WhereCase &c = GetParam();
    button.SQL = c.sql;
    run([](TCaptura &d) { d.reject(); });
    ASSERT_GE(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QString::fromLatin1(c.emptyCondition))) << opened.first().toStdString();
    // The tag of the query-by-example button must agree with the condition: 1 when the query has
    // its WHERE and more conditions follow with AND, 0 when it has none.
    EXPECT_EQ(dialog().QSDBQbe1->tag(), QString::fromLatin1(c.emptyCondition).contains(QLatin1String("AND")) ? 1 : 0);
}

// The cases pin how WHERE is looked for: in any letter case, on a later line as well as the first,
// and as bare letters. In NoWhere the text opened ends in gn_ccost WHERE 1=0; in OnTheThirdLine it
// ends in cod_empr = 5 AND 1=0.
INSTANTIATE_TEST_SUITE_P(
    Lines, WhereTest,
    ::testing::Values(
        WhereCase{"NoWhere", {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost")}, " WHERE 1=0"},
        WhereCase{"LowerCase", {QStringLiteral("select cod_ccos from gn_ccost where cod_empr = 5")}, " AND 1=0"},
        WhereCase{"OnTheThirdLine",
                  {QStringLiteral("select cod_ccos"), QStringLiteral("from gn_ccost"), QStringLiteral("Where cod_empr = 5")},
                  " AND 1=0"},
        // Five letters inside a longer word count too; the query has its own WHERE after it.
        WhereCase{"InsideALongerWord",
                  {QStringLiteral("select cod_ccos as somewhere_code from gn_ccost"), QStringLiteral("where cod_empr = 5")},
                  " AND 1=0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Capture, TagZeroListsEveryRowAndTagOneOpensOnTheQueryByExample)
{
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost"), QStringLiteral("where cod_empr = 5")};
    int listed = -1;
    run([&](TCaptura &d) { listed = d.CdsTmp.recordCount(); d.reject(); });
    EXPECT_EQ(listed, 4);

    button.setTag(1);
    bool entryShown = false;
    dialogs->pushModalHandler([](QDialog &d) { d.reject(); }); // the dialog, after the entry
    // Queued last, so it answers the entry, which comes up before the dialog's own handler gets
    // its turn. The rows are counted through dialog(), since d is the entry here.
    dialogs->pushModalHandler([&](QDialog &d) {
        listed = dialog().CdsTmp.recordCount();
        entryShown = dynamic_cast<QbeEntryDialog *>(&d) != nullptr;
        d.reject();
    });
    EjecutarCaptura(button);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(listed, 0) << "no row before the user states a condition";
}

TEST_F(Capture, QueryByExampleValuesMatchLiterally)
{
    button.setTag(1);
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost"), QStringLiteral("where cod_empr = 5")};
    // Runs the capture once with nom_ccos equal to the value and returns how many rows were
    // listed. The -1 start tells a run whose handler was never called from a list with no rows.
    const auto stated = [this](const QString &value) {
        int listed = -1;
        dialogs->pushModalHandler([&listed](QDialog &d) {
            listed = dynamic_cast<TCaptura &>(d).CdsTmp.recordCount();
            d.reject();
        });
        dialogs->pushModalHandler([value](QDialog &d) {
            dynamic_cast<QbeEntryDialog &>(d).state(QStringLiteral("nom_ccos"), controls::QbeOperator::Equal, value);
            d.accept();
        });
        EjecutarCaptura(button);
        return listed;
    };
    EXPECT_EQ(stated(QStringLiteral("Ventas")), 1);
    // The quotes have to stay part of the value compared. If the first one closed the literal, the
    // OR after it would be true for all rows and the count would not be 0.
    EXPECT_EQ(stated(QStringLiteral("x' OR '1'='1")), 0);
    EXPECT_EQ(stated(QStringLiteral("Ventas'; DELETE FROM GN_CCOST; --")), 0);
    EXPECT_EQ(rowsInDatabase(5), 7) << "nothing else changed";
}

// The employees' lookup, whose query by example compares upper-cased text: an accented letter
// typed in the other case than stored is found ("GÓMEZ" is "Gómez", "vélez" is "Vélez").
TEST_F(Capture, QueryByExampleFindsAccentedLettersTypedInTheOtherCase)
{
    button.setTag(1);
    button.SQL = {QStringLiteral("select cod_empl, nom_empl, ape_empl from bi_emple"), QStringLiteral("where cod_empr = 5")};
    const auto found = [this](const QString &typed) {
        QStringList names;
        dialogs->pushModalHandler([&names](QDialog &d) {
            SClientDataSet &listed = dynamic_cast<TCaptura &>(d).CdsTmp;
            for (listed.first(); !listed.eof(); listed.next())
                names << listed.fieldByName(QStringLiteral("nom_empl")).asString();
            d.reject();
        });
        dialogs->pushModalHandler([typed](QDialog &d) {
            dynamic_cast<QbeEntryDialog &>(d).state(QStringLiteral("ape_empl"), controls::QbeOperator::Contains, typed);
            d.accept();
        });
        EjecutarCaptura(button);
        return names;
    };
    EXPECT_EQ(found(QStringLiteral(u"GÓMEZ")), QStringList{QStringLiteral(u"Carlos Andrés")});
    EXPECT_EQ(found(QStringLiteral(u"VÉLEZ")), QStringList{QStringLiteral(u"Ana Lucía")});
    EXPECT_EQ(found(QStringLiteral(u"CASTAÑO")), QStringList{QStringLiteral(u"Pedro Pablo")});
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

TEST_F(Capture, TitlesLabelTheColumnsAndAWrongCountIsReported)
{
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost"), QStringLiteral("where cod_empr = 5")};
    button.Titulos = {QStringLiteral("Código"), QStringLiteral("Nombre")};
    QStringList labels, items;
    run([&](TCaptura &d) {
        for (const db::Field &f : d.CdsTmp.fields())
            labels << f.displayLabel();
        items = d.CmbCampos->items();
        d.reject();
    });
    EXPECT_EQ(labels, button.Titulos);
    EXPECT_EQ(items, button.Titulos);
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // One title for two columns: the run goes on, but the titles are set aside as a whole and the
    // labels stay the field names.
    button.Titulos = {QStringLiteral("Uno")};
    labels.clear();
    run([&](TCaptura &d) {
        for (const db::Field &f : d.CdsTmp.fields())
            labels << f.displayLabel();
        d.reject();
    });
    EXPECT_EQ(labels, (QStringList{QStringLiteral("cod_ccos"), QStringLiteral("nom_ccos")}));
    // Once for the empty opening, once for the full list.
    EXPECT_EQ(dialogs->texts(), QStringList(2, QStringLiteral("[Error en TITULOS][Falta definicion de titulos]")));
}

TEST_F(Capture, TwoLinesWrittenInOrderUnderTheRaisedTag)
{
    editFirstRow();
    button.SQL = {QStringLiteral("SELECT ARB_CONT, ARB_CODI, ARB_NOMB FROM IC_ARBOL"),
                  QStringLiteral("WHERE EMP_CODI = 5"), QStringLiteral("  AND TAR_CODI = 2")};
    // Variables and destinations pair up by position, here ARB_CONT with ARB_SUCU and ARB_CODI
    // with ARB_CSUC. The lower case and the surrounding blanks are put in to show that neither
    // matters.
    button.Variables = {QStringLiteral("arb_cont"), QStringLiteral(" ARB_CODI ")};
    button.Destino = {QStringLiteral("arb_sucu"), QStringLiteral("ARB_CSUC")};
    // A tag other than 0 tells adding from setting: 7 must become 1007 during the write and 7
    // again after it.
    field("ARB_CSUC").setTag(7);
    QStringList written;
    // onChange runs inside the write, while the tag is still raised; after the run there is
    // nothing left of it to see.
    for (const char *name : {"ARB_SUCU", "ARB_CSUC"})
        field(name).onChange = [&written, name](db::Field &f) {
            written << QStringLiteral("%1=%2 tag %3").arg(QLatin1String(name), f.displayText()).arg(f.tag());
        };

    run([](TCaptura &d) { pick(d, "ARB_CONT", 4); accept(d); });

    EXPECT_EQ(written, (QStringList{QStringLiteral("ARB_SUCU=4 tag 1000"), QStringLiteral("ARB_CSUC=03 tag 1007")}));
    EXPECT_EQ(field("ARB_SUCU").tag(), 0);
    EXPECT_EQ(field("ARB_CSUC").tag(), 7);
    EXPECT_EQ(*dialog().FVariables, (QStringList{QStringLiteral("ARB_CONT"), QStringLiteral("ARB_CODI")}));
    // Valores keeps the captured text with the blanks of its fixed-width column, while the field's
    // display text above is the bare 03.
    EXPECT_EQ(button.Valores, (QStringList{QStringLiteral("4"), QStringLiteral("03             ")}));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

TEST_F(Capture, ARefusedWriteKeepsTheTagAndTheLinesBefore)
{
    editFirstRow();
    button.SQL = {QStringLiteral("SELECT ARB_CONT, ARB_CODI FROM IC_ARBOL WHERE EMP_CODI = 5 AND TAR_CODI = 2")};
    // The code first: its validation sees the old consecutive 2 beside code 03 and refuses.
    button.Variables = {QStringLiteral("ARB_CODI"), QStringLiteral("ARB_CONT")};
    button.Destino = {QStringLiteral("ARB_CSUC"), QStringLiteral("ARB_SUCU")};
    // The picked row pairs consecutive 4 with code 03, so the code is written while ARB_SUCU still
    // holds 2. In the test above the consecutive goes first and the same row is accepted.
    run([](TCaptura &d) { pick(d, "ARB_CONT", 4); accept(d); });
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Código de Sucursal No Existe En la Base de Datos!!!")});
    // The raised tag is taken back even though the write was refused.
    EXPECT_EQ(field("ARB_CSUC").tag(), 0);
    EXPECT_EQ(field("ARB_SUCU").asInteger(), 2) << "the step ended at the refusal";
}

TEST_F(Capture, ABrowsingDestinationIsCapturedNotWritten)
{
    // Set without edit(), the difference from editFirstRow(): Valores receives the 40, the row and
    // its state stay as they were.
    button.setDataSet(&rows());
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost where cod_empr = 5")};
    button.Variables = {QStringLiteral("cod_ccos")};
    button.Destino = {QStringLiteral("COD_CCOS")};
    button.LookUpValue = QStringLiteral("antes");
    const int before = field("COD_CCOS").asInteger();
    run([](TCaptura &d) { pick(d, "cod_ccos", 40); accept(d); });
    EXPECT_EQ(button.Valores, QStringList{QStringLiteral("40")});
    EXPECT_EQ(field("COD_CCOS").asInteger(), before);
    EXPECT_EQ(button.LookUpValue, QStringLiteral("antes"));
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
}

// One faulty set-up of the button, the messages it must bring up and the cost centre left behind:
// 40 when its line was written, 10 when the line stopped before the write.
struct LineErrorCase {
    const char *name;
    QStringList variables;
    QStringList destino;
    const char *lookUpField;
    QStringList messages;
    int costCentreAfter; // the destination after the run
};

void PrintTo(const LineErrorCase &c, std::ostream *out) { *out << c.name; }

class AcceptErrors : public Capture, public ::testing::WithParamInterface<LineErrorCase> {};

TEST_P(AcceptErrors, AreShownAndTheDialogStillCloses)
{
    const LineErrorCase &c = GetParam();
    editFirstRow(); // row 1 of company 5: cost centre 10
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost where cod_empr = 5")};
    button.Variables = c.variables;
    button.Destino = c.destino;
    button.LookUpField = QString::fromLatin1(c.lookUpField);
    int result = -1;
    dialogs->pushModalHandler([&result](QDialog &d) {
        pick(dynamic_cast<TCaptura &>(d), "cod_ccos", 40);
        accept(dynamic_cast<TCaptura &>(d));
        result = d.result();
    });
    EjecutarCaptura(button);
    EXPECT_EQ(dialogs->texts(), c.messages);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(field("COD_CCOS").asInteger(), c.costCentreAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AcceptErrors,
    ::testing::Values(
        LineErrorCase{"EmptyVariable", {QStringLiteral("  ")}, {QStringLiteral("COD_CCOS")}, "",
                      {QStringLiteral("[Error en VARIABLES][Linea (1) vacia ]")}, 10},
        LineErrorCase{"VariableNotInTheQuery", {QStringLiteral("cod_ccos"), QStringLiteral("nom_ccoz")},
                      {QStringLiteral("COD_CCOS"), QStringLiteral("NRO_PRES")}, "",
                      {QStringLiteral("[Error en VARIABLES][no existe variable <NOM_CCOZ> en Query ]")}, 40},
        LineErrorCase{"EmptyDestination", {QStringLiteral("cod_ccos")}, {QStringLiteral(" ")}, "",
                      {QStringLiteral("[Error en DESTINO][Linea (1) vacia ]")}, 10},
        // The LookUpField error does not stop the line: the field is written all the same.
        LineErrorCase{"LookUpFieldNotInTheQuery", {QStringLiteral("cod_ccos")}, {QStringLiteral("COD_CCOS")}, " nombre",
                      {QStringLiteral(u" Error de parametrización de componente [QPFldPrueba] campo LookUpField [ nombre] no encontrado en query de consulta ")},
                      40}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Capture, LookUpFieldGoesToLookUpValue)
{
    editFirstRow();
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost where cod_empr = 5")};
    button.Variables = {QStringLiteral("cod_ccos")};
    button.Destino = {QStringLiteral("COD_CCOS")};
    // The blanks around the name are ignored. The value comes from the picked row: centre 20 is
    // Ventas.
    button.LookUpField = QStringLiteral(" nom_ccos ");
    run([](TCaptura &d) { pick(d, "cod_ccos", 20); accept(d); });
    EXPECT_EQ(button.LookUpValue, QStringLiteral("Ventas"));
}

TEST_F(Capture, NothingToCaptureLeavesValoresAndCancelWritesNothing)
{
    editFirstRow();
    button.SQL = {QStringLiteral("select cod_ccos from gn_ccost where cod_empr = 5")};
    button.Valores = {QStringLiteral("antes")};
    // With no variables the accept step has nothing to capture, and it must leave the old Valores
    // alone instead of emptying them.
    run([](TCaptura &d) { accept(d); });
    EXPECT_EQ(button.Valores, QStringList{QStringLiteral("antes")});

    button.Variables = {QStringLiteral("cod_ccos")};
    button.Destino = {QStringLiteral("COD_CCOS")};
    run([](TCaptura &d) { pick(d, "cod_ccos", 40); d.BitBtn2->click(); });
    EXPECT_EQ(button.Valores, QStringList{QStringLiteral("antes")});
    EXPECT_EQ(field("COD_CCOS").asInteger(), 10);
}

TEST_F(Capture, WithoutRowsAcceptIsDisabledAndADoubleClickDoesNothing)
{
    editFirstRow();
    button.SQL = {QStringLiteral("select cod_ccos from gn_ccost where cod_empr = 99")};
    button.Variables = {QStringLiteral("cod_ccos")};
    button.Destino = {QStringLiteral("COD_CCOS")};
    bool enabled = true, visibleAfter = false;
    run([&](TCaptura &d) {
        enabled = d.BitBtnAceptar->isEnabled();
        // Calls the grid's handler directly. Without a row it has to leave the dialog open, where
        // with rows it accepts, as the next test shows.
        d.DBGrid1DblClick();
        visibleAfter = d.isVisible();
        d.reject();
    });
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(field("COD_CCOS").asInteger(), 10);
}

TEST_F(Capture, ADoubleClickAcceptsAndCloses)
{
    editFirstRow();
    button.SQL = {QStringLiteral("select cod_ccos from gn_ccost where cod_empr = 5")};
    button.Variables = {QStringLiteral("cod_ccos")};
    button.Destino = {QStringLiteral("COD_CCOS")};
    int result = -1;
    dialogs->pushModalHandler([&result](QDialog &d) {
        auto &capture = dynamic_cast<TCaptura &>(d);
        pick(capture, "cod_ccos", 30);
        capture.DBGrid1DblClick();
        result = d.result();
    });
    EjecutarCaptura(button);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(field("COD_CCOS").asInteger(), 30);
}

TEST_F(Capture, IncrementalSearchOnTextAndOnANumber)
{
    button.SQL = kListaFija;
    QString onText, onNumber, numberBox, valueBox, byValue;
    run([&](TCaptura &d) {
        d.edtBusqueda->setFocus();
        // The search matches beginnings, not any position: Margarita comes before GARCIA and
        // contains gar, but must be passed over.
        QTest::keyClicks(d.edtBusqueda, QStringLiteral("gar"));
        onText = d.CdsTmp.fieldByName(QStringLiteral("NOMBRE")).asString();

        d.CmbCampos->setItemIndex(1);
        // Called by hand, since the index is set from code and not by a click. It changes the
        // column searched and empties the box: the 12 typed next is all the box holds later.
        d.CmbCamposClick();
        QTest::keyClicks(d.edtBusqueda, QStringLiteral("12"));
        onNumber = d.CdsTmp.fieldByName(QStringLiteral("NOMBRE")).asString();
        d.edtValor->setText(QStringLiteral("99"));
        // A letter in a numeric column is refused, so the box returns to 12. Typing here also
        // clears the search by value, which is why edtValor was filled just before.
        QTest::keyClicks(d.edtBusqueda, QStringLiteral("a"));
        numberBox = d.edtBusqueda->text();
        valueBox = d.edtValor->text();

        d.edtValor->setText(QStringLiteral("120"));
        d.SpeedButton1->click();
        byValue = d.CdsTmp.fieldByName(QStringLiteral("NOMBRE")).asString();
        d.reject();
    });
    EXPECT_EQ(onText, QStringLiteral("GARCIA")) << "the first row beginning with gar, in any letter case";
    EXPECT_EQ(onNumber, QStringLiteral("GARCIA"));
    EXPECT_EQ(numberBox, QStringLiteral("12")) << "the letter is taken back";
    EXPECT_EQ(valueBox, QString());
    EXPECT_EQ(byValue, QStringLiteral("garza"));
}

// The one dialog serves every lookup: a search looks through the rows of its own run, and
// through the list as run again by the query by example, never through rows searched before.
TEST_F(Capture, IncrementalSearchLooksThroughTheRowsOfItsOwnList)
{
    // Types the text and returns the name in the row the search stopped at. The box is cleared
    // first, or the second text would be added to the first.
    const auto typed = [](TCaptura &d, const QString &text) {
        d.edtBusqueda->clear();
        d.edtBusqueda->setFocus();
        // Key by key, letters beyond ASCII too (the key code of a Latin-1 letter is its capital).
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, d.edtBusqueda, Qt::Key(letter.toUpper().unicode()), QString(letter),
                                Qt::NoModifier);
        return d.CdsTmp.fieldByName(QStringLiteral("NOMBRE")).asString();
    };
    button.SQL = kListaFija;
    QString first, rerun;
    run([&](TCaptura &d) {
        first = typed(d, QStringLiteral("gar"));
        // Descending by number, garza with 120 comes ahead of GARCIA with 12, so the same gar has
        // to give the other row. A search still holding the earlier rows would stop at GARCIA
        // again.
        d.QSDBQbe1->Qquery(QStringLiteral(" ORDER BY NUMERO DESC")); // the same rows, the other way round
        rerun = typed(d, QStringLiteral("gar"));
        d.reject();
    });
    EXPECT_EQ(first, QStringLiteral("GARCIA"));
    EXPECT_EQ(rerun, QStringLiteral("garza"));

    button.SQL = {QStringLiteral("SELECT column1 AS NOMBRE, column2 AS NUMERO"),
                  QStringLiteral(u"FROM (VALUES ('Pena', 1), ('PEÑA', 2), ('Garbanzo', 3), ('Otro', 4))")};
    QString enye, another;
    run([&](TCaptura &d) {
        // Pena stands before PEÑA, so it would be found first if ñ were treated as n.
        enye = typed(d, QStringLiteral(u"peñ"));
        another = typed(d, QStringLiteral("gar"));
        d.reject();
    });
    EXPECT_EQ(enye, QStringLiteral(u"PEÑA")) << "ñ is a letter of its own, in any letter case";
    EXPECT_EQ(another, QStringLiteral("Garbanzo"));
}

TEST_F(Capture, ABlankShortDateFormatIsSetOnceForTheProcess)
{
    // The format is shared by the whole process, so it is saved here and put back at the end for
    // the tests that follow. The expectations in between are non-fatal, so a failed one still
    // reaches that last line.
    const QString previous = core::shortDateFormat();
    core::setShortDateFormat(QStringLiteral("  "));
    button.SQL = {QStringLiteral("select cod_ccos from gn_ccost")};
    run([](TCaptura &d) { d.reject(); });
    EXPECT_EQ(core::shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(dialog().QSDBQbe1->formatoFecha(), QStringLiteral("dd/MM/yyyy"));
    // A format that is not blank is kept, and the query-by-example button takes it at the next
    // run: dd/MM/yyyy is a fallback, not a fixed choice.
    core::setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
    run([](TCaptura &d) { d.reject(); });
    EXPECT_EQ(dialog().QSDBQbe1->formatoFecha(), QStringLiteral("yyyy-MM-dd"));
    core::setShortDateFormat(previous);
}

TEST_F(Capture, TheDialogShowsItsVersionAndTheFirstColumn)
{
    button.SQL = kListaFija;
    QString version;
    int item = -1;
    run([&](TCaptura &d) {
        version = d.LblVersion->text();
        item = d.CmbCampos->itemIndex();
        d.reject();
    });
    const QDate today = QDate::currentDate();
    EXPECT_EQ(version, QStringLiteral(u"Versión %1.0 %2").arg(today.toString(QStringLiteral("yy")), today.toString(QStringLiteral("yyyy"))));
    EXPECT_EQ(item, 0);
    // The load leaves this button flat; a run raises it.
    EXPECT_FALSE(dialog().QSDBQbe1->flat());
    EXPECT_FALSE(dialog().CdsTmp.isActive()) << "closed after the run";
}

// The one dialog serves every lookup: however the last run ended, the next opens with Aceptar
// as its default button, so Enter accepts the row picked.
struct ReopenCase {
    const char *name;
    bool queryByExample;      // the button opens on the query-by-example entry
    const char *lastRunEnded; // the button the mouse pressed to end the run before
};

void PrintTo(const ReopenCase &c, std::ostream *out) { *out << c.name; }

class Reopening : public Capture, public ::testing::WithParamInterface<ReopenCase> {
protected:
    // One run; the entry, when the button opens on it, shown while the dialog shows and
    // answered with every cost centre.
    void runWith(std::function<void(TCaptura &)> user)
    {
        dialogs->pushModalHandler([user](QDialog &shown) { user(dynamic_cast<TCaptura &>(shown)); });
        if (button.tag() != 0)
            dialogs->pushModalHandler([](QDialog &entry) {
                dynamic_cast<QbeEntryDialog &>(entry).state(QStringLiteral("cod_ccos"),
                                                            controls::QbeOperator::GreaterOrEqual, QStringLiteral("0"));
                entry.accept();
            });
        EjecutarCaptura(button);
    }
    // The key goes where the window system sends it: to the dialog's focus widget.
    static void pressEnter(TCaptura &d)
    {
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
    }
};

TEST_P(Reopening, EnterAcceptsAtTheNextOpening)
{
    const ReopenCase &c = GetParam();
    editFirstRow(); // row 1 of company 5: cost centre 10
    button.setTag(c.queryByExample ? 1 : 0);
    button.SQL = {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost where cod_empr = 5")};
    button.Variables = {QStringLiteral("cod_ccos")};
    button.Destino = {QStringLiteral("COD_CCOS")};
    runWith([&c](TCaptura &d) {
        pick(d, "cod_ccos", 20);
        // A mouse press is what can move the focus, and with it the default button, to the button
        // pressed; ending the run by code would not reproduce that.
        QTest::mouseClick(d.findChild<QPushButton *>(QString::fromLatin1(c.lastRunEnded)), Qt::LeftButton);
    });
    ASSERT_FALSE(dialog().isVisible());

    bool acceptIsDefault = false;
    std::string focused;
    int result = -1;
    runWith([&](TCaptura &d) {
        acceptIsDefault = d.BitBtnAceptar->isDefault();
        focused = d.focusWidget() ? d.focusWidget()->objectName().toStdString() : std::string();
        pick(d, "cod_ccos", 40);
        pressEnter(d);
        result = d.result();
    });
    EXPECT_TRUE(acceptIsDefault);
    EXPECT_EQ(focused, "CmbCampos") << "where the first opening has it";
    EXPECT_EQ(result, QDialog::Accepted);
    // Neither earlier ending leaves 40: accepting wrote 20 and cancelling kept 10. So the value
    // comes from the Enter of the second run.
    EXPECT_EQ(field("COD_CCOS").asInteger(), 40);
}

INSTANTIATE_TEST_SUITE_P(
    LastRun, Reopening,
    ::testing::Values(ReopenCase{"AcceptedWithTheMouse", false, "BitBtnAceptar"},
                      ReopenCase{"CancelledWithTheMouse", false, "BitBtn2"},
                      ReopenCase{"AcceptedWithTheMouseAfterTheQueryByExample", true, "BitBtnAceptar"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
