#pragma once
// The plug-in's four screen objects, created by the load and released by the unload, and the
// form that the resize entries and the window handle act on.
// Threading: the host's user-interface thread only.
// Ownership: the owner given to create() (the application object) owns the instances;
// ScreenObjects only frees them at release, once each, and forgets those the owner freed first.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

namespace cnmdizem {

// How one screen object comes to be, and goes. construct builds the instance without running its
// creation handlers; bind sets the module-wide reference (nullptr unsets it); start runs the
// creation handlers, which already find the instance through its reference; close runs its
// closing handlers before the release frees it (empty: a widget is closed with QWidget::close).
// bind, start and close may be empty.
struct ScreenFactory {
    std::function<QObject *(QObject *owner)> construct;
    std::function<void(QObject *instance)> bind;
    std::function<void(QObject *instance)> start;
    std::function<void(QObject *instance)> close;
};

// The four screen objects; the order in which they are created and released is one table in
// ScreenObjects.cpp.
enum class ScreenSlot { DataModule, GenericDataModule, Form, Capture };

class ScreenObjects {
public:
    // A slot without a factory stays empty.
    void setFactory(ScreenSlot slot, ScreenFactory factory);

    // Creates the slots in creation order, each with owner. When one fails, its reference is
    // unset, its instance freed, the earlier ones kept, and the error passed on. Instances left
    // by an earlier create are released first.
    void create(QObject *owner);
    // Frees the instances in release order, each only when set (a window is closed first, its
    // closing handlers run), and unsets their references. An error of a closing is shown, and
    // its instance freed all the same: nothing of the plug-in outlives the release.
    void release();

    QObject *instance(ScreenSlot slot) const;

private:
    struct Entry {
        ScreenFactory factory;
        QPointer<QObject> instance;
    };
    Entry &entry(ScreenSlot slot);
    void releaseSlot(ScreenSlot slot);

    std::array<Entry, 4> m_entries;
};

// The form's own resize, as the base form offers it.
struct FormResize {
    std::function<void(QObject *form, qint32 width, qint32 height)> cambiarTamano;
    std::function<void(QObject *form, qint32 height)> cambiarAltura;
};

// The fifth reference: the form remembered by the load for the resize entries.
class RememberedForm {
public:
    void setResize(FormResize resize);
    // nullptr forgets.
    void remember(QObject *form);

    // The form's native window handle, the window created when it has none yet; 0 without a form.
    quintptr windowHandle() const;

    // Without a remembered form these do nothing.
    void cambiarTamano(qint32 width, qint32 height) const;
    void cambiarAltura(qint32 height) const;
    // Converts the first, then the second text before anything is resized: a text that is not a
    // 32-bit whole number raises core::ConversionError and nothing is resized.
    void cambiarTamano(const QString &width, const QString &height) const;

private:
    QPointer<QObject> m_form;
    FormResize m_resize;
};

} // namespace cnmdizem
