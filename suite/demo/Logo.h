#pragma once
// The small company logos of the demo data: drawn, not shipped, so the repository holds no
// picture files. Shapes only (no text), so drawing needs no font and no GUI application.
#include "suite/demo/Export.h"

#include <QByteArray>
#include <QColor>

namespace demo {

// A PNG of 160 x 100 pixels (the 40 x 25 mm frame of the report header): a rounded plate
// in `colour` with one of a few emblems picked by `emblem` (any number).
DEMO_EXPORT QByteArray drawCompanyLogo(const QColor &colour, int emblem);

} // namespace demo
