// What is left of a contract's 100 % beside the share editor, as the user types: the other
// stored rows of the same kind read once for the row, the share as typed at every keystroke,
// and the warning and refusal colours where the save would warn or refuse.
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "screen/RepartoDialog.h"
#include "platform/ui/DBRadioGroup.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <QApplication>
#include <QTest>

using namespace screentest;

namespace {

const char *const kWarning = "Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero";
const char *const kAbove = "El Porcentaje de Proporción Sobrepasa el 100% para este Tercero";
const char *const kNotAShare = "El valor de Proporción debe ser un número mayor o igual a cero !!!";

enum class Colour { Plain, Warning, Refusal };

struct TypingCase {
    const char *name;
    double person;
    const char *contract; // nullptr: the person's third-party row
    const char *typed;
    const char *shown;
    Colour colour;
    const char *saveSays; // what the save then says; nullptr: nothing
};

void PrintTo(const TypingCase &c, std::ostream *os) { *os << c.name; }

class Remainder : public ScreenTest, public ::testing::WithParamInterface<TypingCase> {
protected:
    void open()
    {
        ASSERT_NE(load(QStringLiteral("DEMO"), QStringLiteral("5")), 0u) << dialogs->texts().join(u'\n').toStdString();
        form().show();
        form().activateWindow();
        QApplication::processEvents();
        dialogs->clear();
    }
    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)); }
    ui::DBEdit &share() const { return *form().DBEdtDIS_PORC; }
    QString shown() const { return form().LblRestante->text(); }
    Colour colour() const
    {
        const QColor c = form().LblRestante->palette().color(QPalette::WindowText);
        if (c == TFrmNmDiZem::colorProporcionMenor())
            return Colour::Warning;
        return c == TFrmNmDiZem::colorProporcionExcedida() ? Colour::Refusal : Colour::Plain;
    }
    // The first stored row of the person's contract (or third-party rows).
    void gotoRowOf(double person, const char *contract)
    {
        for (rows().first(); !rows().eof(); rows().next())
            if (field("COD_EMPL").asFloat() == person &&
                (contract ? field("NRO_CONT").asString().trimmed() == QLatin1String(contract)
                          : field("TIP_TERC").asString() != QLatin1String("E")))
                return;
        FAIL() << "no row of " << person;
    }
    void typeShare(const QString &text)
    {
        share().setFocus(Qt::TabFocusReason);
        QTest::keyClick(&share(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&share(), Qt::Key_Delete);
        QTest::keyClicks(&share(), text);
    }
};

