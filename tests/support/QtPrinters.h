#pragma once
// How GoogleTest prints Qt values in its failure messages.
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    if (!value.isValid() || value.isNull())
        *out << "null";
    else
        *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}
