/*
 * Stops exceptions at the border to Qt: guarded() catches whatever a call throws, errorText()
 * rethrows it to choose a text by its type, and showException() sends that text to the current
 * dialog service.
 */
#include "platform/ui/Guard.h"

#include "platform/core/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Texts.h"

namespace ui {

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::SilentAbort &) {
        // Caught first, so it stays silent even if a later handler would match it too.
        return {};
    } catch (const core::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return texts::unknownError();
    }
}

void showException(std::exception_ptr error)
{
    const QString text = errorText(error);
    // An error with an empty message also ends here unseen.
    if (text.isEmpty())
        return;
    try {
        dialogs().showError(text);
    } catch (...) {
        // The display itself failed: there is nobody left to tell, and Qt must not see it.
        qCritical("%s", qUtf8Printable(text));
    }
}

bool guarded(const std::function<void()> &call)
{
    try {
        call();
        return true;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

} // namespace ui
