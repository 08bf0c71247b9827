#include "plugin/ScreenFactories.h"

#include "capture/DLLUFORM.h"
#include "screen/UNmDiZem.h"
#include "store/DNmDiZem.h"
#include "suite/framework/Ugnlibre.h"

namespace cnmdizem {

namespace {

// The data modules set their references first thing in their constructors, where their
// creation handlers run too; bind only unsets them again.
ScreenFactory dataModuleFactory()
{
    return {[](QObject *owner) -> QObject * { return new TDtmNmDiZem(owner); },
            [](QObject *instance) { DtmNmDiZem = static_cast<TDtmNmDiZem *>(instance); },
            {},
            {}};
}

ScreenFactory genericDataModuleFactory()
{
    return {[](QObject *owner) -> QObject * { return new TDtmGnLibre(owner); },
            [](QObject *instance) { DtmGnLibre = static_cast<TDtmGnLibre *>(instance); },
            {},
            {}};
}

// A widget takes no QObject as Qt parent: the base form holds a token under the owner that
// releases it, and deleting the form (the unload) takes the token with it, so it goes once.
// The unload cannot stay open: a row being edited is saved or dropped before the form goes.
ScreenFactory formFactory()
{
    return {[](QObject *owner) -> QObject * { return new TFrmNmDiZem(owner); },
            [](QObject *instance) { FrmNmDiZem = static_cast<TFrmNmDiZem *>(instance); },
            [](QObject *instance) { static_cast<TFrmNmDiZem *>(instance)->FormCreate(); },
            [](QObject *instance) { static_cast<TFrmNmDiZem *>(instance)->cerrarAlDescargar(); }};
}

// As the form: the dialog holds a token under the owner, and the unload's delete of the dialog
// takes the token with it. The dialog has no creation handler.
ScreenFactory captureFactory()
{
    return {[](QObject *owner) -> QObject * { return new TCaptura(owner); },
            [](QObject *instance) { Captura = static_cast<TCaptura *>(instance); },
            {},
            {}};
}

TfrmFormaMaestro &asForm(QObject *form)
{
    return *static_cast<TfrmFormaMaestro *>(form);
}

} // namespace

void installScreenFactories(ScreenObjects &objects, RememberedForm &form)
{
    objects.setFactory(ScreenSlot::DataModule, dataModuleFactory());
    objects.setFactory(ScreenSlot::GenericDataModule, genericDataModuleFactory());
    objects.setFactory(ScreenSlot::Form, formFactory());
    objects.setFactory(ScreenSlot::Capture, captureFactory());
    form.setResize({[](QObject *f, qint32 width, qint32 height) { asForm(f).CambiarTamano(width, height); },
                    [](QObject *f, qint32 height) { asForm(f).CambiarAltura(height); }});
}

} // namespace cnmdizem
