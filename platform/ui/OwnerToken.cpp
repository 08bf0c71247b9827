/*
 * Ties the life of a window to that of a plain QObject owner. Whichever side is destroyed first
 * clears the other's pointer to it and then deletes the other, so the second destructor finds null
 * and does not delete back.
 */
#include "platform/ui/OwnerToken.h"

namespace ui {

class OwnerToken::Token final : public QObject {
public:
    Token(QObject *owner, OwnerToken *tie, QObject *window) : QObject(owner), m_tie(tie), m_window(window) {}
    ~Token() override
    {
        if (OwnerToken *tie = m_tie) {
            tie->m_token = nullptr; // the window's own end must not delete this token again
            delete m_window;
        }
    }
    void forget() { m_tie = nullptr; }

private:
    OwnerToken *m_tie;
    QObject *m_window;
};

OwnerToken::OwnerToken(QObject *owner, QObject *window) : m_owner(owner)
{
    if (owner)
        m_token = new Token(owner, this, window);
}

OwnerToken::~OwnerToken()
{
    if (Token *token = m_token) {
        m_token = nullptr;
        token->forget();
        delete token;
    }
}

} // namespace ui
