#pragma once
// What the PostgreSQL backend reads from a command text before the server sees it: the
// ":NAME" markers numbered as "$n", the first word, and whether anything but blanks follows
// the first statement. Quoted text, quoted names, comments, dollar quotes and "::" casts are
// passed over. Plain functions of their arguments.
#include <QString>
#include <QStringList>

namespace server {

struct PostgresText {
    QString numbered;          // the text with "$n" in place of each ":NAME"
    QStringList names;         // the parameter names in $n order; a name used twice has one number
    QString firstWord;         // the first keyword in upper case, after blanks, comments and '('
    bool moreAfterFirst = false; // text other than blanks after the first ';'
};

PostgresText readPostgresText(const QString &sql);

} // namespace server
