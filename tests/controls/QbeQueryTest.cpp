// The query-by-example button over the real server and the demo database: the base
// command, conditions appended by Qquery, and conditions stated in the entry.
#include "tests/controls/DemoServer.h"
#include "suite/controls/QbeEntryDialog.h"
#include "suite/controls/TQSDBQbe.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/RecordingDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QSignalSpy>

namespace {

using controls::QbeOperator;

// The employee lookup of the screen: two tables, so shared columns need their qualifier.
const QStringList kContractLookup = {
    QStringLiteral("SELECT A.COD_EMPL, A.NOM_EMPL, A.APE_EMPL, B.NRO_CONT, A.COD_INTE"),
    QStringLiteral("FROM BI_EMPLE A, NM_CONTR B"), QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"),
    QStringLiteral("  AND A.COD_EMPL = B.COD_EMPL"), QStringLiteral("  AND A.COD_EMPR = 5")};

class QbeOverServer : public controlstest::DemoServerTest {
protected:
    void SetUp() override
    {
        DemoServerTest::SetUp();
        rows.setName(QStringLiteral("CdsTmp"));
        rows.setProviderName(QStringLiteral("DtsPTemporal"));
        rows.setRemoteServer(server.get());
        qbe.setObjectName(QStringLiteral("QSDBQbe1"));
        qbe.setSQLUpperCase(true);
        qbe.setFormatoFecha(QStringLiteral("dd/MM/yyyy"));
        qbe.setTodosSinCondicion(true);
    }

    // Binds the button as the capture does: base command, Tag, Inicializar(false), empty open.
    void bind(const QStringList &lines, int tag)
    {
        rows.setSql(lines);
        qbe.SetDataset(&rows);
        qbe.setTag(tag);
        qbe.Inicializar(false);
        qbe.Qquery(tag ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));
    }

    // A click on the button with the user stating the terms and pressing OK.
    void queryByExample(const std::vector<controls::QbeTerm> &terms)
    {
        dialogs->pushModalHandler([terms](QDialog &dialog) {
            auto &entry = dynamic_cast<QbeEntryDialog &>(dialog);
            for (const controls::QbeTerm &t : terms)
                entry.state(t.column, t.op, t.value);
            entry.accept();
        });
        qbe.click();
    }

    // The column's values in every row, sorted: the lookups do not sort.
    QStringList column(const char *name)
    {
        QStringList values;
        for (rows.first(); !rows.eof(); rows.next())
            values << rows.fieldByName(QString::fromLatin1(name)).displayText();
        values.sort();
        return values;
    }

    ui::RecordingDialogs::Scope dialogs;
    db::ClientDataSet rows;
    TQSDBQbe qbe;
};

// What the user reads in the entry: the text operators and the buttons in Spanish; only text
// columns offer the text operators.
TEST_F(QbeOverServer, TheEntrySpeaksSpanish)
{
    bind(kContractLookup, 1);
    QStringList nameOperators, numberOperators, buttons;
    dialogs->pushModalHandler([&](QDialog &dialog) {
        const auto operators = [&](const char *column) {
            QStringList items;
            const auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("Operador_") + QLatin1String(column));
            for (int i = 0; combo && i < combo->count(); ++i)
                items << combo->itemText(i);
            return items;
        };
        nameOperators = operators("nom_empl"); // the columns as SQLite names them
        numberOperators = operators("cod_empl");
        for (const QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
            buttons << button->text();
        dialog.reject();
    });
    qbe.click();
    const QStringList comparisons = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                     QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
    EXPECT_EQ(nameOperators, (comparisons + QStringList{QStringLiteral("empieza por"), QStringLiteral("contiene")}));
    EXPECT_EQ(numberOperators, comparisons);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
}

