#pragma once
// What a cost becomes over the current contract's rows: the clerk types an amount and sees the
// part of each row in cents (the largest-remainder split) and the part left unassigned when
// the shares do not reach 100 %. Threading: the user-interface thread. Ownership: Qt parent.
#include "screen/Export.h"
#include "store/CostSplit.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class SCREEN_EXPORT TFrmReparto : public QDialog {
    Q_OBJECT
public:
    // shares: the rows of the contract by running number (0: the row being inserted).
    TFrmReparto(QWidget *parent, std::vector<store::CostShare> shares);

    QLineEdit *EdtValor = nullptr;
    QTableWidget *TblReparto = nullptr;
    QLabel *LblSinAsignar = nullptr;
    QPushButton *BtnCerrar = nullptr;

private:
    void repartir();

    std::vector<store::CostShare> m_shares;
};
