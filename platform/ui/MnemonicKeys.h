#pragma once
// The "&" accelerators of the captions under one widget (buttons, radio buttons, check boxes,
// group boxes, labels with a buddy, the titles of a menu bar), answered from the Alt+letter key
// press itself. Qt answers them through its shortcut map only while their window is the
// application's active window; a form embedded by its window handle gets its keys while the
// host's window is the active one, and the key would be typed into the editor that has the
// focus. A key that Qt's shortcut map answered never reaches a widget, so nothing is answered
// twice.
// One caption for the letter: its control takes the focus and is pressed (a menu title opens
// its menu); a control that cannot take the focus, because the editor being left refused its
// text, is not pressed. Several captions for one letter: the focus moves on to the next of
// them, as Qt does.
// Threading: the user-interface thread. Ownership: a Qt child of the widget it serves.
#include "platform/ui/Export.h"

#include <QObject>

class QKeyEvent;
class QWidget;

namespace ui {

class UI_EXPORT MnemonicKeys : public QObject {
    Q_OBJECT
public:
    explicit MnemonicKeys(QWidget *root);
    ~MnemonicKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool answer(const QKeyEvent &key);

    QWidget *m_root;
};

} // namespace ui
