#pragma once
// The texts of the toolkit's widgets and boxes that a user reads, in one place so that a
// translation can replace them: the standard buttons in the program's language (Qt's own are
// English unless a translation is loaded) and the error display's last word.
// Threading: the user-interface thread for the widget helper; the rest are plain functions.
#include "platform/ui/Export.h"

#include <QMap>
#include <QMessageBox>
#include <QString>

class QDialogButtonBox;

namespace ui::texts {

// The program's text of a standard button (QMessageBox and QDialogButtonBox share the codes);
// empty for a code without one.
UI_EXPORT QString buttonText(QMessageBox::StandardButton button);
// The texts given, and the program's text for each other button of the set.
UI_EXPORT QMap<QMessageBox::StandardButton, QString> buttonTexts(QMessageBox::StandardButtons buttons,
                                                                 const QMap<QMessageBox::StandardButton, QString> &given = {});
// Gives every standard button of a dialog's button box the program's text.
UI_EXPORT void nameStandardButtons(QDialogButtonBox &box);

// What the error display shows for an exception that carries no text of its own.
UI_EXPORT QString unknownError();

} // namespace ui::texts
