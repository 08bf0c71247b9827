#pragma once
// The query-by-example entry: one line per column of the bound dataset, with an operator
// and a value; the values stated become QbeTerms. Opened modally through the dialog
// service by TQSDBQbe.
// Threading: the user-interface thread. Ownership: its widgets are Qt children.
#include "suite/controls/QbeCondition.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

class CONTROLS_EXPORT QbeEntryDialog : public QDialog {
    Q_OBJECT
public:
    // Each column's line: a combo "Operador_<column>" and an edit "Valor_<column>".
    QbeEntryDialog(std::vector<controls::QbeColumn> columns, const QString &dateFormat,
                   const std::vector<controls::QbeTerm> &previous, QWidget *parent = nullptr);
    ~QbeEntryDialog() override;

    // Sets what the user would type and pick (a test's or a tool's way in).
    void state(const QString &column, controls::QbeOperator op, const QString &value);
    // One term per column whose value is not empty, in column order.
    std::vector<controls::QbeTerm> terms() const;

private:
    struct Line {
        controls::QbeColumn column;
        QComboBox *op;
        QLineEdit *value;
    };
    const Line &lineOf(const QString &column) const;

    std::vector<Line> m_lines;
};
