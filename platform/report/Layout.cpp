/*
 * Reads a report layout from JSON into plain structs and gives up at the first thing wrong. Every
 * object of the file is wrapped in a reader that carries its place in words, so an error names the
 * file and the place. The reading goes from the top object down to the objects of the bands, with
 * the checks across bands made as each band is added. The finders at the end search the finished
 * layout by name and hand out pointers into it, good while its lists stay unchanged.
 */
#include "platform/report/Layout.h"
#include "platform/report/Texts.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace report {

namespace {

// Reads one JSON object, refusing keys it does not know so that a misspelt key in a layout
// file is an error instead of a silently ignored setting.
class Reader {
public:
    // The object is copied in, but the source is kept by reference: the string given to
    // Layout::fromJson must outlive the readers made from it.
    Reader(const QJsonObject &object, QString where, const QString &source)
        : m_object(object), m_where(std::move(where)), m_source(source)
    {
    }
    ~Reader() = default;

    // Called before the required keys are read, so a misspelt one is reported as unknown, not as
    // missing. Names compare case-sensitively.
    void checkKeys(std::initializer_list<const char *> known) const
    {
        QSet<QString> names;
        for (const char *k : known)
            names.insert(QString::fromLatin1(k));
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (!names.contains(it.key()))
                fail(QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }

    // True for a key that holds null as well, so a null does not stand for the default: the type
    // checks behind it refuse it.
    bool has(const char *key) const { return m_object.contains(QLatin1String(key)); }

    QJsonValue required(const char *key) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return v;
    }

    QString text(const char *key, const QString &fallback) const
    {
        if (!has(key))
            return fallback;
        return textOf(key);
    }
    QString requiredText(const char *key) const
    {
        required(key);
        return textOf(key);
    }
    double number(const char *key, double fallback) const
    {
        if (!has(key))
            return fallback;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!v.isDouble())
            fail(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        return v.toDouble();
    }
    double requiredNumber(const char *key) const
    {
        required(key);
        return number(key, 0);
    }
    bool flag(const char *key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!v.isBool())
            fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }
    QJsonObject object(const char *key) const
    {
        const QJsonValue v = required(key);
        if (!v.isObject())
            fail(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key)));
        return v.toObject();
    }
    QJsonArray array(const char *key) const
    {
        // An absent list is an empty one, while object() fails for an absent key: a layout may
        // leave out "variables" or "bands".
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
        return v.toArray();
    }
    // A list of exactly `count` numbers.
    std::vector<double> numbers(const char *key, int count) const
    {
        // An absent key arrives as an empty list and fails on the count, so "rect" and "margins"
        // are required without a test of their own.
        const QJsonArray a = array(key);
        if (a.size() != count)
            fail(QStringLiteral("\"%1\" must list %2 numbers").arg(QLatin1String(key)).arg(count));
        std::vector<double> out;
        for (const QJsonValue &v : a) {
            if (!v.isDouble())
                fail(QStringLiteral("\"%1\" must list %2 numbers").arg(QLatin1String(key)).arg(count));
            out.push_back(v.toDouble());
        }
        return out;
    }
    template <typename Enum, size_t N>
    Enum choice(const char *key, Enum fallback, const std::pair<const char *, Enum> (&choices)[N]) const
    {
        if (!has(key))
            return fallback;
        const QString value = textOf(key);
        QStringList names;
        for (const auto &[name, e] : choices) {
            if (value == QLatin1String(name))
                return e;
            names << QString::fromLatin1(name);
        }
        fail(QStringLiteral("\"%1\" must be one of %2, not \"%3\"")
                 .arg(QLatin1String(key), names.join(QStringLiteral(", ")), value));
    }

    Reader child(const QJsonValue &value, const QString &where) const
    {
        // A throwaway reader with the child's place raises the error, so the message points at the
        // faulty entry and not at the list or object around it.
        if (!value.isObject())
            Reader(m_object, where, m_source).fail(QStringLiteral("must be an object"));
        return Reader(value.toObject(), where, m_source);
    }
    const QString &where() const { return m_where; }

    [[noreturn]] void fail(const QString &message) const
    {
        throw core::Error(QStringLiteral("Report layout %1, %2: %3").arg(m_source, m_where, message));
    }

private:
    QString textOf(const char *key) const
    {
        // An absent key is undefined, not a string, and would be reported as a wrong type; callers
        // therefore test for it first.
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!v.isString())
            fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
        return v.toString();
    }

    QJsonObject m_object;
    QString m_where;
    const QString &m_source;
};

// The spellings a layout file may use, with what they stand for; errors list them in this order. A
// new enum value can be read from a file only after it has a row here.
const std::pair<const char *, BandKind> kBandKinds[] = {{"pageHeader", BandKind::PageHeader},
                                                        {"masterData", BandKind::MasterData},
                                                        {"reportSummary", BandKind::ReportSummary},
                                                        {"pageFooter", BandKind::PageFooter}};
const std::pair<const char *, ObjectKind> kObjectKinds[] = {{"text", ObjectKind::Text},
                                                            {"picture", ObjectKind::Picture}};
