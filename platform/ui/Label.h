#pragma once
// A caption label: the caption keeps its "&" accelerator, shown underlined when the label
// has a buddy and without the "&" otherwise. onMouseDown runs on a mouse press.
// Threading: the user-interface thread. Ownership: Qt parent.
#include "platform/ui/Export.h"

#include <QLabel>
#include <functional>

namespace ui {

// The caption as shown without an accelerator: "&x" is "x", "&&" is "&".
UI_EXPORT QString withoutAccelerator(const QString &caption);

class UI_EXPORT Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget *parent, const QString &name, const QString &caption = {});

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);
    void setBuddy(QWidget *buddy);

    std::function<void(Label &, QMouseEvent &)> onMouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showCaption();
    QString m_caption;
};

} // namespace ui
