#pragma once
// The kit's code combo box: the user sees the item texts, the program reads the code that
// stands at the same position of the parallel list Codigos. The handlers run through the
// toolkit's guard.
// Threading: the user-interface thread. Ownership: owns both lists; Qt parent owns the box.
#include "suite/controls/Export.h"

#include <QComboBox>
#include <QStringList>
#include <functional>

class CONTROLS_EXPORT TQsCmbCodigo : public QComboBox {
    Q_OBJECT
public:
    explicit TQsCmbCodigo(QWidget *parent = nullptr);
    ~TQsCmbCodigo() override;

    // The item texts (Items); setting them keeps the codes as they are.
    QStringList items() const;
    void setItems(const QStringList &texts);
    void addItem(const QString &text, const QString &code);
    // Both lists emptied.
    void clearAll();

    // The codes, parallel to the items: code i belongs to item i.
    const QStringList &codigos() const { return m_codigos; }
    QStringList &codigos() { return m_codigos; }
    void setCodigos(const QStringList &codes) { m_codigos = codes; }

    // The selected item, -1 for none.
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    // The code of the selected item; empty when none is selected or it has no code.
    QString codigo() const;

    // The user picked an item (OnClick), and the selection changed by any means (OnChange).
    std::function<void()> onClick;
    std::function<void()> onChange;

private:
    QStringList m_codigos;
};
