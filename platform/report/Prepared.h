#pragma once
// Prepared pages: every band and object placed on its page, its text evaluated and broken
// into lines. Rendering, the exports and the preview draw from these alone. The outputs take
// them one at a time through a PageSink, so a report of any length holds one page at a time.
// Places are in millimetres from the paper's top-left corner (margins included).
// Threading: plain values, usable anywhere once made. Ownership: plain values (images shared).
#include "platform/report/Layout.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <vector>

namespace report {

struct TextLine {
    QString text;
    QPointF baseline; // mm: where the line's baseline starts
};

struct PreparedObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;     // the layout object's name
    int band = -1;    // index into the page's bands
    QRectF rect;      // mm, after growth, shift and stretch
    bool frame = false;
    double frameWidth = 0;
    QString text;     // the evaluated text (empty for a picture)
    QFont font;       // sized in points
    QColor color;
    std::vector<TextLine> lines; // the lines that fit in rect
    QImage image;     // a picture's image; null when the field holds none
    bool center = true;
    bool keepAspectRatio = true;
    bool transparent = false;
};

struct PreparedBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    QRectF rect;     // mm
    int record = 0;  // master data: the record's number in its band (1-based); else 0
    bool frame = false;
    double frameWidth = 0;
};

struct REPORT_EXPORT PreparedPage {
    int number = 0;  // 1-based
    QSizeF size;     // mm
    std::vector<PreparedBand> bands;
    std::vector<PreparedObject> objects;

    // The nth object (0-based) of that name on the page; nullptr when there are fewer.
    const PreparedObject *find(const QString &name, int nth = 0) const;
    // Every object of that name, in page order.
    std::vector<const PreparedObject *> findAll(const QString &name) const;
    int countBands(const QString &name) const;
};

// Takes the pages of a report one at a time, each as soon as it is complete.
class REPORT_EXPORT PageSink {
public:
    virtual ~PageSink();
    // False stops the preparation after this page.
    virtual bool take(PreparedPage &&page) = 0;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    DocumentInfo document;
    QDateTime preparedAt;

    bool isEmpty() const { return pages.empty(); }
};

} // namespace report
