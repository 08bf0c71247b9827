// The distribution check from the screen: its menu item and toolbar button, the list of the
// company's faults with their counts, and a double click on a line that moves the screen to
// the line's row (or says why it cannot).
#include "tests/screen/ScreenFixture.h"

#include "screen/RevisionDialog.h"
#include "store/DNmDiZem.h"
#include "suite/server/AppServer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace screentest;

namespace {

// Each test pushes its handler before it opens the dialog, because the opening click or trigger
// returns only once the dialog is closed. The handler therefore does all the work on the open list
// and must also close it.
class Revision : public ScreenTest {
protected:
    void open(const char *company = "5")
    {
        ASSERT_NE(load(QStringLiteral("DEMO"), QString::fromLatin1(company)), 0u)
            << dialogs->texts().join(u'\n').toStdString();
        form().show();
        QApplication::processEvents();
        // Boxes shown while loading are dropped, so the texts compared later belong to the check
        // alone.
        dialogs->clear();
    }
    // This is the screen's own data set, not a copy: moving it here moves the current row of the
    // form too.
    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    QString text(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)).asString().trimmed(); }
    // The row of the list whose contract (or identification) column reads so.
    static int lineOf(TFrmRevision &d, const QString &problem, const QString &who)
    {
        // Column 0 holds the fault, 4 the contract and 2 the identification. A line with an empty
        // contract can only be found by its identification, as 900555111 is below. The first match
        // wins, and -1 means there is none.
        for (int row = 0; row < d.TblRevision->rowCount(); ++row)
            if (d.TblRevision->item(row, 0)->text() == problem &&
                (d.TblRevision->item(row, 4)->text() == who || d.TblRevision->item(row, 2)->text() == who))
                return row;
        return -1;
    }
};

TEST_F(Revision, TheMenuItemAndTheToolbarButtonListTheFaults)
{
    open();
    // Both ways run on the same loaded screen, so the second pass also shows that the check can be
    // repeated. Each pass pushes a handler of its own.
    for (const bool fromMenu : {true, false}) {
        QStringList listed;
        QString totals;
        dialogs->pushModalHandler([&](QDialog &shown) {
            auto &d = dynamic_cast<TFrmRevision &>(shown);
            for (int row = 0; row < d.TblRevision->rowCount(); ++row)
                listed << d.TblRevision->item(row, 0)->text() + u'|' + d.TblRevision->item(row, 4)->text();
            totals = d.LblTotales->text();
            d.BtnCerrar->click();
        });
        if (fromMenu)
            form().RevisarDistribucion1->trigger();
        else
            form().spbRevisar->click();
        // Order counts as well as content. The third line ends at the bar because its contract
        // column is empty.
        EXPECT_EQ(listed, (QStringList{QStringLiteral(u"Contrato activo sin distribución|5-0006"),
                                       QStringLiteral(u"Proporción menor al 100%|5-0004"),
                                       QStringLiteral(u"Proporción menor al 100%|")}))
            << fromMenu;
        // Two of the three lines listed carry this fault, hence the 2.
        EXPECT_TRUE(totals.contains(QStringLiteral(u"Proporción menor al 100%: 2"))) << totals.toStdString();
    }
    EXPECT_TRUE(form().Archivo1->actions().contains(form().RevisarDistribucion1));
    EXPECT_EQ(form().RevisarDistribucion1->text(), QStringLiteral(u"Re&visar Distribución"));
    EXPECT_EQ(form().spbRevisar->parentWidget(), form().PnlMenu);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

TEST_F(Revision, ADoubleClickMovesTheScreenToTheLinesRow)
{
    open();
    rows().first();
    // Neither Rejected (0) nor Accepted (1), so a handler that never ran cannot pass for a result.
    int result = -1;
    dialogs->pushModalHandler([&](QDialog &shown) {
        auto &d = dynamic_cast<TFrmRevision &>(shown);
        // Lets the table finish its layout before the cell's rectangle is read from it.
        QApplication::processEvents();
        const int line = lineOf(d, QStringLiteral(u"Proporción menor al 100%"), QStringLiteral("900555111"));
        // The rectangle is in viewport coordinates, which is why both clicks go to the viewport
        // and not to the table itself.
        const QRect cell = d.TblRevision->visualItemRect(d.TblRevision->item(line, 3));
        // The first press of a double click selects, the second one goes.
        QTest::mouseClick(d.TblRevision->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d.TblRevision->viewport(), Qt::LeftButton, {}, cell.center());
        result = d.result();
    });
    form().spbRevisar->click();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(text("COD_EMPL"), QStringLiteral("900555111"));
    // The status text must follow the move as well: on row 3 of 7 it reads "3 / 7".
    EXPECT_EQ(form().StbRegistro->text(), QStringLiteral("%1 / %2").arg(rows().recNo()).arg(rows().recordCount()));
}

// A contract without rows has none to go to; a row being edited is not left behind: each
// says so and the list stays.
TEST_F(Revision, ADoubleClickThatCannotMoveSaysWhyAndTheListStays)
{
    open();
    int results[2] = {-1, -1};
    dialogs->pushModalHandler([&](QDialog &shown) {
        auto &d = dynamic_cast<TFrmRevision &>(shown);
        // Calls the jump directly instead of through the mouse. A dialog still running has the
        // result 0, the same as Rejected, so a jump that went through would show as Accepted.
        d.irALinea(lineOf(d, QStringLiteral(u"Contrato activo sin distribución"), QStringLiteral("5-0006")));
        results[0] = d.result();
        // Puts the row behind the open list into edit, so that the second jump is refused for that
        // reason and not for want of rows.
        form().QNvgdrFrm->button(TQNavegador::nbEdit)->click();
        d.irALinea(lineOf(d, QStringLiteral(u"Proporción menor al 100%"), QStringLiteral("5-0004")));
        results[1] = d.result();
        // Both jumps leave the list open, so the handler closes it; otherwise the click that
        // opened it would not return.
        d.reject();
    });
    // The running number tells which row is current; the same value afterwards proves that neither
    // attempt moved the screen.
    const double before = rows().fieldByName(QStringLiteral("RMT_DISE")).asFloat();
    form().spbRevisar->click();
    EXPECT_EQ(results[0], QDialog::Rejected) << "still open";
    EXPECT_EQ(results[1], QDialog::Rejected) << "still open";
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral(u"El contrato 5-0006 no tiene filas de distribución"),
                                            QStringLiteral(u"Guarde o cancele la fila en edición antes de ir a otra")}));
    EXPECT_EQ(rows().fieldByName(QStringLiteral("RMT_DISE")).asFloat(), before);
    // The edit is still pending here; the fixture's TearDown cancels it before unloading.
    EXPECT_EQ(rows().state(), db::DataSetState::Edit);
}

