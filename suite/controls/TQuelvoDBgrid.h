#pragma once
// The kit's data grid: the toolkit's grid showing the named fields in order, titled by
// their display labels, with two alternating row colours and a colour for the current row.
// Threading: the user-interface thread. Ownership: as ui::DBGrid (the data source is not owned).
#include "suite/controls/Export.h"
#include "platform/ui/DBGrid.h"

#include <QStringList>

class CONTROLS_EXPORT TQuelvoDBgrid : public ui::DBGrid {
    Q_OBJECT
public:
    TQuelvoDBgrid(QWidget *parent, const QString &name);
    ~TQuelvoDBgrid() override;

    // The fields shown, by name, in order; titles are the fields' display labels.
    QStringList columnNames() const;
    void setColumns(const QStringList &fieldNames);
    using ui::DBGrid::setColumns;

    // Odd rows, even rows, and the current row.
    QColor colorFilaA() const { return m_filaA; }
    void setColorFilaA(const QColor &color);
    QColor colorFilaB() const { return m_filaB; }
    void setColorFilaB(const QColor &color);
    QColor colorFoco() const { return m_foco; }
    void setColorFoco(const QColor &color);

private:
    QColor m_filaA;
    QColor m_filaB;
    QColor m_foco;
};
