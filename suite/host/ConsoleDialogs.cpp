/*
 * Answers dialogs with nobody present: a box is printed and resolved from its own buttons, a modal
 * dialog is printed and rejected without being run.
 */
#include "suite/host/ConsoleDialogs.h"
#include "suite/host/Texts.h"

#include <QDialog>
#include <cstdio>

namespace host {

namespace {

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    // Tries flags from the lowest bit up, so Save|Cancel (0x800, 0x400000) gives Save; an empty
    // set falls through to NoButton.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    return QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton ConsoleDialogs::showBox(const ui::MessageBox &box)
{
    std::fprintf(stderr, "quelvo-host: %s\n", box.text.toLocal8Bit().constData());
    return box.defaultButton != QMessageBox::NoButton ? box.defaultButton : firstButton(box.buttons);
}

int ConsoleDialogs::execModal(QDialog &dialog)
{
    std::fprintf(stderr, "quelvo-host: %s\n", texts::dialogRefused(dialog.windowTitle()).toLocal8Bit().constData());
    return QDialog::Rejected;
}

} // namespace host
