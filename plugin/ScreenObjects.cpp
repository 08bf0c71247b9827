/*
 * Creates the screen objects one slot at a time from the factories given to setFactory, and frees
 * them by a separate order of steps. Both orders come from kScreenOrder, which is checked at
 * compile time. Each entry watches its instance through a QPointer, so an object that its owner
 * frees first is skipped at release. RememberedForm watches the form in the same way, apart from
 * the slots, and passes resizes to it.
 */
#include "plugin/ScreenObjects.h"
#include "plugin/Texts.h"

#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/core/Texts.h"
#include "platform/ui/Guard.h"

#include <QWidget>
#include <limits>
#include <memory>

namespace cnmdizem {

namespace {

// The screen objects in creation order, each with its step in the release. The data modules
// come first, so that the windows' creation handlers find them; the windows go first, the form
// before the dialog, so that nothing is freed while a window still uses it.
struct SlotOrder {
    ScreenSlot slot;
    int releaseStep; // 1: released first
};
// A fifth slot needs the array sizes here, in releaseOrder, in eachStepOnce and in m_entries
// raised together, and the upper limit of 4 in the check.
constexpr std::array<SlotOrder, 4> kScreenOrder{{
    {ScreenSlot::DataModule, 3},
    {ScreenSlot::GenericDataModule, 4},
    {ScreenSlot::Form, 1},
    {ScreenSlot::Capture, 2},
}};

// Step n goes to index n - 1: DataModule has step 3 and lands at index 2, which gives Form,
// Capture, DataModule, GenericDataModule.
constexpr std::array<ScreenSlot, 4> releaseOrder()
{
    std::array<ScreenSlot, 4> order{};
    for (const SlotOrder &entry : kScreenOrder)
        order[std::size_t(entry.releaseStep - 1)] = entry.slot;
    return order;
}

// The range is tested before the step is used as an index. Steps 1, 1, 2, 3 would fail at the
// second entry, which finds its place already counted.
constexpr bool eachStepOnce()
{
    std::array<int, 4> taken{};
    for (const SlotOrder &entry : kScreenOrder)
        if (entry.releaseStep < 1 || entry.releaseStep > 4 || taken[std::size_t(entry.releaseStep - 1)]++ > 0)
            return false;
    return true;
}
static_assert(eachStepOnce(), "every screen object has its own step in the release");

// Converts in 64 bits first, so that 2147483648 is refused here instead of wrapping to a negative
// size.
qint32 toInt32(const QString &text)
{
    const qint64 value = core::textToInteger(text);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw core::ConversionError(core::texts::notAnInteger(text));
    return qint32(value);
}

} // namespace

ScreenObjects::Entry &ScreenObjects::entry(ScreenSlot slot)
{
    return m_entries[std::size_t(slot)];
}

void ScreenObjects::setFactory(ScreenSlot slot, ScreenFactory factory)
{
    entry(slot).factory = std::move(factory);
}

QObject *ScreenObjects::instance(ScreenSlot slot) const
{
    return m_entries[std::size_t(slot)].instance.data();
}

void ScreenObjects::create(QObject *owner)
{
    release();
    for (const SlotOrder &order : kScreenOrder) {
        Entry &e = entry(order.slot);
        if (!e.factory.construct)
            continue;
        // Holds the instance until its start has succeeded; an error before that frees it.
        std::unique_ptr<QObject> created(e.factory.construct(owner));
        if (!created)
            throw core::Error(texts::screenObjectNotCreated());
        e.instance = created.get();
        if (e.factory.bind)
            e.factory.bind(created.get());
        try {
            if (e.factory.start)
                e.factory.start(created.get());
        } catch (...) {
            // The failed instance goes; those created before it stay for the unload.
            if (e.factory.bind)
                e.factory.bind(nullptr);
            // The reference and the entry are cleared while the instance still exists; created
            // frees it as the rethrow leaves the loop.
            e.instance = nullptr;
            throw;
        }
        created.release();  // from here on the owner and release() hold it
    }
}

void ScreenObjects::release()
{
    for (ScreenSlot slot : releaseOrder())
        releaseSlot(slot);
}

void ScreenObjects::releaseSlot(ScreenSlot slot)
{
    Entry &e = entry(slot);
    if (!e.instance)
        return;
    ui::guarded([&e] {
        if (e.factory.close)
            e.factory.close(e.instance.data());
        else if (auto *widget = qobject_cast<QWidget *>(e.instance.data()))
            widget->close();
    });
    if (!e.instance)  // its closing freed it
        return;
    // The entry is emptied before the delete, so instance() already answers null while the
    // destructor runs.
    QObject *instance = e.instance.data();
    e.instance = nullptr;
    delete instance;
    if (e.factory.bind)
        e.factory.bind(nullptr);
}

void RememberedForm::setResize(FormResize resize)
{
    m_resize = std::move(resize);
}

void RememberedForm::remember(QObject *form)
{
    m_form = form;
}

quintptr RememberedForm::windowHandle() const
{
    if (auto *widget = qobject_cast<QWidget *>(m_form.data()))
        return quintptr(widget->winId());
    return 0;
}

void RememberedForm::cambiarTamano(qint32 width, qint32 height) const
{
    if (m_form && m_resize.cambiarTamano)
        m_resize.cambiarTamano(m_form.data(), width, height);
}

void RememberedForm::cambiarAltura(qint32 height) const
{
    if (m_form && m_resize.cambiarAltura)
        m_resize.cambiarAltura(m_form.data(), height);
}

void RememberedForm::cambiarTamano(const QString &width, const QString &height) const
{
    // Separate statements fix the order of conversion, which call arguments would not. A bad text
    // raises even when no form is remembered.
    const qint32 first = toInt32(width);
    const qint32 second = toInt32(height);
    cambiarTamano(first, second);
}

} // namespace cnmdizem
