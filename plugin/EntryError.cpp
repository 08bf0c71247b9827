/*
 * Turns an error caught at an entry into at most one displayed message, wrapped in a core::Error
 * because the display takes an exception pointer.
 */
#include "plugin/EntryError.h"
#include "plugin/Texts.h"

#include "platform/core/Error.h"
#include "platform/ui/Guard.h"

#include <QString>
#include <QtGlobal>

namespace cnmdizem {

namespace {

void showError(const QString &message)
{
    ui::showException(std::make_exception_ptr(core::Error(message)));
}

} // namespace

void reportEntryError(const std::exception &error)
{
    // Tested before core::Error, so a silent abort stays silent whatever else it derives from.
    if (dynamic_cast<const core::SilentAbort *>(&error))
        return;
    if (const auto *refusal = dynamic_cast<const core::Error *>(&error))
        showError(refusal->message());
    else
        showError(QString::fromUtf8(error.what()));
}

void reportUnknownEntryError()
{
    showError(texts::unknownError());
}

} // namespace cnmdizem