// 5-0001 holds 60 and 40; the third party 800123456 holds 30 and 70: each first row is typed over.
TEST_P(Remainder, ShownAtEveryKeystrokeFromOneReadOfTheOtherRows)
{
    const TypingCase &c = GetParam();
    open();
    gotoRowOf(c.person, c.contract);
    const int readsBefore = DtmNmDiZem->Restante.reads();
    typeShare(QString::fromUtf8(c.typed));
    EXPECT_EQ(shown(), QString::fromUtf8(c.shown));
    EXPECT_EQ(colour(), c.colour);
    EXPECT_EQ(DtmNmDiZem->Restante.reads(), readsBefore) << "typing reads no rows";
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();

    // What the remainder showed is what the save says.
    form().QNvgdrFrm->button(TQNavegador::nbPost)->click();
    EXPECT_EQ(dialogs->texts(), c.saveSays ? QStringList{QString::fromUtf8(c.saveSays)} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Typed, Remainder,
    ::testing::Values(
        TypingCase{"Short", 79456123, "5-0001", "50", "Otras: 40.000 + Esta: 50.000\nResta: 10.000", Colour::Warning, kWarning},
        TypingCase{"Whole", 79456123, "5-0001", "60", "Otras: 40.000 + Esta: 60.000\nResta: 0.000", Colour::Plain, nullptr},
        TypingCase{"AtTheCeiling", 79456123, "5-0001", "60.001", "Otras: 40.000 + Esta: 60.001\nResta: 0.000",
                   Colour::Plain, nullptr},
        TypingCase{"PastTheCeiling", 79456123, "5-0001", "60,0011", "Otras: 40.000 + Esta: 60.001\nExcede: 0.001",
                   Colour::Refusal, kAbove},
        TypingCase{"Over", 79456123, "5-0001", "75", "Otras: 40.000 + Esta: 75.000\nExcede: 15.000", Colour::Refusal, kAbove},
        TypingCase{"NotAShareYet", 79456123, "5-0001", "-", "Otras: 40.000 + Esta: ?\nResta: 60.000", Colour::Warning, kNotAShare},
        TypingCase{"ThirdParty", 800123456, nullptr, "25", "Otras: 70.000 + Esta: 25.000\nResta: 5.000",
                   Colour::Warning, kWarning}),
    [](const ::testing::TestParamInfo<TypingCase> &info) { return std::string(info.param.name); });

// Another row reads its own contract's rows: the count goes up once per row, not per key.
TEST_F(Remainder, AnotherRowReadsItsContractOnce)
{
    open();
    gotoRowOf(100234567890, "5-0003");
    EXPECT_EQ(shown(), QStringLiteral("Otras: 0.000 + Esta: 100.000\nResta: 0.000"));
    const int reads = DtmNmDiZem->Restante.reads();
    gotoRowOf(79456123, "5-0001");
    EXPECT_EQ(shown(), QStringLiteral("Otras: 40.000 + Esta: 60.000\nResta: 0.000"));
    EXPECT_EQ(DtmNmDiZem->Restante.reads(), reads + 1);
    typeShare(QStringLiteral("12345"));
    EXPECT_EQ(DtmNmDiZem->Restante.reads(), reads + 1);
}

// The employee Carlos also bills as a third party: his contract's 100 is not his as a third
// party, and the new row's kind, when switched, reads the other kind's rows.
TEST_F(Remainder, ANewRowCountsOnlyTheRowsOfItsKind)
{
    open();
    form().QNvgdrFrm->button(TQNavegador::nbInsert)->click();
    field("COD_EMPL").setAsFloat(79456123);
    field("NRO_CONT").setAsString(QStringLiteral("5-0001"));
    typeShare(QStringLiteral("10"));
    EXPECT_EQ(shown(), QStringLiteral("Otras: 100.000 + Esta: 10.000\nExcede: 10.000"));
    EXPECT_EQ(colour(), Colour::Refusal);
    form().DBRGTIP_TERC->button(1)->click();
    field("COD_EMPL").setAsFloat(79456123);
    typeShare(QStringLiteral("10"));
    EXPECT_EQ(shown(), QStringLiteral("Otras: 0.000 + Esta: 10.000\nResta: 90.000"));
    EXPECT_EQ(colour(), Colour::Warning);
}

// What a cost becomes: the contract's rows with this row's share as typed, split to the cent.
TEST_F(Remainder, AnAmountSplitOverTheContractsRowsAsTyped)
{
    open();
    gotoRowOf(79456123, "5-0001");
    typeShare(QStringLiteral("50")); // 40 stored beside it: 90 %
    QMap<QString, QString> parts;
    QString unassigned;
    dialogs->pushModalHandler([&](QDialog &shown) {
        auto &d = dynamic_cast<TFrmReparto &>(shown);
        QTest::keyClicks(d.EdtValor, QStringLiteral("100,01"));
        for (int row = 0; row < d.TblReparto->rowCount(); ++row)
            parts[d.TblReparto->item(row, 1)->text()] = d.TblReparto->item(row, 2)->text();
        unassigned = d.LblSinAsignar->text();
        d.BtnCerrar->click();
    });
    form().spbRepartir->click();
    // 90 % of 100.01 is 90.009, spread as 90.01: 50.005 and 40.004, the cent to the larger fraction.
    EXPECT_EQ(parts, (QMap<QString, QString>{{QStringLiteral("50.000"), QStringLiteral("50.01")},
                                             {QStringLiteral("40.000"), QStringLiteral("40.00")}}));
    EXPECT_EQ(unassigned, QStringLiteral("Sin asignar: 10.00"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(rows().state(), db::DataSetState::Edit) << "the row stays as typed";
}

} // namespace
