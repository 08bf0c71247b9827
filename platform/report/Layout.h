#pragma once
// The layout of a banded report as data: the page, the bands in printing order and the
// objects on them, every place and size in millimetres from the band's top-left corner.
// Read from a JSON layout file (README.md beside this file gives the format).
// Threading: plain values, usable anywhere. Ownership: plain values.
#include "platform/report/Export.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

enum class BandKind { PageHeader, MasterData, ReportSummary, PageFooter };
enum class ObjectKind { Text, Picture };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
// None: the object keeps its height. ActualHeight: it grows to fit its text. MaxHeight: it
// grows to fit its text, then reaches down to the bottom of its band.
enum class Stretch { None, ActualHeight, MaxHeight };

struct FontStyle {
    QString family = QStringLiteral("Liberation Sans");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
};

struct ObjectLayout {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect; // mm, from the band's top-left corner
    bool frame = false;
    double frameWidth = 0.26; // mm: one pixel at 96 dpi

    // Text: literal text with [expressions] (Expression.h).
    QString text;
    FontStyle font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    Stretch stretch = Stretch::None;
    // Moves down by the growth of an object above it that it overlaps horizontally.
    bool shiftWhenOverlapped = false;
    QMarginsF padding{0.5, 0.25, 0.5, 0.25}; // mm between the frame and the text

    // Picture: an image stored in a blob field.
    QString dataSet;
    QString field;
    bool center = true;          // centred in its frame
    bool keepAspectRatio = true; // scaled to fit without distortion
    bool transparent = false;    // false: a white ground behind the image
};

struct BandLayout {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 0; // mm
    bool canGrow = false; // grows to hold its objects (and lets them grow)
    bool frame = false;   // a frame on all four sides
    double frameWidth = 0.26;
    QString dataSet; // master data: the alias of the dataset walked, one band per row
    std::vector<ObjectLayout> objects;
};

struct PageLayout {
    QString paperName = QStringLiteral("Letter");
    QSizeF paperSize{215.9, 279.4}; // mm, portrait
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10}; // mm: left, top, right, bottom

    QSizeF size() const { return landscape ? paperSize.transposed() : paperSize; } // as printed
    double bandWidth() const { return size().width() - margins.left() - margins.right(); }
};

struct VariableGroup {
    QString name;
    QStringList variables; // declared without a value: the value handler answers them
};

// What the PDF export writes into the document's information.
struct DocumentInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
};

struct REPORT_EXPORT Layout {
    QString name;
    PageLayout page;
    DocumentInfo document;
    std::vector<VariableGroup> variables;
    std::vector<BandLayout> bands; // in printing order

    // Raise core::Error naming the source and the place in the file for anything that does
    // not read: bad JSON, a missing or unknown key, a value of the wrong kind.
    static Layout fromJson(const QByteArray &json, const QString &source);
    static Layout fromFile(const QString &path); // also a Qt resource path (":/...")

    bool declaresVariable(const QString &variable) const;
    const BandLayout *findBand(const QString &bandName) const;
    const ObjectLayout *findObject(const QString &objectName) const;
};

} // namespace report
