#pragma once
// Where exported rows go, cell after cell and row after row: a CSV file or a workbook. The file
// is complete only after finish(); a writer destroyed before leaves what it wrote unfinished,
// for its caller to remove.
// Threading: one thread. Ownership: a writer owns its file while it is open.
#include "exchange/Export.h"

#include <QDateTime>
#include <QString>

namespace exchange {

class EXCHANGE_EXPORT SheetWriter {
public:
    virtual ~SheetWriter();

    // A column's name in the first row.
    virtual void heading(const QString &name) = 0;
    virtual void text(const QString &value) = 0;
    virtual void integer(qint64 value) = 0;
    // A share or another number with decimals.
    virtual void number(double value) = 0;
    // An identification: a whole number written in all its digits, however long.
    virtual void identification(double value) = 0;
    virtual void moment(const QDateTime &value) = 0;
    virtual void empty() = 0;
    virtual void endRow() = 0;
    // Writes what is left and closes the file; raises core::Error when it cannot.
    virtual void finish() = 0;
};

} // namespace exchange
