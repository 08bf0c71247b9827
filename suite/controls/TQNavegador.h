#pragma once
// The kit's navigator: a bar of ten flat buttons that move through, edit and save the rows
// of a data source's dataset. Before each action BeforeAction hears the button; a
// core::SilentAbort there cancels the action without a word. Every click runs through the
// toolkit's guard, so an error is shown and never crosses Qt code.
// Threading: the user-interface thread. Ownership: the buttons are Qt children; the data
// source is not owned.
#include "suite/controls/Export.h"
#include "platform/db/DataSet.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QToolButton;
namespace db {
class DataSource;
}

class CONTROLS_EXPORT TQNavegador : public QWidget {
    Q_OBJECT
public:
    // The standard order of the buttons; the values are the buttons' numbers.
    enum Button { nbFirst = 0, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    static constexpr int kButtonCount = 10;
    using Buttons = std::array<bool, kButtonCount>;

    explicit TQNavegador(QWidget *parent = nullptr);
    ~TQNavegador() override;

    db::DataSource *dataSource() const;
    void setDataSource(db::DataSource *source);

    // Which buttons the bar shows (all by default).
    Buttons visibleButtons() const { return m_visible; }
    void setVisibleButtons(const Buttons &visible);
    // One hint per button in order; fewer hints leave the rest empty, none empties them all.
    QStringList hints() const { return m_hints; }
    void setHints(const QStringList &hints);
    bool flat() const { return m_flat; }
    void setFlat(bool flat);
    // Ask "Delete record?" before a delete (on by default).
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    QToolButton *button(Button which) const { return m_buttons[which]; }

    // A press of the button as the user makes it: BeforeAction, then the action on the
    // dataset. Raises what they raise (a click runs this through the guard).
    void btnClick(Button which);

    // The buttons a dataset in this state enables.
    static Buttons enabledFor(db::DataSetState state, bool bof, bool eof, bool empty);

    // Called first with the button pressed; a core::SilentAbort cancels the action.
    std::function<void(Button)> BeforeAction;

private:
    class Link;
    void updateButtons();
    void runAction(Button which);

    std::unique_ptr<Link> m_link;
    std::array<QToolButton *, kButtonCount> m_buttons{};
    Buttons m_visible;
    QStringList m_hints;
    bool m_flat = true;
    bool m_confirmDelete = true;
};
