// The distribution report written to PDF as the screen writes it: the data module's rows of
// company 5 with their derived names (worked out by the module's point queries as the report
// reads them), beside a plain QPainter loop that draws the same texts at the same places on
// the same pages of a PDF; and the same print with its pages made and none written, the part
// of it that is not writing. Then the peak memory of one report of 50 000 and of 200 000
// rows, each in a child process of its own (the kernel's VmHWM), beside the peak of the same
// child once its rows are open and before the report starts.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "store/DNmDiZem.h"
#include "tests/support/StubScreen.h"
#include "report/NmDiZemReport.h"
#include "platform/report/Report.h"
#include "platform/db/DataSet.h"
#include "platform/db/Value.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRows = 10000;
const int kMemoryRows[] = {50000, 200000};

QString database(int rows) { return bench::generatedDatabase(rows, rows); }

// The columns the layout prints, stored and derived.
const char *const kPrinted[] = {"COD_EMPL",    "NRO_CONT",   "ARB_SUCU",    "ARB_PROY",    "ARB_AREA",
                                "DIS_PORC",    "COD_CCOS",   "NRO_PRES",    "FEC_INIC",    "FEC_FINA",
                                "DtfNmbEmple", "DtfApeEmpl", "DtfNmbSucur", "DtfNmbProye", "DtfNmbAreas",
                                "DtfNmbCodCcos"};

// The screen as the report meets it: the program and user it prints, switches that do
// nothing (the stand-in of the module session records every switch, a list as long as the
// rows walked, which is no part of a report's memory).
class QuietScreen final : public DistributionScreen {
public:
    QString treeEditorText(TreeEditor) const override { return {}; }
    void CambiarTipo(qint16) override {}
    void ActivarCentrodeCosto(bool) override {}
    QString getNomProg() const override { return QStringLiteral("QNmDiZem"); }
    QString getCodiUsua() const override { return QStringLiteral("DEMO"); }
};

// The data module on the file with company 5's rows open, as the screen holds them, and the
// company row the header prints.
class ModuleRows {
public:
    explicit ModuleRows(const QString &path) : m_session(path), m_companies(QStringLiteral("CdsGnEmpre"))
    {
        m_session.module().setScreen(&m_screen);
        m_companies.setProviderName(QStringLiteral("DtsPGnEmpre"));
        m_companies.setSql({QStringLiteral("SELECT * FROM GN_EMPRE WHERE COD_EMPR = %1").arg(bench::kCompany)});
        m_companies.setRemoteServer(&m_session.server());
        m_companies.open();
        m_session.module().setCompanyDataSet(&m_companies);
        rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = %1 ORDER BY RMT_DISE").arg(bench::kCompany)});
        rows().open();
    }
    ~ModuleRows()
    {
        m_session.module().setCompanyDataSet(nullptr);
        m_session.module().setScreen(&m_session.screen());
    }

    SClientDataSet &rows() const { return m_session.module().QryNmDiZem; }
    db::DataSet &companies() { return m_companies; }
    report::Report &report() const { return *m_session.module().frxNmDiZem(); }

private:
    QuietScreen m_screen;
    bench::ModuleSession m_session;
    SClientDataSet m_companies;
};

// The rows as values, derived names included, read once from the module: what the plain loop
// draws.
db::RowSet printedRows(ModuleRows &module)
{
    db::RowSet rs;
    SClientDataSet &rows = module.rows();
    std::vector<db::Field *> fields;
    for (const char *name : kPrinted) {
        fields.push_back(&rows.fieldByName(QString::fromLatin1(name)));
        rs.columns.push_back({QString::fromLatin1(name), db::FieldType::String, 0});
    }
    for (int r = 0; r < rows.recordCount(); ++r) {
        db::Row row;
        for (db::Field *field : fields)
            row.push_back(rows.valueAt(r, *field));
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

db::RowSet companyRow(db::DataSet &companies)
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("NOM_EMPR"), db::FieldType::String, 60},
                  {QStringLiteral("NIT_EMPR"), db::FieldType::String, 20},
                  {QStringLiteral("BMP_REPO"), db::FieldType::Blob, 0}};
    rs.rows = {{companies.fieldByName(QStringLiteral("NOM_EMPR")).asString(),
                companies.fieldByName(QStringLiteral("NIT_EMPR")).asString(),
                companies.fieldByName(QStringLiteral("BMP_REPO")).value()}};
    return rs;
}

