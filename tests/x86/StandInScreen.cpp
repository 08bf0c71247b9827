// The screen classes of the 32-bit build: plain Qt objects under the names the load gives the
// real ones, so that the entries' tests see what was created, released and resized without the
// data module, the form and the dialog (and the server and database behind them).
#include "plugin/ScreenFactories.h"

#include <QWidget>

namespace cnmdizem {

namespace {

ScreenFactory namedObject(const char *name)
{
    return {[name](QObject *owner) -> QObject * {
                auto *object = new QObject(owner);
                object->setObjectName(QString::fromLatin1(name));
                return object;
            },
            {},
            {},
            {}};
}

// A widget takes no QObject as Qt parent: the release frees it, as it frees the real form.
ScreenFactory formWidget()
{
    return {[](QObject *) -> QObject * {
                auto *form = new QWidget;
                form->setObjectName(QStringLiteral("FrmNmDiZem"));
                return form;
            },
            {},
            {},
            {}};
}

QWidget &asWidget(QObject *form)
{
    return *static_cast<QWidget *>(form);
}

} // namespace

void installScreenFactories(ScreenObjects &objects, RememberedForm &form)
{
    objects.setFactory(ScreenSlot::DataModule, namedObject("DtmNmDiZem"));
    objects.setFactory(ScreenSlot::GenericDataModule, namedObject("DtmGnLibre"));
    objects.setFactory(ScreenSlot::Form, formWidget());
    objects.setFactory(ScreenSlot::Capture, namedObject("Captura"));
    form.setResize({[](QObject *f, qint32 width, qint32 height) { asWidget(f).resize(width, height); },
                    [](QObject *f, qint32 height) { asWidget(f).resize(asWidget(f).width(), height); }});
}

} // namespace cnmdizem
