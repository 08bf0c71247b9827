/*
 * Defines the abstract writer's virtual destructor out of line.
 */
#include "exchange/SheetWriter.h"

namespace exchange {

SheetWriter::~SheetWriter() = default;

} // namespace exchange