QString outputPath(const char *name)
{
    return QDir::temp().filePath(QStringLiteral("bench_report_%1_%2.pdf").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid()));
}

// The whole print the user waits for: the report over the rows the module holds, their
// derived names worked out afresh as on a first print, written to the PDF file.
void reportOurs(benchmark::State &state)
{
    try {
        ModuleRows module(database(kRows));
        const QString path = outputPath("ours");
        for (auto _ : state) {
            state.PauseTiming();
            module.rows().invalidateCalculated();
            state.ResumeTiming();
            module.report().exportToPdf(path);
        }
        state.counters["rows"] = module.rows().recordCount();
        QFile::remove(path);
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// Takes each page and lets it go.
class PageDropper final : public report::PageSink {
public:
    bool take(report::PreparedPage &&) override { return true; }
};

// The print without its output: reading the rows and laying out their pages. What `ours`
// takes beyond this is writing them.
void reportPagesOnly(benchmark::State &state)
{
    try {
        ModuleRows module(database(kRows));
        PageDropper dropper;
        int pages = 0;
        for (auto _ : state) {
            state.PauseTiming();
            module.rows().invalidateCalculated();
            state.ResumeTiming();
            pages = module.report().streamPages(dropper);
        }
        state.counters["pages"] = pages;
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// The same pages drawn straight from the layout's places with QPainter::drawText, the texts
// read from the rows and put together by hand.
class RawPages {
public:
    RawPages(db::RowSet rows, db::RowSet company)
        : m_layout(nmDiZemLayout()), m_rows(std::move(rows)), m_company(std::move(company))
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
    try {
        ModuleRows module(database(kRows));
        RawPages pages(printedRows(module), companyRow(module.companies()));
        const QString path = outputPath("raw");
        for (auto _ : state)
            pages.write(path);
        QFile::remove(path);
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// The peak resident size of this process's memory, in kilobytes. VmHWM, not getrusage's
// ru_maxrss: Linux carries ru_maxrss over from the parent through fork and exec, so a child
// would start at the parent's peak.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child's part: one report of the rows of the file to a PDF, and the peaks before and
// after it on standard output.
int measureOnce(const QString &path)
{
    ModuleRows module(path);
    const long open = peakKilobytes();
    const QString pdf = outputPath("memory");
    module.report().exportToPdf(pdf);
    const long peak = peakKilobytes();
    QFile::remove(pdf);
    std::printf("%d %ld %ld\n", module.rows().recordCount(), open, peak);
    return 0;
}

// Each size in a fresh process, so that no peak of an earlier run is counted.
void printPeakMemory()
{
    std::printf("\n%-28s %10s %16s %16s %14s\n", "report to PDF, peak memory", "rows", "rows open (MB)",
                "with report (MB)", "report (MB)");
    for (const int rows : kMemoryRows) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-memory-of=") + database(rows)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("%-28s %10d   failed\n", "", rows);
            continue;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 3)
            continue;
        const double open = figures[1].toDouble() / 1024, peak = figures[2].toDouble() / 1024;
        std::printf("%-28s %10d %16.1f %16.1f %14.1f\n", "", figures[0].toInt(), open, peak, peak - open);
    }
}

} // namespace

BENCHMARK(reportOurs)->Name("report_10000_module_rows_pdf/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reportPagesOnly)->Name("report_10000_module_rows_pdf/pages_only")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reportRaw)->Name("report_10000_module_rows_pdf/raw")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *const kMemoryOption = "--peak-memory-of=";
    if (argc == 2 && std::strncmp(argv[1], kMemoryOption, std::strlen(kMemoryOption)) == 0) {
        try {
            return measureOnce(QString::fromLocal8Bit(argv[1] + std::strlen(kMemoryOption)));
        } catch (const core::Error &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    const int result = bench::runAndCompare(argc, argv, 2.0);
    printPeakMemory();
    return result;
}
