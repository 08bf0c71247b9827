/*
 * Paints a company logo into an in-memory image and returns it encoded as PNG bytes. The plate is
 * drawn first, then drawEmblem adds a figure on top with the brush the caller has set.
 */
#include "suite/demo/Logo.h"
#include "platform/core/Error.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace demo {

namespace {
void drawEmblem(QPainter &painter, int emblem, const QRectF &area)
{
    const QPointF centre = area.center();
    const qreal r = area.height() / 2;
    // A negative number with a remainder gives -1 or -2 and so lands in the default branch: both 5
    // and -1 draw the bars.
    switch (emblem % 3) {
    case 0: { // a sun over a horizon
        painter.drawEllipse(centre - QPointF(0, r / 4), r / 2, r / 2);
        painter.drawRect(QRectF(area.left(), centre.y() + r / 3, area.width(), r / 6));
        break;
    }
    case 1: { // two mountains
        QPainterPath path;
        path.moveTo(area.left(), area.bottom());
        path.lineTo(area.left() + area.width() * 0.35, area.top());
        path.lineTo(area.left() + area.width() * 0.55, area.top() + area.height() * 0.45);
        path.lineTo(area.left() + area.width() * 0.75, area.top() + area.height() * 0.2);
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    default: { // three rising bars
        const qreal w = area.width() / 5;
        for (int i = 0; i < 3; ++i) {
            const qreal h = area.height() * (i + 1) / 3;
            // In the 80 x 64 area the bars are 16 wide and start at x 44.8, 72 and 99.2, so the
            // last one ends at 115.2, inside the right edge at 120.
            painter.drawRect(QRectF(area.left() + w * (2 * i) * 0.85 + w * 0.3, area.bottom() - h, w, h));
        }
        break;
    }
    }
}
} // namespace

QByteArray drawCompanyLogo(const QColor &colour, int emblem)
{
    QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(4, 4, 152, 92), 14, 14);
        painter.setBrush(QColor(255, 255, 255, 230));
        drawEmblem(painter, emblem, QRectF(40, 18, 80, 64));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw core::Error(QStringLiteral("Cannot encode a company logo as PNG"));
    return png;
}

} // namespace demo
