#pragma once
// The texts of the data layer that a user may read (refusals of the data layer, reaching the
// error display), in one place so that a translation can replace them. A text that quotes what
// the user typed quotes it through core::quotedInput.
// Threading: plain functions, usable anywhere.
#include "platform/db/Export.h"

#include <QString>

namespace db::texts {

// The row and its state.
DB_EXPORT QString notEditing();
DB_EXPORT QString dataSetOpen();
DB_EXPORT QString dataSetClosed();
DB_EXPORT QString dataSetEmpty();
DB_EXPORT QString recordNotFound();
DB_EXPORT QString rowOutOfRange(int row);
DB_EXPORT QString applyBeforeRefresh();

// Fields and parameters, named by their display label where the user knows them by it.
DB_EXPORT QString fieldRequired(const QString &label);
DB_EXPORT QString fieldReadOnly(const QString &label);
DB_EXPORT QString fieldNotFound(const QString &name);
DB_EXPORT QString duplicateField(const QString &name);
DB_EXPORT QString fieldOfAnotherDataSet(const QString &name);
DB_EXPORT QString paramNotFound(const QString &name);
DB_EXPORT QString paramValueCount(qsizetype given, qsizetype params);
DB_EXPORT QString keyValueCount(qsizetype given, qsizetype keys);

// Values.
DB_EXPORT QString notABoolean(const QString &input);
DB_EXPORT QString outOfRange(qint64 value, qint64 lowest, qint64 highest);

// What the server sent or the dataset was given.
DB_EXPORT QString noProvider();
DB_EXPORT QString noRemoteServer();
DB_EXPORT QString noProviderName();
DB_EXPORT QString malformedPacket();
DB_EXPORT QString malformedRow(qsizetype row, qsizetype values, qsizetype columns);
DB_EXPORT QString storedRowWidth();
DB_EXPORT QString columnTooLarge(const QString &column);

// A file about to be written that is the open database or one of its journals.
DB_EXPORT QString databaseFileInUse(const QString &path);

} // namespace db::texts
