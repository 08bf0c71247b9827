#pragma once
// Where the plug-in's screen classes are plugged into the load: the data module DtmNmDiZem,
// the framework's DtmGnLibre, the form FrmNmDiZem with its resize, and the capture dialog Captura.
// Threading: the host's user-interface thread, once, before the first load.
#include "plugin/ScreenObjects.h"

namespace cnmdizem {

void installScreenFactories(ScreenObjects &objects, RememberedForm &form);

} // namespace cnmdizem