const std::pair<const char *, HAlign> kHAligns[] = {
    {"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}};
const std::pair<const char *, VAlign> kVAligns[] = {
    {"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}};
const std::pair<const char *, Stretch> kStretches[] = {
    {"none", Stretch::None}, {"actualHeight", Stretch::ActualHeight}, {"maxHeight", Stretch::MaxHeight}};
const std::pair<const char *, bool> kOrientations[] = {{"portrait", false}, {"landscape", true}};

QRectF readRect(const Reader &r)
{
    // Order is left, top, width, height. Zero sizes pass, as do negative positions.
    const auto v = r.numbers("rect", 4);
    if (v[2] < 0 || v[3] < 0)
        r.fail(QStringLiteral("\"rect\" must not have a negative width or height"));
    return QRectF(v[0], v[1], v[2], v[3]);
}

// Without a "font" key the defaults of FontStyle stand. With one, a missing family, size or colour
// still keeps that default, while bold and italic fall back to false.
FontStyle readFont(const Reader &parent)
{
    FontStyle font;
    if (!parent.has("font"))
        return font;
    const Reader r = parent.child(parent.object("font"), parent.where() + QStringLiteral(" font"));
    r.checkKeys({"family", "size", "bold", "italic", "color"});
    font.family = r.text("family", font.family);
    font.pointSize = r.number("size", font.pointSize);
    if (font.pointSize <= 0)
        r.fail(QStringLiteral("\"size\" must be above 0"));
    font.bold = r.flag("bold", false);
    font.italic = r.flag("italic", false);
    if (r.has("color")) {
        font.color = QColor::fromString(r.text("color", {}));
        if (!font.color.isValid())
            r.fail(QStringLiteral("\"color\" is not a colour"));
    }
    return font;
}

ObjectLayout readObject(const Reader &r)
{
    ObjectLayout o;
    // The kind comes first, since it decides which keys are allowed: "text" on a picture is an
    // unknown key. An object without a kind is a text.
    o.kind = r.choice("kind", ObjectKind::Text, kObjectKinds);
    if (o.kind == ObjectKind::Text)
        r.checkKeys({"kind", "name", "rect", "frame", "frameWidth", "text", "font", "align", "valign", "wordWrap",
                     "stretch", "shift", "padding"});
    else
        r.checkKeys({"kind", "name", "rect", "frame", "frameWidth", "dataSet", "field", "center", "keepAspectRatio",
                     "transparent"});
    o.name = r.requiredText("name");
    o.rect = readRect(r);
    o.frame = r.flag("frame", false);
    o.frameWidth = r.number("frameWidth", o.frameWidth);
    if (o.kind == ObjectKind::Text) {
        o.text = r.requiredText("text");
        o.font = readFont(r);
        o.hAlign = r.choice("align", HAlign::Left, kHAligns);
        o.vAlign = r.choice("valign", VAlign::Top, kVAligns);
        o.wordWrap = r.flag("wordWrap", true);
        o.stretch = r.choice("stretch", Stretch::None, kStretches);
        const QString shift = r.text("shift", QStringLiteral("never"));
        if (shift != QLatin1String("never") && shift != QLatin1String("whenOverlapped"))
            r.fail(QStringLiteral("\"shift\" must be one of never, whenOverlapped, not \"%1\"").arg(shift));
        o.shiftWhenOverlapped = shift == QLatin1String("whenOverlapped");
        if (r.has("padding")) {
            // Left, top, right, bottom, the order QMarginsF takes.
            const auto p = r.numbers("padding", 4);
            o.padding = QMarginsF(p[0], p[1], p[2], p[3]);
        }
    } else {
        o.dataSet = r.requiredText("dataSet");
        o.field = r.requiredText("field");
        o.center = r.flag("center", true);
        o.keepAspectRatio = r.flag("keepAspectRatio", true);
        o.transparent = r.flag("transparent", false);
    }
    return o;
}

BandLayout readBand(const Reader &r)
{
    r.checkKeys({"kind", "name", "height", "canGrow", "frame", "frameWidth", "dataSet", "objects"});
    BandLayout b;
    // choice() takes its fallback for an absent key, which would turn a band without a kind into a
    // masterData band, so the presence is demanded first.
    r.required("kind");
    b.kind = r.choice("kind", BandKind::MasterData, kBandKinds);
    b.name = r.requiredText("name");
    b.height = r.requiredNumber("height");
    if (b.height < 0)
        r.fail(QStringLiteral("\"height\" must not be negative"));
    b.canGrow = r.flag("canGrow", false);
    b.frame = r.flag("frame", false);
    b.frameWidth = r.number("frameWidth", b.frameWidth);
    // A masterData band must name its dataset and the other kinds must not, so a dataset put on a
    // header fails here instead of being ignored.
    if (b.kind == BandKind::MasterData)
        b.dataSet = r.requiredText("dataSet");
    else if (r.has("dataSet"))
        r.fail(QStringLiteral("only a masterData band reads a dataset"));
    const QJsonArray objects = r.array("objects");
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The place uses the object's position counted from 1, because its name is not read yet:
        // the first object of band Items is band "Items" object 1.
        const Reader o = r.child(objects.at(i), QStringLiteral("band \"%1\" object %2").arg(b.name).arg(i + 1));
        b.objects.push_back(readObject(o));
    }
    return b;
}

PageLayout readPage(const Reader &r)
{
    r.checkKeys({"paper", "width", "height", "orientation", "margins"});
    PageLayout p;
    p.paperName = r.text("paper", p.paperName);
    p.paperSize = QSizeF(r.requiredNumber("width"), r.requiredNumber("height"));
    if (p.paperSize.width() <= 0 || p.paperSize.height() <= 0)
        r.fail(QStringLiteral("the paper must have a width and a height"));
    p.landscape = r.choice("orientation", false, kOrientations);
    const auto m = r.numbers("margins", 4);
    p.margins = QMarginsF(m[0], m[1], m[2], m[3]);
    // Comes last because it measures the finished page. m[1] and m[3] are top and bottom: a page
    // 100 high with margins of 60 and 40 leaves 0 and is refused.
    if (p.bandWidth() <= 0 || p.size().height() - m[1] - m[3] <= 0)
        r.fail(QStringLiteral("the margins leave no room on the paper"));
    return p;
}

} // namespace

// The source serves only to name the layout in errors; nothing is opened. A failure at whatever
// depth throws core::Error, so the caller gets a full layout or none.
Layout Layout::fromJson(const QByteArray &json, const QString &source)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw core::Error(QStringLiteral("Report layout %1: not valid JSON at offset %2: %3")
                              .arg(source)
                              .arg(error.offset)
                              .arg(error.errorString()));
    if (!doc.isObject())
        throw core::Error(QStringLiteral("Report layout %1: the file must hold one object").arg(source));
    const Reader top(doc.object(), QStringLiteral("top level"), source);
    top.checkKeys({"report", "page", "document", "variables", "bands"});

    Layout layout;
    layout.name = top.requiredText("report");
    layout.page = readPage(top.child(top.object("page"), QStringLiteral("page")));
    if (top.has("document")) {
        const Reader d = top.child(top.object("document"), QStringLiteral("document"));
        d.checkKeys({"title", "author", "subject", "creator"});
        // Filled by position, so the order of the values matters; an absent entry is an empty
        // text.
        layout.document = {d.text("title", {}), d.text("author", {}), d.text("subject", {}), d.text("creator", {})};
    }
    const QJsonArray groups = top.array("variables");
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const Reader g = top.child(groups.at(i), QStringLiteral("variable group %1").arg(i + 1));
        g.checkKeys({"group", "names"});
        VariableGroup group{g.requiredText("group"), {}};
        for (const QJsonValue &name : g.array("names")) {
            if (!name.isString() || name.toString().isEmpty())
                g.fail(QStringLiteral("\"names\" must list texts"));
            group.variables << name.toString();
        }
        layout.variables.push_back(std::move(group));
    }
    const QJsonArray bands = top.array("bands");
    QSet<QString> names;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const Reader b = top.child(bands.at(i), QStringLiteral("band %1").arg(i + 1));
        layout.bands.push_back(readBand(b));
        const BandLayout &band = layout.bands.back();
        // The new band counts itself, so 1 is normal: a second pageHeader brings 2 and fails. For
        // masterData the sum stays 0, which allows as many as wanted.
        int sameKind = 0;
        for (const BandLayout &other : layout.bands)
            sameKind += other.kind == band.kind && band.kind != BandKind::MasterData ? 1 : 0;
        if (sameKind > 1)
            b.fail(QStringLiteral("a report has one band of this kind at most"));
        // Bands and objects share one set of names over the whole layout, so a band Title and an
        // object Title clash even in different bands. This is why findBand and findObject can stop
        // at the first match.
        for (const QString &name : [&] {
                 QStringList all{band.name};
                 for (const ObjectLayout &o : band.objects)
                     all << o.name;
                 return all;
             }()) {
            if (name.isEmpty() || names.contains(name))
                b.fail(QStringLiteral("the name \"%1\" is empty or already used").arg(name));
            names.insert(name);
        }
    }
    return layout;
}

// Reads the whole file at once and passes the path on as the source, so parse errors name the
// file.
Layout Layout::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(texts::layoutCannotBeRead(path, file.errorString()));
    return fromJson(file.readAll(), path);
}

// Looks through the groups in turn; the match is exact, upper and lower case included.
bool Layout::declaresVariable(const QString &variable) const
{
    for (const VariableGroup &g : variables)
        if (g.variables.contains(variable))
            return true;
    return false;
}

// The pointer leads into the layout's own list: it is null for an unknown name and can go stale
// when bands are added or the layout is destroyed.
const BandLayout *Layout::findBand(const QString &bandName) const
{
    for (const BandLayout &b : bands)
        if (b.name == bandName)
            return &b;
    return nullptr;
}

// Takes no band, since object names are unique in a layout that fromJson has read.
const ObjectLayout *Layout::findObject(const QString &objectName) const
{
    for (const BandLayout &b : bands)
        for (const ObjectLayout &o : b.objects)
            if (o.name == objectName)
                return &o;
    return nullptr;
}

} // namespace report