TEST_F(QbeOverServer, QqueryAppendsToTheBaseAndReopens)
{
    bind(kContractLookup, 1);
    EXPECT_TRUE(rows.isActive());
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_EQ(rows.fields().count(), 5); // the columns are known before any row is read
    EXPECT_TRUE(rows.commandText().endsWith(QStringLiteral("AND A.COD_EMPR = 5\r\n AND 1=0")));

    qbe.Qquery(QString());
    EXPECT_EQ(rows.recordCount(), 6); // every contract of company 5
    qbe.Qquery(QStringLiteral(" AND B.NRO_CONT = '5-0003'"));
    EXPECT_EQ(column("COD_EMPL"), QStringList{QStringLiteral("100234567890")});
    // Each query starts again from the base, never from the last condition.
    qbe.Qquery(QStringLiteral(" AND B.NRO_CONT > '5-0004'"));
    EXPECT_EQ(column("NRO_CONT"), (QStringList{QStringLiteral("5-0005"), QStringLiteral("5-0006")}));
    EXPECT_EQ(qbe.sqlBase(), kContractLookup.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(QbeOverServer, InicializarWithOpenListsTheBaseRows)
{
    rows.setSql({QStringLiteral("select cod_ccos, nom_ccos from gn_ccost"), QStringLiteral("where cod_empr = 5")});
    qbe.SetDataset(&rows);
    qbe.Inicializar(true);
    EXPECT_GT(rows.recordCount(), 0);
    EXPECT_EQ(rows.recordCount(), query(QStringLiteral("SELECT COUNT(*) FROM GN_CCOST WHERE COD_EMPR = 5"))
                                      .rows.at(0).at(0).toInt());
}

TEST_F(QbeOverServer, TheEntryJoinsTheBasesWhereWithQualifiedColumns)
{
    bind(kContractLookup, 1);
    // COD_EMPL is in both tables: unqualified, the server would refuse it as ambiguous.
    queryByExample({{QStringLiteral("COD_EMPL"), QbeOperator::Equal, QStringLiteral("100234567890")},
                    {QStringLiteral("NRO_CONT"), QbeOperator::GreaterOrEqual, QStringLiteral("5-0004")}});
    EXPECT_EQ(dialogs->texts(), QStringList());
    EXPECT_EQ(column("NRO_CONT"), (QStringList{QStringLiteral("5-0004"), QStringLiteral("5-0005")}));
    EXPECT_EQ(dialogs->modalTitles(), QStringList{QStringLiteral("Query By Example")});
}

TEST_F(QbeOverServer, UpperCaseMatchesTextInAnyCase)
{
    bind(kContractLookup, 1);
    queryByExample({{QStringLiteral("NOM_EMPL"), QbeOperator::Contains, QStringLiteral("andrés")}});
    EXPECT_EQ(column("NOM_EMPL"), QStringList{QStringLiteral("Carlos Andrés")});
    qbe.setSQLUpperCase(false);
    queryByExample({{QStringLiteral("NOM_EMPL"), QbeOperator::BeginsWith, QStringLiteral("JUAN")}});
    // SQLite's LIKE ignores the case of ASCII letters by itself; = does not.
    EXPECT_EQ(rows.recordCount(), 3);
    queryByExample({{QStringLiteral("NOM_EMPL"), QbeOperator::Equal, QStringLiteral("juan sebastián")}});
    EXPECT_EQ(rows.recordCount(), 0);
}

// An accented letter typed in the other case than stored: "GÓMEZ" finds "Gómez", "vélez"
// and "VÉLEZ" find "Vélez" (the engine's UPPER folded A to Z only, so "Ñ" never met "ñ").
TEST_F(QbeOverServer, UpperCaseFoldsAccentedLettersToo)
{
    execute(QStringLiteral("INSERT INTO BI_EMPLE VALUES (5, 2001, 'ÉRICA', 'MUÑOZ', 'E2001')"));
    execute(QStringLiteral("INSERT INTO NM_CONTR VALUES (5, 2001, '5-0100', 3, 'A')"));
    bind(kContractLookup, 1);
    const std::vector<std::pair<const char *, const char *>> found = {
        {"GÓMEZ", "Carlos Andrés"}, {"VÉLEZ", "Ana Lucía"}, {"vélez", "Ana Lucía"}, {"muñoz", "ÉRICA"},
        {"MUÑOZ", "ÉRICA"}};
    for (const auto &[typed, name] : found) {
        queryByExample({{QStringLiteral("APE_EMPL"), QbeOperator::Contains, QString::fromUtf8(typed)}});
        EXPECT_EQ(column("NOM_EMPL"), QStringList{QString::fromUtf8(name)}) << typed;
    }
    queryByExample({{QStringLiteral("NOM_EMPL"), QbeOperator::BeginsWith, QStringLiteral(u"éri")}});
    EXPECT_EQ(column("APE_EMPL"), QStringList{QStringLiteral(u"MUÑOZ")});
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

// The button knows whether a condition is in force and which columns it states, and tells
// when that changes, so that the screen can say why its grid shows fewer rows.
TEST_F(QbeOverServer, TheConditionInForceIsKnownAndTold)
{
    bind(kContractLookup, 1); // opened empty by a condition of the capture's own
    QSignalSpy told(&qbe, &TQSDBQbe::condicionCambiada);
    queryByExample({{QStringLiteral("NOM_EMPL"), QbeOperator::Contains, QStringLiteral("a")},
                    {QStringLiteral("NRO_CONT"), QbeOperator::GreaterOrEqual, QStringLiteral("5-0004")}});
    EXPECT_TRUE(qbe.condicionActiva());
    // The fields' display labels (a lookup's are its column names as the server gives them).
    EXPECT_EQ(qbe.columnasCondicion(), (QStringList{rows.fieldByName(QStringLiteral("NOM_EMPL")).displayLabel(),
                                                    rows.fieldByName(QStringLiteral("NRO_CONT")).displayLabel()}));
    EXPECT_EQ(told.size(), 1);

    qbe.quitarCondicion();
    EXPECT_FALSE(qbe.condicionActiva());
    EXPECT_TRUE(qbe.columnasCondicion().isEmpty());
    EXPECT_EQ(rows.recordCount(), 6);
    EXPECT_EQ(told.size(), 2);
    qbe.Qquery(QString()); // nothing changes: nothing told
    EXPECT_EQ(told.size(), 2);

    qbe.Qquery(QStringLiteral(" AND B.NRO_CONT = '5-0003'")); // a condition given as text
    EXPECT_TRUE(qbe.condicionActiva());
    EXPECT_TRUE(qbe.columnasCondicion().isEmpty());
    qbe.Inicializar(false);
    EXPECT_FALSE(qbe.condicionActiva());
}

TEST_F(QbeOverServer, TypedQuotesAndSqlMatchOnlyLiterally)
{
    execute(QStringLiteral("INSERT INTO GN_TERCE VALUES (5, 111, ?1, 'Uno'), (5, 222, ?2, 'Dos')"),
            {QStringLiteral("x' OR '1'='1"), QStringLiteral("O'Brien 100%")});
    bind({QStringLiteral("select cod_terc, nom_terc, ape_terc from gn_terce"), QStringLiteral("where cod_empr = 5")}, 1);

    queryByExample({{QStringLiteral("NOM_TERC"), QbeOperator::Equal, QStringLiteral("x' OR '1'='1")}});
    EXPECT_EQ(column("COD_TERC"), QStringList{QStringLiteral("111")});
    queryByExample({{QStringLiteral("NOM_TERC"), QbeOperator::Equal, QStringLiteral("x' OR 'a'='a")}});
    EXPECT_EQ(rows.recordCount(), 0);
    // A quote and LIKE's own wildcard, typed, are plain characters.
    queryByExample({{QStringLiteral("NOM_TERC"), QbeOperator::Contains, QStringLiteral("n 100%")}});
    EXPECT_EQ(column("COD_TERC"), QStringList{QStringLiteral("222")});
    queryByExample({{QStringLiteral("NOM_TERC"), QbeOperator::Contains, QStringLiteral("%")}});
    EXPECT_EQ(column("COD_TERC"), QStringList{QStringLiteral("222")});
    queryByExample({{QStringLiteral("NOM_TERC"), QbeOperator::BeginsWith, QStringLiteral("o'b")}});
    EXPECT_EQ(column("COD_TERC"), QStringList{QStringLiteral("222")});
}

TEST_F(QbeOverServer, DatesReadWithTheButtonsFormatOpenAWhere)
{
    bind({QStringLiteral("select cod_empr, fec_desd, fec_hast, ind_actu from nm_acdis")}, 0);
    queryByExample({{QStringLiteral("FEC_DESD"), QbeOperator::GreaterOrEqual, QStringLiteral("01/02/2024")},
                    {QStringLiteral("COD_EMPR"), QbeOperator::Equal, QStringLiteral("669")}});
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("FEC_DESD")).asDateTime().date(), QDate(2024, 2, 1));
}

TEST_F(QbeOverServer, CancelOrAValueThatDoesNotReadLeavesTheRows)
{
    bind(kContractLookup, 1);
    qbe.Qquery(QString());
    dialogs->pushModalHandler([](QDialog &dialog) { dialog.reject(); });
    qbe.click();
    EXPECT_EQ(rows.recordCount(), 6);

    // The error is shown by the guard; the rows stay those of the last query.
    queryByExample({{QStringLiteral("COD_EMPL"), QbeOperator::Equal, QStringLiteral("1 OR 1=1")}});
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(u"El valor '1 OR 1=1' no es un número válido!!!")});
    EXPECT_EQ(rows.recordCount(), 6);
}

TEST_F(QbeOverServer, NothingStatedListsAllRowsOnlyWhenTheOptionSaysSo)
{
    bind(kContractLookup, 1);
    qbe.setTodosSinCondicion(false);
    queryByExample({});
    EXPECT_EQ(rows.recordCount(), 0);
    qbe.setTodosSinCondicion(true);
    queryByExample({});
    EXPECT_EQ(rows.recordCount(), 6);
}

} // namespace
