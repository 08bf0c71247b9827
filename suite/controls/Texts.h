#pragma once
// The texts of the suite's controls that a user reads (the query-by-example entry, the
// navigator, the notes, the information labels), in one place so that a translation can
// replace them. Standard buttons take the toolkit's texts (platform/ui/Texts.h).
// Threading: plain functions, usable anywhere.
#include "suite/controls/Export.h"
#include "suite/controls/TQNavegador.h"

#include <QString>

namespace controls::texts {

// The query-by-example entry. Its title is the suite's own name for the function, as the
// hint of its button reads.
CONTROLS_EXPORT QString qbeTitle();
CONTROLS_EXPORT QString beginsWith();
CONTROLS_EXPORT QString contains();
CONTROLS_EXPORT QString columnCannotBeQueried(const QString &column);
CONTROLS_EXPORT QString textOperatorOnly(const QString &op, const QString &column);

// The navigator: each button's hint, and the question before a delete.
CONTROLS_EXPORT QString navigatorHint(TQNavegador::Button button);
CONTROLS_EXPORT QString confirmDelete();

// The notes.
CONTROLS_EXPORT QString noRecordForNotes();

// The information labels: the program's line of the box.
CONTROLS_EXPORT QString programLine(const QString &path);

// A control used before it was given what it works on; name is the control's.
CONTROLS_EXPORT QString noDataSetBound(const QString &name);
CONTROLS_EXPORT QString noRemoteServer(const QString &name);

} // namespace controls::texts
