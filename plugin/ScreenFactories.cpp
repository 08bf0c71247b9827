#include "plugin/ScreenFactories.h"

namespace cnmdizem {

// None of the four screen classes is built into the library yet: every slot stays empty, so a
// load creates nothing and returns 0 as window handle, and the resize entries find no form.
void installScreenFactories(ScreenObjects &, RememberedForm &)
{
}

} // namespace cnmdizem
