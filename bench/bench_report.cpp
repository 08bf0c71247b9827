// The distribution report of 10 000 rows written to PDF (prepare and export), beside a plain
// QPainter loop that draws the same texts at the same places on the same pages of a PDF.
// The rows are plain datasets filled in memory: no server in the way.
#include "bench/Compare.h"
#include "report/NmDiZemReport.h"
#include "platform/report/Report.h"
#include "platform/db/DataSet.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "suite/demo/Logo.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

constexpr int kRows = 10000;

db::RowSet companyRows()
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("NOM_EMPR"), db::FieldType::String, 60},
                  {QStringLiteral("NIT_EMPR"), db::FieldType::String, 20},
                  {QStringLiteral("BMP_REPO"), db::FieldType::Blob, 0}};
    rs.rows = {{QStringLiteral("Comercializadora Andina del Valle S.A.S."), QStringLiteral("900.123.456-7"),
                demo::drawCompanyLogo(QColor(0x1f, 0x5f, 0xa8), 0)}};
    return rs;
}

db::RowSet distributionRows()
{
    db::RowSet rs;
    const auto text = [](const char *name, int size) { return db::Column{QString::fromLatin1(name), db::FieldType::String, size}; };
    rs.columns = {{QStringLiteral("COD_EMPL"), db::FieldType::Float, 0},
                  {QStringLiteral("NRO_CONT"), db::FieldType::FixedChar, 12},
                  {QStringLiteral("ARB_SUCU"), db::FieldType::Integer, 0},
                  {QStringLiteral("ARB_PROY"), db::FieldType::Integer, 0},
                  {QStringLiteral("ARB_AREA"), db::FieldType::Integer, 0},
                  {QStringLiteral("DIS_PORC"), db::FieldType::Float, 0},
                  {QStringLiteral("COD_CCOS"), db::FieldType::SmallInt, 0},
                  {QStringLiteral("NRO_PRES"), db::FieldType::FixedChar, 20},
                  {QStringLiteral("FEC_INIC"), db::FieldType::DateTime, 0},
                  {QStringLiteral("FEC_FINA"), db::FieldType::DateTime, 0},
                  text("DtfNmbEmple", 25), text("DtfApeEmpl", 25), text("DtfNmbSucur", 40), text("DtfNmbProye", 40),
                  text("DtfNmbAreas", 40), text("DtfNmbCodCcos", 40)};
    const QStringList branches = {QStringLiteral("Bogotá - Sede Principal"), QStringLiteral("Cali - Granada"),
                                  QStringLiteral("Medellín - El Poblado")};
    for (int i = 0; i < kRows; ++i) {
        const QDate from(2024, 1 + i % 12, 1);
        rs.rows.push_back({79000000.0 + i, QStringLiteral("5-%1").arg(i, 4, 10, QLatin1Char('0')), 2 + i % 3, 10 + i % 4,
                           20 + i % 5, i % 2 ? 40.0 : 60.0, 10 * (1 + i % 4),
                           i % 3 ? QVariant() : QVariant(QStringLiteral("PRES-2024-%1").arg(i % 1000)),
                           QDateTime(from, QTime(0, 0)), QDateTime(from.addMonths(1).addDays(-1), QTime(0, 0)),
                           QStringLiteral("Carlos Andrés"), QStringLiteral("Rodríguez Gómez"), branches[i % 3],
                           QStringLiteral("Apertura Tienda Unicentro"), QStringLiteral("Gerencia General"),
                           QStringLiteral("Administración")});
    }
    return rs;
}

QString outputPath(const char *name)
{
    return QDir::temp().filePath(QStringLiteral("bench_report_%1_%2.pdf").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid()));
}

report::ValueHandler handler()
{
    return nmDiZemValueHandler([] { return QStringLiteral("QNmDiZem"); }, [] { return QStringLiteral("DEMO"); });
}

void reportOurs(benchmark::State &state)
{
    db::DataSet companies, rows;
    companies.setRowSet(companyRows());
    companies.open();
    rows.setRowSet(distributionRows());
    rows.open();
    report::Report report = makeNmDiZemReport(companies, rows, handler());
    const QString path = outputPath("ours");
    for (auto _ : state) {
        report.prepare();
        report.exportToPdf(path);
    }
    state.counters["pages"] = double(report.prepared().pages.size());
    QFile::remove(path);
}

// The same pages drawn straight from the layout's places with QPainter::drawText, the texts
// read from the rows and put together by hand.
class RawPages {
public:
    RawPages() : m_layout(nmDiZemLayout()), m_rows(distributionRows()), m_company(companyRows())
    {
        m_logo = QImage::fromData(m_company.rows[0][2].toByteArray());
        for (size_t c = 0; c < m_rows.columns.size(); ++c)
            m_column[m_rows.columns[c].name] = int(c);
    }

