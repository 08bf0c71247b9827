/*
 * Drives a dataset from a bar of ten tool buttons. A click passes through the guard to btnClick,
 * which consults BeforeAction and then hands over to runAction. Link notifications, a change of
 * source and finished actions all lead to updateButtons, which asks enabledFor which buttons fit
 * the dataset's state and position. The Button value is the common index into looks, buttons,
 * hints, visibility and enabled flags, so these must keep the same order.
 */
#include "suite/controls/TQNavegador.h"
#include "suite/controls/Texts.h"
#include "platform/core/Error.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
struct ButtonLook {
    const char *name;
    const char *text;
};

// The hints are controls::texts::navigatorHint's.
constexpr ButtonLook kLooks[TQNavegador::kButtonCount] = {
    {"nbFirst", "|\u25C0"}, {"nbPrior", "\u25C0"}, {"nbNext", "\u25B6"},  {"nbLast", "\u25B6|"},
    {"nbInsert", "+"},      {"nbDelete", "\u2212"}, {"nbEdit", "\u25B2"},  {"nbPost", "\u2713"},
    {"nbCancel", "\u2717"}, {"nbRefresh", "\u21BB"},
};
} // namespace

// Hears the dataset's state and rows to enable the buttons that apply.
class TQNavegador::Link final : public db::DataLink {
public:
    explicit Link(TQNavegador &owner) : m_owner(owner) {}

protected:
    void activeChanged() override { m_owner.updateButtons(); }
    void editingChanged() override { m_owner.updateButtons(); }
    void dataSetChanged() override { m_owner.updateButtons(); }

private:
    TQNavegador &m_owner;
};

TQNavegador::TQNavegador(QWidget *parent)
    : QWidget(parent), m_link(std::make_unique<Link>(*this))
{
    // The class gives m_visible no initializer, so without this fill visibleButtons would read
    // indeterminate values until setVisibleButtons is called.
    m_visible.fill(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kLooks[i].name));
        b->setText(QString::fromUtf8(kLooks[i].text));
        b->setAutoRaise(m_flat);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        m_buttons[i] = b;
        // Taken as a constant per pass so that each click handler captures its own button number
        // by value.
        const auto which = static_cast<Button>(i);
        m_hints << controls::texts::navigatorHint(which);
        connect(b, &QToolButton::clicked, this, [this, which] { ui::guarded([&] { btnClick(which); }); });
    }
    // Has to follow the loop: setHints writes to all ten buttons, and one not created yet would be
    // a null pointer.
    setHints(m_hints);
    updateButtons();
}

TQNavegador::~TQNavegador() = default;

db::DataSource *TQNavegador::dataSource() const
{
    return m_link->dataSource();
}

void TQNavegador::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
    updateButtons();
}

void TQNavegador::setVisibleButtons(const Buttons &visible)
{
    m_visible = visible;
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i]->setVisible(visible[i]);
}

void TQNavegador::setHints(const QStringList &hints)
{
    m_hints = hints;
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i]->setToolTip(i < hints.size() ? hints[i] : QString());
}

void TQNavegador::setFlat(bool flat)
{
    m_flat = flat;
    for (QToolButton *b : m_buttons)
        b->setAutoRaise(flat);
}

// Works from its arguments alone. For example, an active, unedited dataset on the first of several
// rows (bof true, eof false) gets Next, Last, Insert, Delete, Edit and Refresh; First, Prior, Post
// and Cancel stay off. With no rows and both ends reached, Insert and Refresh remain.
TQNavegador::Buttons TQNavegador::enabledFor(db::DataSetState state, bool bof, bool eof, bool empty)
{
    Buttons on{};
    if (state == db::DataSetState::Inactive)
        return on;
    const bool editing = state == db::DataSetState::Edit || state == db::DataSetState::Insert;
    on[nbFirst] = on[nbPrior] = !bof;
    on[nbNext] = on[nbLast] = !eof;
    // Insert stays pressable while a row is edited: the row is posted first, as a move does.
    on[nbInsert] = true;
    on[nbDelete] = !empty;
    on[nbEdit] = !editing && !empty;
    on[nbPost] = on[nbCancel] = editing;
    on[nbRefresh] = !editing;
    return on;
}

void TQNavegador::updateButtons()
{
    const db::DataSet *ds = m_link->dataSet();
    const Buttons on = ds ? enabledFor(ds->state(), ds->bof(), ds->eof(), ds->isEmpty()) : Buttons{};
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i]->setEnabled(on[i]);
}

void TQNavegador::btnClick(Button which)
{
    // Without a dataset the press ends here, before BeforeAction hears of it.
    if (!m_link->dataSet())
        return;
    try {
        // This try covers the hook alone: a SilentAbort raised later by the action itself is
        // passed on to the caller, as is any other error from the hook.
        if (BeforeAction)
            BeforeAction(which);
    } catch (const core::SilentAbort &) {
        return;
    }
    try {
        runAction(which);
    } catch (...) {
        // A failed action may still have changed the state or position, so the buttons are brought
        // up to date before the error goes on.
        updateButtons();
        throw;
    }
    // A move that stays on the row tells no link, yet may reach the first or last row.
    updateButtons();
}

void TQNavegador::runAction(Button which)
{
    db::DataSet &ds = *m_link->dataSet();
    switch (which) {
    case nbFirst: ds.first(); break;
    case nbPrior: ds.prior(); break;
    case nbNext: ds.next(); break;
    case nbLast: ds.last(); break;
    case nbInsert: ds.insert(); break;
    case nbDelete:
        // With confirmation off, the short circuit deletes without opening a dialog; otherwise any
        // answer but Ok leaves the row.
        if (!m_confirmDelete
            || ui::dialogs().question(controls::texts::confirmDelete(), QMessageBox::Ok | QMessageBox::Cancel,
                                      QMessageBox::Cancel) == QMessageBox::Ok)
            ds.deleteRecord();
        break;
    case nbEdit: ds.edit(); break;
    case nbPost: ds.post(); break;
    case nbCancel: ds.cancel(); break;
    case nbRefresh: ds.refresh(); break;
    }
}
