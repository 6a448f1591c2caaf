#pragma once

#include "domain/entities/ai/ai_action_plan.h"
#include "domain/entities/ai/ai_mode.h"
#include "ui/widgets/ai/ai_plan_preview.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AiAssistantBloc;
class AiMicButton;
class BottomSheet;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
struct AiAssistantState;

// The route arguments that open a project's estimate ready for sending: "projectId",
// "type" (0 by rooms, 1 by stages), "autoOpenSend" 1, "sendFormat" (1 spreadsheet,
// 0 PDF) and "sendWithMaterials", all whole numbers.
QVariantMap aiEstimateSendArguments(const AiOpenEstimateSend& send);

// The conversation with the assistant in a sheet over the window, 82 % of its
// height: the messages, the progress, the error, a pending plan with its buttons,
// and the request field with the send button and the microphone. It keeps nothing
// of the conversation (the root AiAssistantBloc does) and carries out what an apply
// leaves to the interface: the sync of the changed catalogue works, the user
// refresh, the host's callback and the opening of an estimate for sending.
class AiAssistantSheet : public QWidget {
    Q_OBJECT
public:
    struct Options {
        AiMode mode = AiMode::estimate;
        std::optional<QString> applicabilityUuid;
        // Run after each applied plan while the sheet is open.
        std::function<void()> onApplied;
        // Sent as the first request when it is not blank.
        QString initialText;
    };

    // Opens the sheet over the window of `anchor`: tells the assistant the mode (and
    // sends `initialText`), then shows the sheet. Null when the assistant does not
    // exist in the anchor's scope. The sheet's `closed` signal ends it.
    static AiAssistantSheet* show(QWidget* anchor, Options options);

    ~AiAssistantSheet() override;

    AiMode mode() const { return m_options.mode; }
    // Closes the sheet (and its dimmed backdrop).
    void dismiss();

    // What the tests and the screenshots look at.
    QPlainTextEdit* input() const { return m_input; }
    QToolButton* sendButton() const { return m_send; }
    QToolButton* newDialogButton() const { return m_newDialog; }
    AiMicButton* micButton() const { return m_mic; }
    QWidget* messageList() const { return m_list; }
    // The preview of the pending plan; null while none is shown.
    AiPlanPreview* planPreview() const { return m_preview; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AiAssistantSheet(QWidget* window, std::shared_ptr<AiAssistantBloc> bloc, Options options);

    void retranslate();
    void fitHeight();
    void render();
    void onState();
    void send();
    void confirm();
    void reject();
    void scrollToEnd();
    void adjustInputHeight();
    QString errorText(const std::optional<QString>& code) const;

    std::shared_ptr<AiAssistantBloc> m_bloc;
    Options m_options;
    QPointer<QWidget> m_window;
    QPointer<BottomSheet> m_sheet;
    int m_seenApplyCounter = 0;

    QLabel* m_title = nullptr;
    QToolButton* m_newDialog = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QToolButton* m_send = nullptr;
    AiMicButton* m_mic = nullptr;
    QPointer<AiPlanPreview> m_preview;
};