    void write(const QString &path)
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter p(&writer);
        m_k = 300 / 25.4;
        const report::PageLayout &page = m_layout.page;
        const report::BandLayout &header = m_layout.bands[0], &record = m_layout.bands[1], &summary = m_layout.bands[2],
                                 &footer = m_layout.bands[3];
        const double left = page.margins.left();
        const double footerTop = page.size().height() - page.margins.bottom() - footer.height;
        int pageNo = 1;
        double y = drawHeader(p, header, pageNo);
        for (size_t r = 0; r < m_rows.rows.size(); ++r) {
            if (y + record.height > footerTop) {
                drawFooter(p, footer, footerTop);
                writer.newPage();
                y = drawHeader(p, header, ++pageNo);
            }
            const db::Row &row = m_rows.rows[r];
            for (const report::ObjectLayout &o : record.objects)
                drawText(p, o, left, y, recordText(o, row));
            p.setPen(QPen(Qt::black, record.frameWidth * m_k));
            p.drawRect(mm(QRectF(left, y, page.bandWidth(), record.height)));
            y += record.height;
        }
        if (y + summary.height > footerTop) {
            drawFooter(p, footer, footerTop);
            writer.newPage();
            y = drawHeader(p, header, ++pageNo);
        }
        drawText(p, summary.objects[0], left, y, summary.objects[0].text);
        drawText(p, summary.objects[1], left, y, QString::number(m_rows.rows.size()));
        drawFooter(p, footer, footerTop);
    }

private:
    QRectF mm(const QRectF &r) const { return QRectF(r.x() * m_k, r.y() * m_k, r.width() * m_k, r.height() * m_k); }

    void drawText(QPainter &p, const report::ObjectLayout &o, double left, double top, const QString &text)
    {
        QFont font(o.font.family);
        font.setPointSizeF(o.font.pointSize);
        font.setBold(o.font.bold);
        font.setItalic(o.font.italic);
        p.setFont(font);
        p.setPen(Qt::black);
        int flags = Qt::TextWordWrap;
        flags |= o.hAlign == report::HAlign::Right ? Qt::AlignRight : o.hAlign == report::HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        flags |= o.vAlign == report::VAlign::Center ? Qt::AlignVCenter : Qt::AlignTop;
        p.drawText(mm(o.rect.translated(left, top).marginsRemoved(o.padding)), flags, text);
    }

    QString cell(const db::Row &row, const char *name) const
    {
        return db::valueToText(row[size_t(m_column.value(QString::fromLatin1(name)))]);
    }

    QString recordText(const report::ObjectLayout &o, const db::Row &row) const
    {
        static const QRegularExpression field(QStringLiteral("^\\[QryNmDiZem\\.\"(\\w+)\"\\](.*)$"));
        if (o.name == QLatin1String("MemNombre"))
            return (cell(row, "DtfNmbEmple").trimmed() + u' ' + cell(row, "DtfApeEmpl").trimmed()).trimmed();
        const auto m = field.match(o.text);
        if (!m.hasMatch())
            return o.text;
        const QVariant &v = row[size_t(m_column.value(m.captured(1)))];
        return (v.isNull() ? QString() : db::valueToText(v)) + m.captured(2);
    }

    double drawHeader(QPainter &p, const report::BandLayout &header, int pageNo)
    {
        const double left = m_layout.page.margins.left(), top = m_layout.page.margins.top();
        const QString date = core::dateTimeToText(QDateTime(QDate::currentDate(), QTime(0, 0)));
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        for (const report::ObjectLayout &o : header.objects) {
            if (o.kind == report::ObjectKind::Picture) {
                const QRectF frame = mm(o.rect.translated(left, top));
                p.fillRect(frame, Qt::white);
                QSizeF size = m_logo.size();
                size.scale(frame.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), size);
                target.moveCenter(frame.center());
                p.drawImage(target, m_logo);
                continue;
            }
            QString text = o.text;
            text.replace(QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"), m_company.rows[0][0].toString());
            text.replace(QStringLiteral("[QryGnEmpre.\"NIT_EMPR\"]"), m_company.rows[0][1].toString());
            text.replace(QStringLiteral("[PAGE#]"), QString::number(pageNo));
            text.replace(QStringLiteral("[DATE]"), date);
            text.replace(QStringLiteral("[TIME]"), time);
            drawText(p, o, left, top, text);
        }
        return top + header.height;
    }

    void drawFooter(QPainter &p, const report::BandLayout &footer, double top)
    {
        for (const report::ObjectLayout &o : footer.objects) {
            QString text = o.text;
            text.replace(QStringLiteral("[gStNomProg]"), QStringLiteral("QNmDiZem"));
            text.replace(QStringLiteral("[gStCodUsua]"), QStringLiteral("DEMO"));
            drawText(p, o, m_layout.page.margins.left(), top, text);
        }
    }

    report::Layout m_layout;
    db::RowSet m_rows;
    db::RowSet m_company;
    QImage m_logo;
    QHash<QString, int> m_column;
    double m_k = 1;
};

void reportRaw(benchmark::State &state)
{
    RawPages pages;
    const QString path = outputPath("raw");
    for (auto _ : state)
        pages.write(path);
    QFile::remove(path);
}

} // namespace

BENCHMARK(reportOurs)->Name("report_10000_rows_pdf/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reportRaw)->Name("report_10000_rows_pdf/raw")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 2.0);
}
