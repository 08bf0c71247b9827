#include "screen/RevisionDialog.h"
#include "report/RevisionReport.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QStringList columnas()
{
    return {QStringLiteral("Problema"),       QStringLiteral("Tipo"),        QStringLiteral(u"Identificación"),
            QStringLiteral("Nombre"),         QStringLiteral("Nro. Contrato"), QStringLiteral("Consecutivo"),
            QStringLiteral(u"Proporción"),   QStringLiteral("Detalle")};
}

QStringList textos(const store::CheckLine &line)
{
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
                           std::function<void(const store::CheckLine &)> irAFila)
    : QDialog(parent), m_result(result), m_context(context), m_irAFila(std::move(irAFila))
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
    for (int kind = 0; kind < store::kCheckKinds; ++kind)
        totales << QStringLiteral("%1: %2").arg(store::checkKindText(static_cast<store::CheckKind>(kind)))
                       .arg(result.counts[static_cast<size_t>(kind)]);
    LblTotales = new QLabel(totales.join(QStringLiteral("   ")), this);
    LblTotales->setObjectName(QStringLiteral("LblTotales"));
    LblTotales->setWordWrap(true);
    layout->addWidget(LblTotales);

    auto *buttons = new QHBoxLayout;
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
            db::DataSet lines;
            screen::llenarLineas(lines, m_result);
            report::Report report = screen::hacerReporteRevision(m_result, m_context, lines);
            report.showPreview(this);
        });
    });
}

void TFrmRevision::irALinea(int line)
{
    if (line < 0 || line >= static_cast<int>(m_result.lines.size()))
        return;
    if (ui::guarded([this, line] { m_irAFila(m_result.lines[static_cast<size_t>(line)]); }))
        accept();
}
