#pragma once
// Small readings of a cell and of a list of field names that the dataset's units share:
// DataSet.cpp (rows, cursor, editing), DataSetDerived.cpp (calculated and lookup fields),
// DataSetLocate.cpp (locate and lookup) and Field.cpp. Private to the library: no user of it
// includes this.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

inline bool isNullCell(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

inline QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

} // namespace db
