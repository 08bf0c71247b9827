/*
 * Passes the owner to QObject as parent, which deletes the module.
 */
#include "platform/ui/DataModule.h"

namespace ui {

DataModule::DataModule(QObject *owner) : QObject(owner) {}
DataModule::~DataModule() = default;

} // namespace ui