// The list to a CSV file chosen in the file dialog; with an amount, what each row of each
// contract receives of it, and what the shares short of 100 % leave unassigned.
TEST_F(Revision, TheListGoesToACsvWithWhatAnAmountBecomes)
{
    open();
    const QString file = dir.filePath(QStringLiteral("revision.csv"));
    dialogs->pushModalHandler([&](QDialog &shown) {
        auto &d = dynamic_cast<TFrmRevision &>(shown);
        // The amount has to be typed before saving, since the shares in the file are worked out
        // from it.
        QTest::keyClicks(d.EdtValor, QStringLiteral("1000"));
        d.BtnGuardarCsv->click();
        d.reject();
    });
    // Handlers are taken in the order pushed. This second one serves the file dialog, which the
    // save button opens while the first handler is still running.
    dialogs->pushModalHandler([&](QDialog &shown) {
        auto &chooser = dynamic_cast<QFileDialog &>(shown);
        EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptSave);
        chooser.selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog &>(chooser).accept();
    });
    form().spbRevisar->click();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    // Finds the running number of a row by contract and share, since 5-0001 has two rows, 60 and
    // 40. With no match it returns an empty text, and the expected line is then missing from the
    // file. It moves the current row, which does no harm once the dialog is closed.
    const auto running = [this](const char *contract, double share) {
        for (rows().first(); !rows().eof(); rows().next())
            if (text("NRO_CONT") == QLatin1String(contract) && rows().fieldByName(QStringLiteral("DIS_PORC")).asFloat() == share)
                return QString::number(rows().fieldByName(QStringLiteral("RMT_DISE")).asInteger());
        return QString();
    };
    // Of 1000.00, a share of 60 gets 600.00 and one of 40 gets 400.00, which uses up contract
    // 5-0001. Contract 5-0004 has only 60, so 1000.00 - 600.00 = 400.00 goes on a line without
    // running number or share.
    for (const QString &expected :
         {QStringLiteral(u"Proporción menor al 100%;2"), QStringLiteral("Reparto de;1000.00"),
          QStringLiteral("E;79456123;5-0001;%1;60.000;600.00").arg(running("5-0001", 60)),
          QStringLiteral("E;79456123;5-0001;%1;40.000;400.00").arg(running("5-0001", 40)),
          QStringLiteral("E;100234567890;5-0004;%1;60.000;600.00").arg(running("5-0004", 60)),
          QStringLiteral("E;100234567890;5-0004;;;400.00;Sin asignar")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << lines.join(u'\n').toStdString();
}

TEST_F(Revision, ACompanyWithNothingWrongIsToldSo)
{
    server::ConnectionParams file;
    file.protocol = QStringLiteral("sqlite");
    file.alias = path;
    // The change is made before open(), so the screen already reads the corrected shares. The
    // connection is a temporary and ends with this statement.
    server::connectServer(file)->backend().execute(
        QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = 100 WHERE COD_EMPR = 20 AND DIS_PORC = 40"), {}, {});
    open("20");
    // No handler is pushed: with nothing to list, the answer is a plain message that the recorder
    // keeps.
    form().spbRevisar->click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(u"La distribución de la empresa no tiene problemas.")});
}

} // namespace
