#include "suite/framework/Ugnlibre.h"
#include "suite/framework/Texts.h"
#include "platform/core/Error.h"

TDtmGnLibre *DtmGnLibre = nullptr;

TDtmGnLibre::TDtmGnLibre(QObject *owner) : ui::DataModule(owner)
{
    DtmGnLibre = this;
    setObjectName(QStringLiteral("DtmGnLibre"));
}

TDtmGnLibre::~TDtmGnLibre()
{
    if (DtmGnLibre == this)
        DtmGnLibre = nullptr;
}

void TDtmGnLibre::ReConsultar(SClientDataSet &dataSet, const QVariantList &values)
{
    // A short list would silently keep the previous run's values in the remaining parameters.
    const int expected = dataSet.params().count();
    if (values.size() != expected)
        throw core::Error(framework::texts::valoresReConsultar(dataSet.name(), expected, values.size()));
    dataSet.reQuery(values);
}
