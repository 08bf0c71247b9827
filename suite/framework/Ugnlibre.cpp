#include "suite/framework/Ugnlibre.h"
