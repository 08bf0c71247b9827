#pragma once
// The list of the distribution check as the screen shows it: one line per fault, the counts
// per kind below, a double click on a line to go to its row, and the check's report in the
// preview. Threading: the user-interface thread. Ownership: Qt parent; the result and the
// context are the caller's and outlive the dialog.
#include "screen/Export.h"
#include "screen/RevisionDistribucion.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class SCREEN_EXPORT TFrmRevision : public QDialog {
    Q_OBJECT
public:
    // irAFila moves the screen to the line's row; when it throws, the error is shown and the
    // dialog stays; otherwise the dialog closes accepted.
    // repartoCsv gives the split of an amount in cents over the company's rows (costSplitCsv).
    TFrmRevision(QWidget *parent, const store::CheckResult &result, const screen::RevisionContext &context,
                 std::function<void(const store::CheckLine &)> irAFila,
                 std::function<QByteArray(qint64 cents)> repartoCsv);

    QTableWidget *TblRevision = nullptr;
    QLabel *LblTotales = nullptr;
    QPushButton *BtnVistaPreliminar = nullptr;
    // "Guardar CSV...": the list and its counts, and with an amount in EdtValor what it becomes
    // over each contract's rows, to a file chosen in a file dialog (through the dialog service).
    QLineEdit *EdtValor = nullptr;
    QPushButton *BtnGuardarCsv = nullptr;
    QPushButton *BtnCerrar = nullptr;

    // Moves to the row of the line in that place of the list, as its double click does.
    void irALinea(int line);

    // Writes the CSV to the file; raises core::Error when it cannot.
    void guardarCsv(const QString &file);

private:
    void elegirArchivoCsv();

    const store::CheckResult &m_result;
    const screen::RevisionContext &m_context;
    std::function<void(const store::CheckLine &)> m_irAFila;
    std::function<QByteArray(qint64)> m_repartoCsv;
};
