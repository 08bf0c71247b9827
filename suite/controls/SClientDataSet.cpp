/*
 * Names the dataset when it is built; the rest is inherited or inline.
 */
#include "suite/controls/SClientDataSet.h"

SClientDataSet::SClientDataSet(const QString &name)
{
    setName(name);
}

SClientDataSet::~SClientDataSet() = default;
