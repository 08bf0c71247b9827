#pragma once
// Private to the report engine: the pages of the preview. Opening counts the pages in one
// walk over the rows, keeping none, and notes where each begins; a page is then prepared
// again from its beginning when it is shown, and the few shown last are kept.
// Threading: the user-interface thread. Ownership: the report is the caller's and must
// outlive this; its datasets must keep the rows they held when the pages were counted.
#include "platform/report/Engine.h"

#include <deque>
#include <memory>

namespace report {

class PreviewPages {
public:
    explicit PreviewPages(Report &report);

    int count() const { return static_cast<int>(m_starts.size()); }
    // The page (1-based, within count()); kept while it is among the last shown.
    std::shared_ptr<const PreparedPage> page(int number);
    // Visits the pages from `number` to the last, in order, made in one walk; stops when
    // `visit` returns false.
    void visitFrom(int number, const std::function<bool(const PreparedPage &page)> &visit);

private:
    detail::PrepareInput input() const;
    void keep(std::shared_ptr<const PreparedPage> page);

    static constexpr size_t kKept = 3; // the page shown and its neighbours
    Report &m_report;
    QDateTime m_preparedAt;
    std::vector<detail::PageStart> m_starts; // by page number - 1
    std::deque<std::shared_ptr<const PreparedPage>> m_kept; // the last shown first
    Progress m_noProgress;
};

} // namespace report
