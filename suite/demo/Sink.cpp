#include "suite/demo/Sink.h"

namespace demo {

Sink::~Sink() = default;

} // namespace demo
