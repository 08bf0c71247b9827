// The distribution screen's exchange of rows with files: the "Archivo" menu's export and
// import, and the overrides the host's jobs call. The work itself is the exchange library's.
#include "screen/UNmDiZem.h"
#include "exchange/Import.h"
#include "exchange/RowExport.h"
#include "store/DNmDiZem.h"
#include "platform/core/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Moves distribution rows between the data module and files, with or without dialogs. The two menu
// handlers ask for a file, open a progress box and then call exportarFilas or importarFilas, the
// same overrides that can be called directly without a dialog. An import from the menu passes
// through importarFilas twice, as a dry run and then for real, with the user's consent in between.
// Handlers and overrides alike begin with refuseWhileEditing, so a row in edit or insert stops the
// work before a file is asked for or touched. Refusals and cancels travel as exceptions.
const QString kCsvPuntoYComa = QStringLiteral("CSV separado por punto y coma (*.csv)");
const QString kCsvComas = QStringLiteral("CSV separado por comas (*.csv)");
// These texts fill the save dialog's filter list and are also compared with the filter the user
// picked, to choose the separator and the extension. Both uses must keep sharing the constants,
// and no text may contain ";;", which separates the filters.
const QString kLibroExcel = QStringLiteral("Libro de Excel (*.xlsx)");

// What the progress bar says at each step of the exchange.
QString textoDePaso(const QString &step, bool dryRun)
{
    if (step == QLatin1String("rows"))
        return QStringLiteral("Exportando las distribuciones...");
    if (step == QLatin1String("read"))
        return QStringLiteral("Leyendo el archivo...");
    if (step == QLatin1String("check"))
        return QStringLiteral(u"Revisando las líneas...");
    // A dry run reaches this step too, so the text says whether the rows are being tried or really
    // saved.
    if (step == QLatin1String("store"))
        return dryRun ? QStringLiteral("Probando el guardado...") : QStringLiteral("Guardando las distribuciones...");
    // A step name not known here is shown as it comes.
    return step;
}

// The exchange's progress on a bar of the dialog service; a cancel stops the work silently.
TfrmFormaMaestro::ReportProgress barra(ui::ProgressBox &box, bool dryRun)
{
    // The callback holds the box by reference, so the box must outlive the export or import that
    // reports to it; the callers keep it in a local variable around the call.
    return [&box, dryRun](const QString &step, int done, int total) {
        box.setLabel(textoDePaso(step, dryRun));
        box.setProgress(done, total);
        // The cancel is looked at only when the work reports progress. The exception then unwinds
        // through the exchange call, so nothing after that call runs in the click handler.
        if (box.wasCanceled())
            throw core::SilentAbort();
    };
}

// The answer of an import in a window of its own: it may list thousands of lines. With
// `importar` the user may go on to the real import (true when accepted).
bool mostrarRespuesta(QWidget *parent, const QString &title, const QString &text, bool importar)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("RespuestaImportacion"));
    dialog.setWindowTitle(title);
    dialog.resize(720, 480);
    auto *layout = new QVBoxLayout(&dialog);
    auto *texto = new QPlainTextEdit(&dialog);
    texto->setObjectName(QStringLiteral("TxtRespuesta"));
    texto->setReadOnly(true);
    // Each line of the answer stays on one row and long ones scroll sideways.
    texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    texto->setPlainText(text);
    layout->addWidget(texto);
    auto *botones = new QDialogButtonBox(&dialog);
    if (importar) {
        // The button roles, not the captions, decide which signal the box emits, and so whether
        // the dialog ends as accepted or rejected.
        botones->addButton(QStringLiteral("Importar"), QDialogButtonBox::AcceptRole);
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    } else {
        botones->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    }
    QObject::connect(botones, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(botones);
    // Closing the window by its frame or with Escape counts as rejected, the same as "Cancelar".
    return ui::dialogs().execModal(dialog) == QDialog::Accepted && importar;
}

} // namespace

void TFrmNmDiZem::bindExchangeCommands()
{
    Archivo1->addSeparator();
    Exportar1 = Archivo1->addAction(QStringLiteral("&Exportar..."));
    Exportar1->setObjectName(QStringLiteral("Exportar1"));
    Importar1 = Archivo1->addAction(QStringLiteral("I&mportar..."));
    Importar1->setObjectName(QStringLiteral("Importar1"));
    // The handlers raise exceptions for refusals and cancels, and Qt does not support an exception
    // leaving a slot, so each call runs inside ui::guarded. With the form as context object, the
    // connection ends when the form is destroyed.
    connect(Exportar1, &QAction::triggered, this, [this] { ui::guarded([this] { Exportar1Click(Exportar1); }); });
    connect(Importar1, &QAction::triggered, this, [this] { ui::guarded([this] { Importar1Click(Importar1); }); });
}

void TFrmNmDiZem::refuseWhileEditing(const QString &action) const
{
    // Only edit and insert are refused; browsing and a closed dataset pass. With "exportar" the
    // message ends "antes de exportar."
    const db::DataSetState state = m_data.QryNmDiZem.state();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
        throw core::Error(QStringLiteral(u"Guarde o cancele el registro que está editando antes de %1.").arg(action));
}

