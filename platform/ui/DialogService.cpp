/*
 * Turns each message, error or question into a MessageBox value and hands it to showBox, which
 * WidgetDialogs answers with a real QMessageBox. Its boxes and the dialogs given to execModal both
 * block in run(), so one override of that method covers both; progress boxes do not pass through
 * it. dialogs() gives the service held in current(), and setDialogService swaps it there, so a
 * reference taken from dialogs() must not outlive a replaced service.
 */
#include "platform/ui/DialogService.h"
#include "platform/ui/Texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QWidget>

namespace ui {

ProgressBox::~ProgressBox() = default;

DialogService::~DialogService() = default;

namespace {

class SilentProgress final : public ProgressBox {
public:
    void setLabel(const QString &) override {}
    void setProgress(int, int) override {}
    bool wasCanceled() const override { return false; }
};

class WidgetProgress final : public ProgressBox {
public:
    explicit WidgetProgress(const QString &label)
        : m_dialog(label, QStringLiteral("Cancelar"), 0, 0, QApplication::activeWindow())
    {
        m_dialog.setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog.setWindowTitle(QApplication::applicationName());
        // setValue() processes events only in a modal dialog; without this the cancel button would
        // stay dead while the work blocks the thread.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        // Reaching the maximum would otherwise reset and hide the dialog, though the work may go
        // on with a new label and total.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    void setLabel(const QString &text) override
    {
        if (m_dialog.labelText() != text)
            m_dialog.setLabelText(text);
    }
    void setProgress(int done, int total) override
    {
        // The range goes before the value: with an old maximum of 10, progress 15 of 20 would be
        // out of range and not shown.
        if (m_dialog.maximum() != total)
            m_dialog.setMaximum(total);
        m_dialog.setValue(done); // lets the dialog's own events through, its cancel button's too
    }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

std::unique_ptr<ProgressBox> DialogService::showProgress(const QString &)
{
    return std::make_unique<SilentProgress>();
}

std::unique_ptr<ProgressBox> WidgetDialogs::showProgress(const QString &label)
{
    return std::make_unique<WidgetProgress>(label);
}

void DialogService::information(const QString &text, const QString &caption)
{
    showBox({BoxKind::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok, texts::buttonTexts(QMessageBox::Ok)});
}

void DialogService::warning(const QString &text, const QString &caption)
{
    showBox({BoxKind::Warning, text, caption, QMessageBox::Ok, QMessageBox::Ok, texts::buttonTexts(QMessageBox::Ok)});
}

void DialogService::showError(const QString &text)
{
    showBox({BoxKind::Error, text, {}, QMessageBox::Ok, QMessageBox::Ok, texts::buttonTexts(QMessageBox::Ok)});
}

QMessageBox::StandardButton DialogService::question(const QString &text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton,
                                                    const QString &caption,
                                                    const QMap<QMessageBox::StandardButton, QString> &buttonTexts)
{
    return showBox({BoxKind::Question, text, caption, buttons, defaultButton, texts::buttonTexts(buttons, buttonTexts)});
}

namespace {

QMessageBox::Icon iconOf(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators.
    return QMessageBox::NoIcon;
}

// The text as the box lays it out: a run without blanks longer than a line (a quoted input, a
// path) gets a break opportunity every kRunBreak characters, else the box clips it at its edge.
QString breakableText(const QString &text)
{
    constexpr qsizetype kRunBreak = 40;
    QString out;
    out.reserve(text.size() + text.size() / kRunBreak);
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        run = c.isSpace() ? 0 : run + 1;
        out += c;
        // A path of 100 characters without blanks gets breaks after the 40th and the 80th. If the
        // 40th is a high surrogate, the break waits for the 41st, since a break between the two
        // halves would destroy the character.
        if (run >= kRunBreak && !c.isHighSurrogate()) {
            out += QChar(0x200B); // zero-width space
            run = 0;
        }
    }
    return out;
}

// A window a box may stand over: shown, not minimised, not a passing one (a tooltip, a popup).
bool canHoldABox(const QWidget &window, Qt::WindowType type)
{
    return window.isVisible() && !window.isMinimized() && window.windowType() == type;
}

} // namespace

QWidget *boxParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // The type is the outer loop, so a main window wins over a dialog whatever order Qt lists them
    // in. The exact type match leaves out tool windows and splash screens too.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (Qt::WindowType type : {Qt::Window, Qt::Dialog})
        for (QWidget *window : windows)
            if (canHoldABox(*window, type))
                return window;
    return nullptr;
}

QMessageBox::StandardButton WidgetDialogs::showBox(const MessageBox &box)
{
    const QString caption = box.caption.isEmpty() ? QApplication::applicationName() : box.caption;
    // Qt centres a box on its parent's window.
    QMessageBox mb(iconOf(box.kind), caption, breakableText(box.text), box.buttons, boxParent());
    // With Qt's automatic format, a quoted input holding tags could be laid out as rich text.
    mb.setTextFormat(Qt::PlainText);
    if (box.defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(box.defaultButton);
    // A box made without the helpers above still shows the program's texts.
    const auto named = texts::buttonTexts(box.buttons, box.buttonTexts);
    for (auto text = named.cbegin(); text != named.cend(); ++text)
        if (QAbstractButton *button = mb.button(text.key()))
            button->setText(text.value());
    run(mb);
    // The choice is read from the clicked button, not from run()'s result: an override of run()
    // that returns without a click yields NoButton here.
    return mb.standardButton(mb.clickedButton());
}

int WidgetDialogs::execModal(QDialog &dialog)
{
    return run(dialog);
}

int WidgetDialogs::run(QDialog &dialog)
{
    return dialog.exec();
}

namespace {

std::unique_ptr<DialogService> &current()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::unique_ptr<DialogService> service = std::make_unique<WidgetDialogs>();
    return service;
}

} // namespace

DialogService &dialogs()
{
    return *current();
}

std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service)
{
    // Keeps the held service non-null, which dialogs() relies on when it dereferences it.
    if (!service)
        service = std::make_unique<WidgetDialogs>();
    // From here on the local pointer owns the replaced service; a caller that drops the result
    // destroys it.
    std::swap(current(), service);
    return service;
}

} // namespace ui
