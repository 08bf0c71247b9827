#include "suite/framework/Ugnnorma.h"
