#pragma once
// Private to the report engine: fonts of a layout and the breaking of texts into lines, in
// millimetres, measured once at a fine resolution so that every output places text alike.
// Threading: the user-interface thread (fonts). Ownership: plain values.
#include "platform/report/Layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <vector>

namespace report::detail {

// The QFont of a layout font style, sized in points.
QFont fontOf(const FontStyle &style);

struct MeasuredLine {
    QString text;
    double width = 0; // mm
};

class TextMeasure {
public:
    explicit TextMeasure(const QFont &font);

    double ascent() const { return m_ascent; }           // mm
    double lineSpacing() const { return m_lineSpacing; } // mm
    double width(const QString &text) const;             // mm
    // The text broken at line ends and, with wordWrap, between words (a word wider than the
    // line between characters) so that each line fits in `width` mm.
    std::vector<MeasuredLine> lines(const QString &text, double width, bool wordWrap) const;

private:
    void addWrapped(const QString &paragraph, double width, std::vector<MeasuredLine> &out) const;

    QFontMetricsF m_metrics;
    double m_ascent;
    double m_lineSpacing;
};

} // namespace report::detail
