/*
 * Serves preview pages on demand from a report that is never held whole. Construction streams all
 * pages into a sink that drops them and records where each starts; later requests resume the
 * stream from such a start. The input is built anew for each walk but with one fixed preparation
 * time, so a page made again carries the same time.
 */
#include "platform/report/PreviewPages.h"

namespace report {

namespace {

// Counts the pages and keeps none.
class Discard final : public PageSink {
public:
    bool take(PreparedPage &&) override { return true; }
};

// Hands each page to a visitor while it asks for more.
class Visit final : public PageSink {
public:
    explicit Visit(const std::function<bool(PreparedPage &&)> &visit) : m_visit(visit) {}
    bool take(PreparedPage &&page) override { return m_visit(std::move(page)); }

private:
    // A reference, so the function passed in must outlive the sink; visitFrom keeps it in a local
    // for that.
    const std::function<bool(PreparedPage &&)> &m_visit;
};

} // namespace

PreviewPages::PreviewPages(Report &report) : m_report(report), m_preparedAt(report.now())
{
    detail::PrepareInput counting = input();
    counting.pageStarts = [this](int number, const detail::PageStart &start) {
        // Starts are taken in sequence alone, which keeps page n at index n - 1.
        if (number == count() + 1)
            m_starts.push_back(start);
    };
    Discard discard;
    detail::streamPages(counting, discard);
}

detail::PrepareInput PreviewPages::input() const
{
    return detail::PrepareInput{m_report.m_layout,
                                [this](const QString &alias) { return m_report.dataSet(alias); },
                                m_report.m_valueHandler, m_preparedAt, m_noProgress};
}

void PreviewPages::keep(std::shared_ptr<const PreparedPage> page)
{
    m_kept.push_front(std::move(page));
    if (m_kept.size() > kKept)
        m_kept.pop_back();
}

std::shared_ptr<const PreparedPage> PreviewPages::page(int number)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if ((*it)->number == number) {
            // Copied before the erase, which destroys the deque's own pointer; keep then puts the
            // page back in front.
            std::shared_ptr<const PreparedPage> found = *it;
            m_kept.erase(it);
            keep(found);
            return found;
        }
    }
    std::shared_ptr<const PreparedPage> made;
    // Returning false ends the walk after the one page wanted.
    visitFrom(number, [&made](const PreparedPage &page) {
        made = std::make_shared<const PreparedPage>(page);
        return false;
    });
    keep(made);
    return made;
}

void PreviewPages::visitFrom(int number, const std::function<bool(const PreparedPage &page)> &visit)
{
    // Throws std::out_of_range for a number outside 1 to count().
    const detail::PageStart &start = m_starts.at(static_cast<size_t>(number - 1));
    const std::function<bool(PreparedPage &&)> each = [&visit](PreparedPage &&page) { return visit(page); };
    Visit sink(each);
    detail::streamPagesFrom(input(), sink, number, start, count());
}

} // namespace report
