/*
 * Builds fonts from layout styles and breaks text into lines with widths in millimetres.
 * Measurements come from font metrics tied to one shared 720 dpi image, scaled from pixels to
 * millimetres. lines() splits the text at newlines and passes a paragraph that is too wide to
 * addWrapped() when wrapping is on.
 */
#include "platform/report/TextMeasure.h"

#include <QImage>

namespace report::detail {

namespace {

constexpr double kMeasureDpi = 720;
// About 0.0353 mm: a 10 point length is 100 pixels here, or 3.53 mm.
constexpr double kMmPerPixel = 25.4 / kMeasureDpi;

// Metrics are taken at 720 dpi: fine enough that rounding of glyph advances does not show.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return image;
    }();
    return device;
}

} // namespace

QFont fontOf(const FontStyle &style)
{
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    // Unhinted outlines: the same advances at every resolution, so the measured lines fit
    // on paper and on screen alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// m_metrics must stay declared before the two doubles, whose initialisers read it.
TextMeasure::TextMeasure(const QFont &font)
    : m_metrics(font, &measureDevice()),
      m_ascent(m_metrics.ascent() * kMmPerPixel),
      m_lineSpacing(m_metrics.lineSpacing() * kMmPerPixel)
{
}

double TextMeasure::width(const QString &text) const
{
    return m_metrics.horizontalAdvance(text) * kMmPerPixel;
}

std::vector<MeasuredLine> TextMeasure::lines(const QString &text, double width, bool wordWrap) const
{
    std::vector<MeasuredLine> out;
    if (text.isEmpty())
        return out;
    qsizetype start = 0;
    // With <=, a trailing newline yields a last empty line: "A\n" gives "A" and "".
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString paragraph = text.mid(start, end - start);
        if (paragraph.endsWith(u'\r'))
            paragraph.chop(1);
        const double w = this->width(paragraph);
        if (!wordWrap || w <= width)
            out.push_back({paragraph, w});
        else
            addWrapped(paragraph, width, out);
        start = end + 1;
    }
    return out;
}

void TextMeasure::addWrapped(const QString &paragraph, double width, std::vector<MeasuredLine> &out) const
{
    QString line;
    const auto flush = [&] {
        out.push_back({line, this->width(line)});
        line.clear();
    };
    // Double spaces give empty words, so "a  b" is rejoined unchanged, but spaces at the start of
    // a line are dropped.
    for (const QString &word : paragraph.split(u' ')) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (this->width(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            flush();
        line = word;
        // A word wider than the line is broken between characters.
        while (line.size() > 1 && this->width(line) > width) {
            // Starting at one character guarantees progress even when that character exceeds the
            // width. With room for four equal characters, a ten-character word gives 4 and 4, and
            // the remaining 2 stay in `line` for the next word to join.
            qsizetype fit = 1;
            while (fit + 1 < line.size() && this->width(line.left(fit + 1)) <= width)
                ++fit;
            out.push_back({line.left(fit), this->width(line.left(fit))});
            line = line.mid(fit);
        }
    }
    // The last line is still pending here.
    flush();
}

} // namespace report::detail
