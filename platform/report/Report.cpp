#include "platform/report/Report.h"
#include "platform/report/Texts.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Render.h"
#include "platform/core/Error.h"
#include "platform/ui/DialogService.h"

namespace report {

Report::Report() = default;
Report::Report(Layout layout) : m_layout(std::move(layout)) {}
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;
Report::~Report() = default;

void Report::setLayout(Layout layout)
{
    m_layout = std::move(layout);
    m_prepared.reset();
}

void Report::setPageLayout(const PageLayout &page)
{
    m_layout.page = page;
    m_prepared.reset();
}

void Report::setDataSet(const QString &alias, db::DataSet *dataSet)
{
    if (dataSet)
        m_dataSets[alias.toUpper()] = dataSet;
    else
        m_dataSets.erase(alias.toUpper());
}

db::DataSet *Report::dataSet(const QString &alias) const
{
    const auto it = m_dataSets.find(alias.toUpper());
    return it == m_dataSets.end() ? nullptr : it->second;
}

const PreparedReport &Report::prepare(const Progress &progress)
{
    m_prepared.reset();
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const detail::PrepareInput input{m_layout, [this](const QString &alias) { return dataSet(alias); },
                                     m_valueHandler, now, progress};
    m_prepared = std::make_unique<PreparedReport>(detail::prepareReport(input));
    return *m_prepared;
}

const PreparedReport &Report::prepared() const
{
    if (!m_prepared)
        throw core::Error(texts::notPrepared(m_layout.name));
    return *m_prepared;
}

void Report::exportToPdf(const QString &path, const Progress &progress, const PdfOptions &options)
{
    if (!m_prepared)
        prepare();
    writePdf(*m_prepared, path, progress, options);
}

QStringList Report::exportToJpeg(const QString &path, const Progress &progress, const JpegOptions &options)
{
    if (!m_prepared)
        prepare();
    return writeJpeg(*m_prepared, path, progress, options);
}

void Report::print(QPrinter &printer, const Progress &progress)
{
    if (!m_prepared)
        prepare();
    printPages(*m_prepared, printer, progress);
}

int Report::showPreview(QWidget *parent)
{
    prepare();
    PreviewWindow window(*this, parent);
    return ui::dialogs().execModal(window);
}

} // namespace report