void TFrmNmDiZem::exportarFilas(const QString &file, char separator, const ReportProgress &progress)
{
    refuseWhileEditing(QStringLiteral("exportar"));
    // The format is read from the file name alone, so a caller must settle the extension before
    // calling.
    exchange::exportRows(m_data, file, {exchange::formatOfName(file), separator}, progress);
}

TfrmFormaMaestro::ImportAnswer TFrmNmDiZem::importarFilas(const QString &file, const ImportOptions &options,
                                                          const ReportProgress &progress)
{
    refuseWhileEditing(QStringLiteral("importar"));
    const exchange::ImportResult result =
        exchange::importFile(m_data, file, {options.dryRun, options.replace}, progress);
    // A dry run or a refused import leaves the dataset as it was, and a closed dataset has nothing
    // to refresh.
    if (result.accepted && !options.dryRun && m_data.QryNmDiZem.isActive())
        m_data.QryNmDiZem.refresh(); // the rows as stored, under the same query
    return {result.accepted, result.answer};
}

void TFrmNmDiZem::Exportar1Click(QObject *)
{
    // Asked here as well as in exportarFilas, so the user does not choose a file for an export
    // that would be refused.
    refuseWhileEditing(QStringLiteral("exportar"));
    QFileDialog dialog(this, QStringLiteral("Exportar Distribuciones"), QString(),
                       QStringList{kCsvPuntoYComa, kCsvComas, kLibroExcel}.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("ExportarDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The filter chosen decides the format; a name without its extension gets the filter's.
    QString file = dialog.selectedFiles().front();
    // With the Excel filter "enero" becomes "enero.xlsx" and "enero.csv" becomes "enero.csv.xlsx".
    // With a CSV filter "enero" becomes "enero.csv", while "enero.txt" keeps its name.
    const QString filter = dialog.selectedNameFilter();
    if (filter == kLibroExcel && exchange::formatOfName(file) != exchange::FileFormat::Xlsx)
        file += QStringLiteral(".xlsx");
    else if (filter != kLibroExcel && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    const std::unique_ptr<ui::ProgressBox> box = ui::dialogs().showProgress(textoDePaso(QStringLiteral("rows"), false));
    exportarFilas(file, filter == kCsvComas ? ',' : ';', barra(*box, false));
    ui::dialogs().information(QStringLiteral("Se exportaron %1 distribuciones a \"%2\".")
                                  .arg(m_data.QryNmDiZem.recordCount())
                                  .arg(file));
}

void TFrmNmDiZem::Importar1Click(QObject *)
{
    refuseWhileEditing(QStringLiteral("importar"));
    QFileDialog dialog(this, QStringLiteral("Importar Distribuciones"), QString(),
                       QStringLiteral("Archivo CSV (*.csv *.txt);;Todos los archivos (*)"));
    dialog.setObjectName(QStringLiteral("ImportarDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().front();

    const QMessageBox::StandardButton modo = ui::dialogs().question(
        QStringLiteral(u"¿Reemplazar las distribuciones guardadas de cada contrato o tercero que nombra el archivo?\n\n"
                       u"Reemplazar: sus filas guardadas se cambian por las del archivo.\n"
                       u"Agregar: las filas del archivo se suman a las guardadas."),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, QString(),
        {{QMessageBox::Yes, QStringLiteral("Reemplazar")},
         {QMessageBox::No, QStringLiteral("Agregar")},
         {QMessageBox::Cancel, QStringLiteral("Cancelar")}});
    if (modo == QMessageBox::Cancel)
        return;
    ImportOptions options;
    // Yes carries the caption "Reemplazar" and No "Agregar", so only the first sets replace.
    options.replace = modo == QMessageBox::Yes;

    // First the dry run, whose answer the user reads before anything is stored.
    options.dryRun = true;
    ImportAnswer revision;
    {
        // The inner block closes the progress box before the answer window opens.
        const std::unique_ptr<ui::ProgressBox> box = ui::dialogs().showProgress(textoDePaso(QStringLiteral("read"), true));
        revision = importarFilas(file, options, barra(*box, true));
    }
    // A refused dry run offers only "Cerrar", for which mostrarRespuesta returns false, so the
    // real import is reached only after an accepted dry run and a click on "Importar".
    if (!mostrarRespuesta(this, QStringLiteral(u"Revisión de la Importación"), revision.text, revision.accepted))
        return;

    // Only this flag changes: the second pass uses the same file and the same replace choice the
    // user saw tested.
    options.dryRun = false;
    ImportAnswer importacion;
    {
        const std::unique_ptr<ui::ProgressBox> box = ui::dialogs().showProgress(textoDePaso(QStringLiteral("read"), false));
        importacion = importarFilas(file, options, barra(*box, false));
    }
    if (importacion.accepted)
        ui::dialogs().information(importacion.text);
    else // the rows stored changed since the dry run
        mostrarRespuesta(this, QStringLiteral(u"Importación Rechazada"), importacion.text, false);
}
