#include "platform/core/InternedText.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

namespace {

// Column names and the like: a few hundred in a process; the bounds only stop a client that
// makes up names without end from growing the table without end.
constexpr qsizetype kLongestKept = 128;
constexpr qsizetype kMostKept = 4096;

struct Interned {
    std::mutex mutex;
    std::vector<std::unique_ptr<char16_t[]>> characters;
    QHash<QStringView, QString> texts; // keyed by views of the kept characters
};

// Never destroyed: its texts may be copied until the process ends.
Interned &interned()
{
    static auto *all = new Interned;
    return *all;
}

} // namespace

QString internedText(QStringView text)
{
    if (text.isEmpty() || text.size() > kLongestKept)
        return text.toString();
    Interned &all = interned();
    const std::lock_guard<std::mutex> guard(all.mutex);
    if (const auto found = all.texts.constFind(text); found != all.texts.constEnd())
        return found.value();
    if (all.texts.size() >= kMostKept)
        return text.toString();
    // Ended by a zero like any QString's characters (make_unique zeroes them), for a reader
    // of constData() that looks for it.
    auto &kept = all.characters.emplace_back(std::make_unique<char16_t[]>(size_t(text.size()) + 1));
    std::copy(text.utf16(), text.utf16() + text.size(), kept.get());
    const QStringView view(kept.get(), text.size());
    const QString shared = QString::fromRawData(reinterpret_cast<const QChar *>(kept.get()), text.size());
    all.texts.insert(view, shared);
    return shared;
}

} // namespace core
