#pragma once

#include "domain/entities/ai/ai_action_plan.h"
#include "domain/entities/ai/ai_mode.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class AiAssistantRepository;
class AiContextBuilder;
class AiPlanExecutor;
class AiReadTools;
class AppLocalizations;
class PreferenceStorage;

enum class AiAssistantStatus { idle, thinking, awaitingConfirmation, applying, error };
enum class AiChatRole { user, assistant, note };

QString aiAssistantStatusName(AiAssistantStatus status);

struct AiChatMessage {
    AiChatRole role = AiChatRole::user;
    QString text;
};

// The assistant as the sheet shows it. `plan` waits for the user's confirmation (and
// stays after a failed apply); `applyCounter` counts the successful applies of the
// run and survives a reset; `lastApply` is the last successful apply.
struct AiAssistantState {
    AiMode mode = AiMode::estimate;
    AiAssistantStatus status = AiAssistantStatus::idle;
    QList<AiChatMessage> messages;
    std::optional<AiActionPlan> plan;
    std::optional<QString> errorCode;
    QList<AiPostAction> postActions;
    int applyCounter = 0;
    std::optional<AiApplyResult> lastApply;

    // A turn or an apply is running.
    bool busy() const { return status == AiAssistantStatus::thinking || status == AiAssistantStatus::applying; }
};

// Sent by the sheet each time it is shown: the mode, and the applicability it was
// opened on (works mode).
struct AiOpenEvent {
    AiMode mode = AiMode::estimate;
    std::optional<QString> applicabilityUuid;
};
struct AiSendMessageEvent {
    QString text;
    std::shared_ptr<const AppLocalizations> localizations;
};
struct AiConfirmPlanEvent {
    std::shared_ptr<const AppLocalizations> localizations;
};
struct AiRejectPlanEvent {
    std::shared_ptr<const AppLocalizations> localizations;
};
struct AiPostActionsHandledEvent { };
struct AiResetEvent { };
using AiAssistantEvent = std::variant<AiOpenEvent, AiSendMessageEvent, AiConfirmPlanEvent, AiRejectPlanEvent,
    AiPostActionsHandledEvent, AiResetEvent>;

// One conversation with the server's model in one of two modes. It sends the user's
// text (with the context on a conversation's first request), answers read calls
// locally, previews write calls as a plan, applies a confirmed plan and reports every
// call's result back, at most 10 server calls per turn. A second send or confirm that
// arrives while the first is handled is dropped. The conversation lives as long as
// the holder and is never stored.
//
// A reset, or an open that changes the mode, abandons the running turn: whatever that
// turn still receives (replies, plans, conversation ids, failures) is dropped.
class AiAssistantBloc : public Bloc<AiAssistantEvent, AiAssistantState> {
    Q_OBJECT
public:
    static constexpr int kMaxStepsPerTurn = 10;

    struct Services {
        std::shared_ptr<AiAssistantRepository> chat;
        std::shared_ptr<PreferenceStorage> preferences;
        std::shared_ptr<AiReadTools> readTools;
        std::shared_ptr<AiPlanExecutor> estimateExecutor;
        std::shared_ptr<AiPlanExecutor> worksExecutor;
        std::shared_ptr<AiContextBuilder> contextBuilder;
    };

    explicit AiAssistantBloc(Services services, QObject* parent = nullptr);
    ~AiAssistantBloc() override;

    // The conversation the next request continues; none starts a new one.
    const std::optional<QString>& conversationId() const { return m_conversationId; }

protected:
    QCoro::Task<> onEvent(AiAssistantEvent event) override;
    EventMode eventMode(const AiAssistantEvent& event) const override;

private:
    friend class Bloc<AiAssistantEvent, AiAssistantState>;
    QCoro::Task<> on(AiOpenEvent e);
    QCoro::Task<> on(AiSendMessageEvent e);
    QCoro::Task<> on(AiConfirmPlanEvent e);
    QCoro::Task<> on(AiRejectPlanEvent e);
    QCoro::Task<> on(AiPostActionsHandledEvent e);
    QCoro::Task<> on(AiResetEvent e);

    // One turn: up to kMaxStepsPerTurn server calls, read calls answered on the way.
    QCoro::Task<> converse(std::optional<QString> message, std::optional<AiJson> context, QList<AiToolResult> results,
        std::shared_ptr<const AppLocalizations> localizations, quint64 generation, QString eventName);
    QCoro::Task<std::optional<QString>> token();
    void reset(AiMode mode, const QString& eventName);
    AiPlanExecutor& executor() const;
    // The turn that started under `generation` was abandoned by a reset.
    bool abandoned(quint64 generation) const { return generation != m_generation; }
    // Emits the state and writes the transition line when something visible changed.
    void emitFor(const QString& eventName, AiAssistantState next);

    Services m_services;
    std::optional<QString> m_conversationId;
    std::optional<QString> m_currentApplicabilityUuid;
    QList<AiToolResult> m_pendingReadResults;
    quint64 m_generation = 0;
};
