#pragma once
// How a window is owned by a plain object (the application object's owner of the screen
// objects): a QWidget cannot take a QObject as Qt parent, so the owner holds a small token
// instead. Releasing the token (deleting it, or the owner) deletes the window; a window deleted
// first takes its token along. Either way each goes once.
// Threading: the user-interface thread. Ownership: the token is a Qt child of the owner; the
// OwnerToken is a member of the window and ties the two.
#include "platform/ui/Export.h"

#include <QObject>

namespace ui {

class UI_EXPORT OwnerToken {
public:
    // owner null: no token; the window goes only when deleted.
    OwnerToken(QObject *owner, QObject *window);
    // The window is going: its token goes too, unless the token is what deletes it.
    ~OwnerToken();
    OwnerToken(const OwnerToken &) = delete;
    OwnerToken &operator=(const OwnerToken &) = delete;

    QObject *owner() const { return m_owner; }

private:
    class Token;
    QObject *m_owner;
    Token *m_token = nullptr;
};

} // namespace ui
