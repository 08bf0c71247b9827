/*
 * Lists the lines of a finished check with a total per kind, and leads from there to the row
 * concerned, a CSV file or a printed preview. A double click passes the line to the caller's
 * irAFila and closes the dialog if that succeeds. The save button asks for a file and hands it to
 * guardarCsv, which adds the split of an amount when one is typed. The actions run inside
 * ui::guarded, because an exception must not escape from a Qt slot.
 */
#include "screen/RevisionDialog.h"
#include "report/RevisionReport.h"
#include "platform/db/DataSet.h"
#include "platform/core/Error.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "store/CostSplit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// The order must match textos, which fills the cells by position.
QStringList columnas()
{
    return {QStringLiteral("Problema"),       QStringLiteral("Tipo"),        QStringLiteral(u"Identificación"),
            QStringLiteral("Nombre"),         QStringLiteral("Nro. Contrato"), QStringLiteral("Consecutivo"),
            QStringLiteral(u"Proporción"),   QStringLiteral("Detalle")};
}

QStringList textos(const store::CheckLine &line)
{
    // The person number is written with format 'f' and no decimals, because the default format
    // would turn 12345678 into 1.23457e+07. Trimming the joined name removes the stray blank when
    // names or surnames are empty. A running number of 0 gives an empty cell, and so does the
    // figure of a SinDistribucion line.
    return {store::checkKindText(line.kind),
            line.employee ? QStringLiteral("E") : QStringLiteral("T"),
            QString::number(line.person, 'f', 0),
            QStringList{line.names, line.surnames}.join(u' ').trimmed(),
            line.contract,
            line.running ? QString::number(line.running) : QString(),
            line.kind == store::CheckKind::SinDistribucion ? QString() : QString::number(line.figure, 'f', 3),
            line.problem};
}

} // namespace

TFrmRevision::TFrmRevision(QWidget *parent, const store::CheckResult &result, const screen::RevisionContext &context,
                           std::function<void(const store::CheckLine &)> irAFila,
                           std::function<QByteArray(qint64 cents)> repartoCsv)
    : QDialog(parent), m_result(result), m_context(context), m_irAFila(std::move(irAFila)),
      m_repartoCsv(std::move(repartoCsv))
{
    setObjectName(QStringLiteral("FrmRevision"));
    setWindowTitle(QStringLiteral(u"Revisión de Distribución"));
    resize(900, 480);
    auto *layout = new QVBoxLayout(this);

    TblRevision = new QTableWidget(static_cast<int>(result.lines.size()), columnas().size(), this);
    TblRevision->setObjectName(QStringLiteral("TblRevision"));
    TblRevision->setHorizontalHeaderLabels(columnas());
    TblRevision->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TblRevision->setSelectionBehavior(QAbstractItemView::SelectRows);
    TblRevision->setSelectionMode(QAbstractItemView::SingleSelection);
    TblRevision->verticalHeader()->hide();
    TblRevision->horizontalHeader()->setStretchLastSection(true);
    // Table row n shows line n of the result, and irALinea looks the line up by that number.
    // Sorting the table would therefore lead to the wrong line.
    for (int row = 0; row < TblRevision->rowCount(); ++row) {
        const QStringList texts = textos(result.lines[static_cast<size_t>(row)]);
        for (int column = 0; column < texts.size(); ++column)
            TblRevision->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    TblRevision->resizeColumnsToContents();
    TblRevision->setToolTip(QStringLiteral("Doble clic en una línea para ir a su fila"));
    connect(TblRevision, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { irALinea(row); });
    layout->addWidget(TblRevision, 1);

    QStringList totales;
    // The kind's value is also the index into counts, so the CheckKind values must run from 0 to
    // kCheckKinds - 1.
    for (int kind = 0; kind < store::kCheckKinds; ++kind)
        totales << QStringLiteral("%1: %2").arg(store::checkKindText(static_cast<store::CheckKind>(kind)))
                       .arg(result.counts[static_cast<size_t>(kind)]);
    LblTotales = new QLabel(totales.join(QStringLiteral("   ")), this);
    LblTotales->setObjectName(QStringLiteral("LblTotales"));
    LblTotales->setWordWrap(true);
    layout->addWidget(LblTotales);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Valor a repartir"), this));
    EdtValor = new QLineEdit(this);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    EdtValor->setToolTip(QStringLiteral("Con un valor, el CSV muestra lo que recibe cada fila de cada contrato"));
    buttons->addWidget(EdtValor);
    BtnGuardarCsv = new QPushButton(QStringLiteral("&Guardar CSV..."), this);
    BtnGuardarCsv->setObjectName(QStringLiteral("BtnGuardarCsv"));
    buttons->addWidget(BtnGuardarCsv);
    connect(BtnGuardarCsv, &QPushButton::clicked, this, [this] { ui::guarded([this] { elegirArchivoCsv(); }); });
    buttons->addStretch(1);
    BtnVistaPreliminar = new QPushButton(QStringLiteral("&Vista Preliminar"), this);
    BtnVistaPreliminar->setObjectName(QStringLiteral("BtnVistaPreliminar"));
    BtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    buttons->addWidget(BtnVistaPreliminar);
    buttons->addWidget(BtnCerrar);
    layout->addLayout(buttons);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnVistaPreliminar, &QPushButton::clicked, this, [this] {
        ui::guarded([this] {
            // Declared before the report so that it is destroyed after it: the report keeps using
            // the dataset and does not own it.
            db::DataSet lines;
            screen::llenarLineas(lines, m_result);
            report::Report report = screen::hacerReporteRevision(m_result, m_context, lines);
            report.showPreview(this);
        });
    });
}

void TFrmRevision::elegirArchivoCsv()
{
    QFileDialog chooser(this, QStringLiteral(u"Guardar Revisión de Distribución"), QString(),
                        QStringLiteral("CSV (*.csv)"));
    chooser.setObjectName(QStringLiteral("GuardarRevisionCsv"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a name without a suffix: "lista" becomes "lista.csv".
    chooser.setDefaultSuffix(QStringLiteral("csv"));
    // Cancelling, or accepting without a file, writes nothing.
    if (ui::dialogs().execModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    guardarCsv(chooser.selectedFiles().first());
}

void TFrmRevision::guardarCsv(const QString &file)
{
    // Read before anything is written: a half-typed amount leaves the file as it was.
    const QString typed = EdtValor->text().trimmed();
    // An empty field means no amount, which differs from an amount of 0: the test further down
    // asks whether a value is present, so 0 still adds the split.
    const std::optional<qint64> amount = typed.isEmpty() ? std::nullopt : std::optional(store::centsOfText(typed));
    db::refuseDatabaseFileInUse(file);
    // The whole content, the split included, is built in memory before the file is opened, so an
    // error in building it cannot leave a partial file.
    QByteArray csv = store::checkCsv(m_result);
    if (amount)
        csv += '\n' + m_repartoCsv(*amount);
    // QSaveFile writes to a temporary file and replaces the target only at commit. If opening,
    // writing or committing fails, the previous file stays, and the error text is read from the
    // step that failed, as the later ones are not tried.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.commit())
        throw core::Error(QStringLiteral("No se pudo escribir el archivo '%1': %2").arg(file, out.errorString()));
}

void TFrmRevision::irALinea(int line)
{
    if (line < 0 || line >= static_cast<int>(m_result.lines.size()))
        return;
    // The dialog closes only when the jump raised no error; otherwise it stays open, so the clerk
    // can choose another line.
    if (ui::guarded([this, line] { m_irAFila(m_result.lines[static_cast<size_t>(line)]); }))
        accept();
}
