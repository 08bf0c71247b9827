/*
 * Adds named row and focus colours, and columns given as plain field names, to the base grid. Each
 * colour setter stores its value and passes it on at once.
 */
#include "suite/controls/TQuelvoDBgrid.h"

#include <QPalette>

TQuelvoDBgrid::TQuelvoDBgrid(QWidget *parent, const QString &name)
    : ui::DBGrid(parent, name),
      m_filaA(Qt::white),
      m_filaB(Qt::white),
      m_foco(palette().color(QPalette::Highlight))
{
    setRowColors(m_filaA, m_filaB);
    setFocusColor(m_foco);
}

TQuelvoDBgrid::~TQuelvoDBgrid() = default;

QStringList TQuelvoDBgrid::columnNames() const
{
    QStringList names;
    for (const ui::GridColumn &c : gridModel().columns())
        names << c.fieldName;
    return names;
}

void TQuelvoDBgrid::setColumns(const QStringList &fieldNames)
{
    std::vector<ui::GridColumn> columns;
    for (const QString &name : fieldNames)
        columns.push_back({name, QString(), 0});
    ui::DBGrid::setColumns(std::move(columns));
}

void TQuelvoDBgrid::setColorFilaA(const QColor &color)
{
    m_filaA = color;
    // The base takes both row colours together, so the unchanged one is sent again from its
    // member.
    setRowColors(m_filaA, m_filaB);
}

void TQuelvoDBgrid::setColorFilaB(const QColor &color)
{
    m_filaB = color;
    setRowColors(m_filaA, m_filaB);
}

void TQuelvoDBgrid::setColorFoco(const QColor &color)
{
    m_foco = color;
    setFocusColor(color);
}
