/*
 * Stands in for the real dialog service by recording what it is asked to show and answering at
 * once from queued answers and handlers. Boxes, modal titles and progress entries each go to their
 * own list, while the progress boxes it hands out write back into the recorder that made them. A
 * Scope installs a recorder as the current service and restores the earlier one when it ends.
 */
#include "platform/ui/RecordingDialogs.h"

#include <QDialog>
#include <stdexcept>

namespace ui {

namespace {

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    return QMessageBox::NoButton;
}

bool singleButton(QMessageBox::StandardButtons buttons)
{
    // Subtracting one flips the lowest set bit and those below it, so the AND is zero only when
    // one bit was set: 0b0100 & 0b0011 is 0, but 0b0110 & 0b0101 leaves 0b0100.
    const auto bits = static_cast<unsigned>(buttons.toInt());
    return bits != 0 && (bits & (bits - 1)) == 0;
}

} // namespace

QMessageBox::StandardButton RecordingDialogs::showBox(const MessageBox &box)
{
    m_boxes.push_back(box);
    if (singleButton(box.buttons))
        return firstButton(box.buttons);
    QMessageBox::StandardButton answer = m_defaultAnswer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // NoButton, whether scripted or the untouched default, means the box's own choice.
    if (answer == QMessageBox::NoButton)
        answer = box.defaultButton != QMessageBox::NoButton ? box.defaultButton : firstButton(box.buttons);
    if (!box.buttons.testFlag(answer))
        throw std::logic_error("RecordingDialogs: the scripted answer is not a button of the box \""
                               + box.text.toStdString() + "\"");
    return answer;
}

int RecordingDialogs::execModal(QDialog &dialog)
{
    m_modalTitles.push_back(dialog.windowTitle());
    // The handler is moved out and its entry popped before it runs, so a handler that opens
    // another modal dialog lets that one take the next entry.
    ModalHandler handler = m_defaultModal;
    if (!m_modalHandlers.empty()) {
        handler = std::move(m_modalHandlers.front());
        m_modalHandlers.pop_front();
    }
    // Clears the result of an earlier run, which would otherwise be returned when the handler
    // gives none.
    dialog.setResult(QDialog::Rejected);
    if (handler) {
        dialog.show();
        handler(dialog);
    }
    if (dialog.isVisible())
        dialog.hide(); // closed without an answer: rejected
    return dialog.result();
}

class RecordingProgress final : public ProgressBox {
public:
    // Holds the recorder by reference, so the recorder must outlive the progress box.
    RecordingProgress(RecordingDialogs &recorder, const QString &label) : m_recorder(recorder), m_label(label)
    {
        m_recorder.m_progress << label;
    }
    void setLabel(const QString &text) override
    {
        if (text == m_label)
            return;
        m_label = text;
        m_recorder.m_progress << text;
    }
    void setProgress(int done, int total) override
    {
        m_recorder.m_progress << QStringLiteral("%1/%2").arg(done).arg(total);
        // Cancelling is final: once the rule has returned true it is not asked again for this box.
        if (!m_canceled && m_recorder.m_cancel)
            m_canceled = m_recorder.m_cancel(m_label, done, total);
    }
    bool wasCanceled() const override { return m_canceled; }

private:
    RecordingDialogs &m_recorder;
    QString m_label;
    bool m_canceled = false;
};

std::unique_ptr<ProgressBox> RecordingDialogs::showProgress(const QString &label)
{
    return std::make_unique<RecordingProgress>(*this, label);
}

QStringList RecordingDialogs::texts() const
{
    QStringList out;
    for (const MessageBox &box : m_boxes)
        out << box.text;
    return out;
}

// Forgets only what was recorded; queued answers, handlers, defaults and the cancel rule stay in
// force.
void RecordingDialogs::clear()
{
    m_boxes.clear();
    m_modalTitles.clear();
    m_progress.clear();
}

RecordingDialogs::Scope::Scope()
{
    auto recorder = std::make_unique<RecordingDialogs>();
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    m_recorder = recorder.get();
    m_previous = setDialogService(std::move(recorder));
}

RecordingDialogs::Scope::~Scope()
{
    setDialogService(std::move(m_previous));
}

} // namespace ui
