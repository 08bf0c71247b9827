/*
 * Looks up prepared objects and bands by name with linear scans in page order; the pointers
 * returned lead into the page's own vector.
 */
#include "platform/report/Prepared.h"

namespace report {

PageSink::~PageSink() = default;

const PreparedObject *PreparedPage::find(const QString &name, int nth) const
{
    // The count drops on a name match alone, so nth = 1 passes the first match and returns the
    // second.
    for (const PreparedObject &o : objects)
        if (o.name == name && nth-- == 0)
            return &o;
    return nullptr;
}

std::vector<const PreparedObject *> PreparedPage::findAll(const QString &name) const
{
    std::vector<const PreparedObject *> out;
    for (const PreparedObject &o : objects)
        if (o.name == name)
            out.push_back(&o);
    return out;
}

int PreparedPage::countBands(const QString &name) const
{
    int n = 0;
    for (const PreparedBand &b : bands)
        n += b.name == name ? 1 : 0;
    return n;
}

} // namespace report
