// One keystroke in the share editor (a digit typed and taken back, as a pair), with and
// without the remainder beside it: the data-aware editor over the distribution rows of the
// data module, and, for "ours", the remainder worked out from the module at every keystroke
// and shown in a label as the screen shows it. The other rows' sum is read once for the row,
// so the pair "ours" / "raw" (without it) should be alike.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "store/DNmDiZem.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QTest>

namespace {

constexpr int kRows = 100000;

QString database() { return bench::generatedDatabase(kRows, kRows); }

void keystroke(benchmark::State &state, bool withRemainder)
{
    try {
        bench::ModuleSession session(database());
        TDtmNmDiZem &module = session.module();
        module.QryNmDiZem.setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE <= 10")});
        module.QryNmDiZem.open();
        db::DataSource source(&module.QryNmDiZem);
        QWidget area;
        ui::DBEdit editor(&area, QStringLiteral("DBEdtDIS_PORC"));
        editor.setDataSource(&source);
        editor.setDataField(QStringLiteral("DIS_PORC"));
        ui::Label remainder(&area, QStringLiteral("LblRestante"));
        if (withRemainder)
            QObject::connect(&editor, &QLineEdit::textEdited, &remainder, [&] {
                const store::ShareBalance balance = module.RestanteProporcion(editor.text());
                remainder.setCaption(QStringLiteral("Otras: %1 + Esta: %2\nResta: %3")
                                         .arg(QString::number(balance.others, 'f', 3),
                                              balance.typed ? QString::number(*balance.typed, 'f', 3) : QStringLiteral("?"),
                                              QString::number(balance.remaining(), 'f', 3)));
            });
        area.show();
        editor.setFocus();
        QTest::keyClick(&editor, Qt::Key_End);
        const int readsBefore = module.Restante.reads();
        for (auto _ : state) {
            QTest::keyClick(&editor, Qt::Key_5);
            QTest::keyClick(&editor, Qt::Key_Backspace);
        }
        if (withRemainder && module.Restante.reads() > readsBefore + 1)
            throw core::Error(QStringLiteral("the keystrokes read the other rows %1 times")
                                  .arg(module.Restante.reads() - readsBefore));
        module.QryNmDiZem.cancel();
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

BENCHMARK_CAPTURE(keystroke, ours, true)->Name("share_keystroke_pair/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keystroke, raw, false)->Name("share_keystroke_pair/raw")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A few microseconds on a keystroke of some ten: the label's text and layout, no query.
    return bench::runAndCompare(argc, argv, 1.5);
}
