#pragma once
// The framework's generic data module: the company code the screens work in and the
// re-running of a client dataset with new parameter values.
// Threading: the user-interface thread. Ownership: Qt parent = owner; datasets passed in are not owned.
#include "suite/framework/Export.h"
#include "suite/controls/SClientDataSet.h"
#include "platform/ui/DataModule.h"

#include <QVariantList>

class FRAMEWORK_EXPORT TDtmGnLibre : public ui::DataModule {
    Q_OBJECT
public:
    // Sets DtmGnLibre to the new instance before anything else.
    explicit TDtmGnLibre(QObject *owner);
    ~TDtmGnLibre() override;

    // Fills the dataset's parameters with the values, in the order the parameters appear in
    // its command, and reopens it. Raises core::Error when the number of values is not the
    // number of parameters, and core::ConversionError for a value that does not convert;
    // in both cases the dataset and its parameters are left as they were.
    void ReConsultar(SClientDataSet &dataSet, const QVariantList &values);

    qint16 gSmCodEmpr = 0; // the company code the screen works in
};

// The module-wide instance; null while none exists.
extern FRAMEWORK_EXPORT TDtmGnLibre *DtmGnLibre;
