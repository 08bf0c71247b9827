#pragma once
// A dialog service for tests: records every box in order, answers questions from a script,
// and runs modal dialogs through the test's own callback instead of blocking.
// Boxes with a single button (warnings, errors, information) take no scripted answer: they
// are answered with that button, so a script holds only the answers to real choices.
// Threading: the user-interface thread. Ownership: plain values; install it with
// RecordingDialogs::Scope, which puts the previous service back.
#include "platform/ui/DialogService.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

class UI_EXPORT RecordingDialogs : public DialogService {
public:
    using ModalHandler = std::function<void(QDialog &)>;

    QMessageBox::StandardButton showBox(const MessageBox &box) override;
    int execModal(QDialog &dialog) override;
    std::unique_ptr<ProgressBox> showProgress(const QString &label) override;

    // Every box shown, and its text alone, in order.
    const std::vector<MessageBox> &boxes() const { return m_boxes; }
    QStringList texts() const;
    // Window titles of the modal dialogs run, in order.
    const QStringList &modalTitles() const { return m_modalTitles; }
    void clear();

    // Answers to questions, used in order; when none is left, the default answer, and
    // without one the box's default button (else its first button). An answer that is not
    // among the box's buttons is a fault of the test: raised as std::logic_error.
    void pushAnswer(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    void setDefaultAnswer(QMessageBox::StandardButton answer) { m_defaultAnswer = answer; }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    // Every label and value a progress box was given, in order: "label", then "done/total".
    const QStringList &progress() const { return m_progress; }
    // Asked at every value a progress box is given; true: the user cancels it there.
    using CancelRule = std::function<bool(const QString &label, int done, int total)>;
    void setProgressCancel(CancelRule rule) { m_cancel = std::move(rule); }

    // Handlers of modal dialogs, used in order, then the default handler. The dialog is
    // shown (not modally) while the handler runs; the handler accepts, rejects or calls
    // done(); the result is the dialog's result then. Without any handler it is rejected.
    void pushModalHandler(ModalHandler handler) { m_modalHandlers.push_back(std::move(handler)); }
    void setDefaultModalHandler(ModalHandler handler) { m_defaultModal = std::move(handler); }

    // Installs a recorder for the life of the scope.
    class UI_EXPORT Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        RecordingDialogs &operator*() const { return *m_recorder; }
        RecordingDialogs *operator->() const { return m_recorder; }

    private:
        RecordingDialogs *m_recorder;
        std::unique_ptr<DialogService> m_previous;
    };

private:
    std::vector<MessageBox> m_boxes;
    QStringList m_modalTitles;
    std::deque<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_defaultAnswer = QMessageBox::NoButton;
    std::deque<ModalHandler> m_modalHandlers;
    ModalHandler m_defaultModal;
    QStringList m_progress;
    CancelRule m_cancel;
    friend class RecordingProgress;
};

} // namespace ui
