/*
 * Shows one line per queryable column and hands back what was filled in as terms. The constructor
 * builds the lines and then puts the previous terms back through state(), the same way in that
 * outside callers use. terms() reads the widgets directly, so it reflects their present content
 * whenever it is called. Values are not checked here: text that does not read as the column's type
 * is refused later, by buildQbeCondition().
 */
#include "suite/controls/QbeEntryDialog.h"
#include "suite/controls/Texts.h"
#include "platform/ui/Texts.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using controls::QbeOperator;

QbeEntryDialog::QbeEntryDialog(std::vector<controls::QbeColumn> columns, const QString &dateFormat,
                               const std::vector<controls::QbeTerm> &previous, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QbeEntry"));
    setWindowTitle(controls::texts::qbeTitle());
    auto *grid = new QGridLayout;
    int row = 0;
    for (controls::QbeColumn &column : columns) {
        auto *label = new QLabel(column.label.isEmpty() ? column.name : column.label);
        auto *op = new QComboBox;
        op->setObjectName(QStringLiteral("Operador_") + column.name);
        // Text operators are left out for other column types, so the user cannot pick a pair that
        // buildQbeCondition() would refuse. The operator travels as the item's data, which state()
        // searches and terms() casts back; the shown text is free to change.
        for (QbeOperator o : controls::qbeOperators())
            if (!controls::qbeOperatorNeedsText(o) || db::isTextType(column.type))
                op->addItem(controls::qbeOperatorText(o), static_cast<int>(o));
        auto *value = new QLineEdit;
        value->setObjectName(QStringLiteral("Valor_") + column.name);
        // Shows the user the format in which the date is expected.
        if (column.type == db::FieldType::DateTime)
            value->setPlaceholderText(dateFormat.trimmed().isEmpty() ? core::shortDateFormat() : dateFormat);
        grid->addWidget(label, row, 0);
        grid->addWidget(op, row, 1);
        grid->addWidget(value, row, 2);
        ++row;
        // The column is moved from here, so its name, label and type must be read above this line.
        m_lines.push_back({std::move(column), op, value});
    }
    auto *body = new QWidget;
    body->setLayout(grid);
    auto *scroll = new QScrollArea;
    // The body already has its layout at this point; QScrollArea needs it set before the widget is
    // handed over.
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui::texts::nameStandardButtons(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);

    // Restored only after all lines exist, since state() looks them up in m_lines.
    for (const controls::QbeTerm &t : previous) {
        const auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line &l) {
            return l.column.name.compare(t.column, Qt::CaseInsensitive) == 0;
        });
        // A previous term whose column is no longer offered is dropped silently; without this
        // check state() would raise core::Error from the constructor.
        if (it != m_lines.end())
            state(t.column, t.op, t.value);
    }
}

QbeEntryDialog::~QbeEntryDialog() = default;

// Finds a line by column name, letter case ignored, and raises core::Error when there is none, so
// callers need no null check. The reference points into m_lines, which does not change after
// construction.
const QbeEntryDialog::Line &QbeEntryDialog::lineOf(const QString &column) const
{
    for (const Line &l : m_lines)
        if (l.column.name.compare(column, Qt::CaseInsensitive) == 0)
            return l;
    throw core::Error(controls::texts::columnCannotBeQueried(column));
}

void QbeEntryDialog::state(const QString &column, QbeOperator op, const QString &value)
{
    const Line &line = lineOf(column);
    // Other than text columns have no item for BeginsWith or Contains, so the search gives -1. The
    // error is raised before either widget is touched, which leaves the line as it was.
    const int index = line.op->findData(static_cast<int>(op));
    if (index < 0)
        throw core::Error(controls::texts::textOperatorOnly(
            controls::qbeOperatorText(op), line.column.label.isEmpty() ? line.column.name : line.column.label));
    line.op->setCurrentIndex(index);
    line.value->setText(value);
}

// An operator picked without a value states nothing and gives no term. Blanks are kept as typed
// and count as a value, as they do in buildQbeCondition().
std::vector<controls::QbeTerm> QbeEntryDialog::terms() const
{
    std::vector<controls::QbeTerm> out;
    for (const Line &l : m_lines)
        if (!l.value->text().isEmpty())
            out.push_back({l.column.name, static_cast<QbeOperator>(l.op->currentData().toInt()), l.value->text()});
    return out;
}
