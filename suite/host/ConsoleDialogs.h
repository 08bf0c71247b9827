#pragma once
// The dialog service of a job without a window: every box goes to the standard error stream
// as a line, answered with its default button; a modal dialog is refused (nobody can answer).
// Threading: the user-interface thread. Ownership: plain object, installed with
// ui::setDialogService.
#include "platform/ui/DialogService.h"

namespace host {

class ConsoleDialogs : public ui::DialogService {
public:
    QMessageBox::StandardButton showBox(const ui::MessageBox &box) override;
    int execModal(QDialog &dialog) override;
};

} // namespace host
