/*
 * Shows how a typed amount divides over a fixed list of shares. The constructor fills one table
 * row per share, and each change of the text runs repartir, which rewrites the value column and
 * the label below. Table row n stands for m_shares[n] throughout, so the rows must keep that
 * order.
 */
#include "screen/RepartoDialog.h"
#include "platform/core/Error.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmReparto::TFrmReparto(QWidget *parent, std::vector<store::CostShare> shares)
    : QDialog(parent), m_shares(std::move(shares))
{
    setObjectName(QStringLiteral("FrmReparto"));
    setWindowTitle(QStringLiteral("Repartir un Valor"));
    resize(420, 320);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdtValor = new QLineEdit(this);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    form->addRow(QStringLiteral("Valor a repartir"), EdtValor);
    layout->addLayout(form);

    // Sized from the member, since the shares parameter has already been moved from.
    TblReparto = new QTableWidget(static_cast<int>(m_shares.size()), 3, this);
    TblReparto->setObjectName(QStringLiteral("TblReparto"));
    TblReparto->setHorizontalHeaderLabels(
        {QStringLiteral("Consecutivo"), QStringLiteral(u"Proporción"), QStringLiteral("Valor")});
    TblReparto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TblReparto->verticalHeader()->hide();
    TblReparto->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < TblReparto->rowCount(); ++row) {
        const store::CostShare &share = m_shares[static_cast<size_t>(row)];
        TblReparto->setItem(row, 0, new QTableWidgetItem(share.consecutive ? QString::number(share.consecutive)
                                                                           : QStringLiteral("Nueva")));
        // Rounded for display only: 33.3333 shows as 33.333, while the split works with the share
        // as given.
        TblReparto->setItem(row, 1, new QTableWidgetItem(QString::number(share.share, 'f', 3)));
        // An empty item is needed here: item() answers null for a cell never set, and repartir
        // calls setText on it.
        TblReparto->setItem(row, 2, new QTableWidgetItem(QString()));
    }
    layout->addWidget(TblReparto, 1);
    LblSinAsignar = new QLabel(this);
    LblSinAsignar->setObjectName(QStringLiteral("LblSinAsignar"));
    layout->addWidget(LblSinAsignar);
    BtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    layout->addWidget(BtnCerrar, 0, Qt::AlignRight);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(EdtValor, &QLineEdit::textChanged, this, [this] { repartir(); });
}

void TFrmReparto::repartir()
{
    qint64 amount = 0;
    try {
        amount = store::centsOfText(EdtValor->text());
    } catch (const core::Error &error) {
        // Half-typed: the parts wait for a whole amount, the reason shown in their place.
        for (int row = 0; row < TblReparto->rowCount(); ++row)
            TblReparto->item(row, 2)->setText(QString());
        // An empty or blank field is no mistake, so it clears the label instead of showing the
        // error.
        LblSinAsignar->setText(EdtValor->text().trimmed().isEmpty() ? QString() : error.message());
        return;
    }
    // The parts are read by row number, one for each share. With 10000 cents over shares of 50 and
    // 30, the parts are 5000 and 3000, and the label shows the remaining 2000.
    const store::CostSplit split = store::splitCost(amount, m_shares);
    for (int row = 0; row < TblReparto->rowCount(); ++row)
        TblReparto->item(row, 2)->setText(store::textOfCents(split.parts[static_cast<size_t>(row)]));
    LblSinAsignar->setText(split.unassigned ? QStringLiteral("Sin asignar: %1").arg(store::textOfCents(split.unassigned))
                                            : QString());
}
