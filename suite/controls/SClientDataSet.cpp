#include "suite/controls/SClientDataSet.h"
