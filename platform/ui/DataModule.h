#pragma once
// The toolkit's data module: a non-visual holder of datasets and their handlers, owned by
// the component given at creation (the application object for the plug-in's modules).
// Threading: the user-interface thread. Ownership: Qt parent = owner.
#include "platform/ui/Export.h"

#include <QObject>

namespace ui {

class UI_EXPORT DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject *owner);
    ~DataModule() override;
};

} // namespace ui
