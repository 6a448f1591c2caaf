/*
 * Runs the assistant's conversation as a loop between the user, the chat server and the local
 * tools. A sent message goes to the server through converse(), which runs the read tools the reply
 * asks for and sends their results back; write tools are previewed as a plan and wait in the state
 * until the user confirms or rejects. Confirming applies the plan and enters converse() again with
 * the outcome. Handlers note m_generation when they start and compare it after their waits,
 * because a reset raises it and so abandons a turn that is still running.
 */
#include "bloc/ai/ai_assistant_bloc.h"

#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_plan_executor.h"
#include "core/ai/ai_read_tools.h"
#include "domain/internet_storage/ai_assistant_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/ai_log.h"
#include "l10n/app_localizations.h"

#include <QElapsedTimer>

namespace {

// The length is passed explicitly, so a zero character inside the text does not cut it short.
std::string assistantUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Absent text becomes JSON null, which keeps it apart from an empty string in the log.
AiJson optionalText(const std::optional<QString>& text)
{
    return text ? AiJson(assistantUtf8(*text)) : AiJson();
}

// One "id:name" string per call, such as "c1:add_work", for the log.
AiJson callNames(const QList<AiToolCall>& calls)
{
    AiJson names = AiJson::array();
    for (const AiToolCall& call : calls)
        names.push_back(assistantUtf8(call.id + QLatin1Char(':') + call.name));
    return names;
}

// Reasons keyed by the id of the call that cannot be carried out.
AiJson planErrors(const AiActionPlan& plan)
{
    AiJson errors = AiJson::object();
    for (const auto& [id, reason] : plan.errors)
        errors[assistantUtf8(id)] = assistantUtf8(reason);
    return errors;
}

// One log line per preview item. A title "Paint" with quantity 3 and a price that had no earlier
// value ends as "Paint x3 price null->120"; several changes are joined with commas.
QString itemLine(const AiPreviewItem& item)
{
    QString line = aiPreviewKindName(item.kind) + QLatin1Char('/') + aiPreviewActionName(item.action)
        + QStringLiteral(": ") + item.title;
    if (item.quantity)
        line += QStringLiteral(" x") + QString::number(*item.quantity);
    if (!item.changes.isEmpty()) {
        QStringList changes;
        for (const AiPreviewChange& change : item.changes)
            changes << change.field + QLatin1Char(' ') + change.before.value_or(QStringLiteral("null"))
                    + QStringLiteral("->") + change.after;
        line += QLatin1Char(' ') + changes.join(QStringLiteral(", "));
    }
    return line;
}

// For example "2 calls / 5 items", and an empty string without a plan.
QString planSummary(const std::optional<AiActionPlan>& plan)
{
    if (!plan)
        return QString();
    return QStringLiteral("%1 calls / %2 items").arg(plan->calls.size()).arg(plan->items.size());
}

// Passed to emitFor() so that the log tells which event a state change came from, also when
// converse() emits it on behalf of a send or a confirm.
const QString kOpen = QStringLiteral("AiOpenEvent");
const QString kSend = QStringLiteral("AiSendMessageEvent");
const QString kConfirm = QStringLiteral("AiConfirmPlanEvent");
const QString kReject = QStringLiteral("AiRejectPlanEvent");
const QString kPostActions = QStringLiteral("AiPostActionsHandledEvent");
const QString kReset = QStringLiteral("AiResetEvent");

} // namespace

QString aiAssistantStatusName(AiAssistantStatus status)
{
    switch (status) {
    case AiAssistantStatus::idle:
        return QStringLiteral("idle");
    case AiAssistantStatus::thinking:
        return QStringLiteral("thinking");
    case AiAssistantStatus::awaitingConfirmation:
        return QStringLiteral("awaitingConfirmation");
    case AiAssistantStatus::applying:
        return QStringLiteral("applying");
    // Leaves the switch for the shared return below, which also gives a value outside the enum a
    // name.
    case AiAssistantStatus::error:
        break;
    }
    return QStringLiteral("error");
}

AiAssistantBloc::AiAssistantBloc(Services services, QObject* parent)
    : Bloc(AiAssistantState {}, parent)
    , m_services(std::move(services))
{
    aiLog(QStringLiteral("bloc.created"));
}

AiAssistantBloc::~AiAssistantBloc() = default;

QCoro::Task<> AiAssistantBloc::onEvent(AiAssistantEvent event)
{
    return dispatchEvent(this, std::move(event));
}

// Sending and confirming start long server turns and must not pile up. The rest run at once, which
// is what lets a reset reach a turn that is still waiting.
EventMode AiAssistantBloc::eventMode(const AiAssistantEvent& event) const
{
    if (std::holds_alternative<AiSendMessageEvent>(event) || std::holds_alternative<AiConfirmPlanEvent>(event))
        return EventMode::Droppable;
    return EventMode::Concurrent;
}

// Emits every state it is given but logs only a change of status, of the number of messages or of
// the presence of a plan. Clearing the post actions, for example, is emitted without a log entry.
void AiAssistantBloc::emitFor(const QString& eventName, AiAssistantState next)
{
    const AiAssistantState& current = state();
    if (current.status != next.status || current.messages.size() != next.messages.size()
        || current.plan.has_value() != next.plan.has_value()) {
        AiJson payload = AiJson::object();
        payload["event"] = assistantUtf8(eventName);
        payload["status"] = assistantUtf8(
            aiAssistantStatusName(current.status) + QStringLiteral(" -> ") + aiAssistantStatusName(next.status));
        payload["messages"] = next.messages.size();
        payload["plan"] = next.plan ? AiJson(assistantUtf8(planSummary(next.plan))) : AiJson();
        payload["error"] = optionalText(next.errorCode);
        aiLog(QStringLiteral("bloc.state"), payload);
    }
    emitState(std::move(next));
}

// Chosen by the mode at the time of the call. Preview and apply of one plan get the same executor
// because a mode change goes through reset(), which drops the plan.
AiPlanExecutor& AiAssistantBloc::executor() const
{
    return state().mode == AiMode::works ? *m_services.worksExecutor : *m_services.estimateExecutor;
}

// Starts an empty conversation in the given mode. No request is sent: without a conversation id
// the next message builds its context anew.
void AiAssistantBloc::reset(AiMode mode, const QString& eventName)
{
    // Marks the running turns as abandoned; they notice it when their wait ends and leave without
    // emitting into the new conversation.
    ++m_generation;
    m_conversationId.reset();
    m_pendingReadResults.clear();
    AiAssistantState next;
    next.mode = mode;
    // Carried over so that the counter never falls back: after three applied plans it stays 3
    // through a reset and the next plan makes it 4.
    next.applyCounter = state().applyCounter;
    emitFor(eventName, std::move(next));
}

// A missing user and an empty token are the same to the caller: nothing to sign in with.
QCoro::Task<std::optional<QString>> AiAssistantBloc::token()
{
    const std::optional<UserEntity> user = co_await m_services.preferences->getUser();
    if (!user || user->api_token.isEmpty())
        co_return std::nullopt;
    co_return user->api_token;
}

QCoro::Task<> AiAssistantBloc::on(AiOpenEvent e)
{
    const AiAssistantState& current = state();
    aiLog(QStringLiteral("bloc.open"),
        AiJson {{"mode", assistantUtf8(aiModeWireText(e.mode))}, {"applicability", optionalText(e.applicabilityUuid)},
            {"currentMode", assistantUtf8(aiModeWireText(current.mode))}, {"busy", current.busy()},
            {"conversation", optionalText(m_conversationId)}});
    // Remembered even when the assistant is busy or the mode stays the same. It takes effect when
    // the next context is built, so a conversation already under way keeps the context it began
    // with.
    m_currentApplicabilityUuid = e.applicabilityUuid;
    // Opening in the same mode continues the conversation. While a turn is running a different
    // mode is not taken over, so the turn finishes in the mode it began in.
    if (e.mode != current.mode && !current.busy()) {
        aiLog(QStringLiteral("bloc.open.modeChanged -> reset"));
        reset(e.mode, kOpen);
    }
    co_return;
}

// Works while a turn is running as well, and keeps the current mode.
QCoro::Task<> AiAssistantBloc::on(AiResetEvent)
{
    aiLog(QStringLiteral("bloc.reset"),
        AiJson {
            {"mode", assistantUtf8(aiModeWireText(state().mode))}, {"conversation", optionalText(m_conversationId)}});
    reset(state().mode, kReset);
    co_return;
}

QCoro::Task<> AiAssistantBloc::on(AiPostActionsHandledEvent)
{
    aiLog(QStringLiteral("bloc.postActions.handled"));
    AiAssistantState next = state();
    // Later states are copies of the current one and would go on carrying these actions until they
    // are cleared here.
    next.postActions.clear();
    emitFor(kPostActions, std::move(next));
    co_return;
}

// Shows the message, builds the context if this starts a conversation, and leaves the rest to
// converse(). Blank text and a busy assistant are turned away before anything changes.
QCoro::Task<> AiAssistantBloc::on(AiSendMessageEvent e)
{
    const QString text = e.text.trimmed();
    const AiAssistantState& current = state();
    aiLog(QStringLiteral("bloc.send"),
        AiJson {{"text", assistantUtf8(text)}, {"mode", assistantUtf8(aiModeWireText(current.mode))},
            {"conversation", optionalText(m_conversationId)}, {"busy", current.busy()},
            {"pendingPlan", current.plan.has_value()}});
    if (text.isEmpty() || current.busy()) {
        aiLog(QStringLiteral("bloc.send SKIP"),
            text.isEmpty() ? QStringLiteral("пустой текст") : QStringLiteral("помощник занят"));
        co_return;
    }
    if (current.plan)
        aiLog(QStringLiteral("bloc.send: незавершённый план отброшен, сервер отметит вызовы как cancelled"));
    // A new message gives up a plan that was waiting for confirmation, and the read results kept
    // for that plan go with it.
    m_pendingReadResults.clear();
    // Taken before the first wait, so that a reset during any later one is noticed.
    const quint64 generation = m_generation;

    AiAssistantState next = current;
    next.messages.append({AiChatRole::user, text});
    next.status = AiAssistantStatus::thinking;
    next.plan.reset();
    next.errorCode.reset();
    emitFor(kSend, std::move(next));

    std::optional<AiJson> context;
    // The context goes to the server only with the first message of a conversation; later messages
    // refer to it by the conversation id.
    if (!m_conversationId) {
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            const AiMode mode = state().mode;
            // Copied because an open event can replace the member while the build is waiting.
            const std::optional<QString> applicability = m_currentApplicabilityUuid;
            AiJson built = co_await m_services.contextBuilder->build(mode, e.localizations, applicability);
            context = std::move(built);
        } catch (const std::exception& error) {
            if (abandoned(generation))
                co_return;
            aiLog(QStringLiteral("bloc.context.build ERROR"), QString::fromUtf8(error.what()));
            // The user's message stays in the chat. There is still no conversation id, so sending
            // again builds the context again.
            AiAssistantState failed = state();
            failed.status = AiAssistantStatus::error;
            failed.errorCode = QStringLiteral("ai_error");
            emitFor(kSend, std::move(failed));
            co_return;
        }
        if (abandoned(generation))
            co_return;
        // Only the keys and sizes are logged here, not the context itself.
        AiJson keys = AiJson::array();
        for (const auto& item : context->items())
            keys.push_back(item.key());
        const auto attachment = context->find("works_attachment");
        aiLog(QStringLiteral("bloc.context.built"),
            AiJson {{"ms", elapsed.elapsed()}, {"keys", keys},
                {"applicabilities", (*context)["applicabilities"].size()},
                {"attachmentChars", attachment != context->end() ? AiJson(aiJsonText(*attachment).size()) : AiJson()}});
    } else {
        aiLog(QStringLiteral("bloc.context SKIP: продолжаем диалог ") + *m_conversationId);
    }
    QList<AiToolResult> noResults;
    co_await converse(text, std::move(context), std::move(noResults), e.localizations, generation, kSend);
}

// One turn with the server: send, run the tools asked for, send their results, and repeat until a
// reply has no tool calls, a plan needs the user, the step limit is reached or something fails.
// With a question answered after two reads, request 1 carries the message, request 2 carries two
// results and no message, and its plain reply ends the turn. Parameters are taken by value because
// they must last through the waits.
QCoro::Task<> AiAssistantBloc::converse(std::optional<QString> message, std::optional<AiJson> context,
    QList<AiToolResult> results, std::shared_ptr<const AppLocalizations> localizations, quint64 generation,
    QString eventName)
{
    // Read once per call and used for all its requests.
    const std::optional<QString> bearer = co_await token();
    if (abandoned(generation))
        co_return;
    if (!bearer) {
        aiLog(QStringLiteral("bloc.converse STOP: нет токена пользователя в кэше"));
        AiAssistantState failed = state();
        failed.status = AiAssistantStatus::error;
        failed.errorCode = QStringLiteral("ai_access_denied");
        emitFor(eventName, std::move(failed));
        co_return;
    }

    int step = 0;
    try {
        while (true) {
            // Keeps a model that goes on asking for tools from looping without end. With a limit
            // of 10, ten requests go out and the eleventh pass stops in idle, without an error
            // code. The count starts again when a confirmed plan re-enters this method.
            if (step >= kMaxStepsPerTurn) {
                aiLog(QStringLiteral("bloc.converse STOP: достигнут лимит 10 шагов на клиенте"));
                AiAssistantState stopped = state();
                stopped.status = AiAssistantStatus::idle;
                emitFor(eventName, std::move(stopped));
                co_return;
            }
            ++step;
            AiJson answered = AiJson::array();
            for (const AiToolResult& result : results)
                answered.push_back(assistantUtf8(result.toolCallId));
            aiLog(QStringLiteral("bloc.step %1 -> server").arg(step),
                AiJson {{"conversation", optionalText(m_conversationId)}, {"message", optionalText(message)},
                    {"toolResults", answered}, {"withContext", context.has_value()}});

            // Local copies, so that the request does not refer to members that an event can change
            // while it waits.
            const AiMode mode = state().mode;
            const std::optional<QString> conversation = m_conversationId;
            AiChatResponse reply
                = co_await m_services.chat->chat(*bearer, mode, conversation, message, results, context);
            if (abandoned(generation)) {
                aiLog(QStringLiteral("bloc.step %1 <- server: ответ брошенного хода отброшен").arg(step));
                co_return;
            }
            // Both belong to the first request only; the following ones carry tool results
            // instead.
            message.reset();
            context.reset();
            // A reply without a conversation id leaves none: the next send starts a
            // new conversation with its context.
            m_conversationId = reply.conversationId.isEmpty() ? std::nullopt : std::optional(reply.conversationId);
            AiJson calls = AiJson::array();
            for (const AiToolCall& call : reply.toolCalls)
                calls.push_back(call.toJson());
            aiLog(QStringLiteral("bloc.step %1 <- server").arg(step),
                AiJson {{"conversation", assistantUtf8(reply.conversationId)}, {"status", assistantUtf8(reply.status)},
                    {"text", optionalText(reply.text)}, {"toolCalls", calls}});

            // Text may come along with tool calls and is shown before they run; blank text adds no
            // message.
            const QString replyText = reply.text.value_or(QString()).trimmed();
            if (!replyText.isEmpty()) {
                AiAssistantState next = state();
                next.messages.append({AiChatRole::assistant, replyText});
                emitFor(eventName, std::move(next));
            }
            if (reply.toolCalls.isEmpty()) {
                aiLog(QStringLiteral("bloc.step %1: инструментов нет, диалог ждёт пользователя").arg(step));
                AiAssistantState next = state();
                next.status = AiAssistantStatus::idle;
                emitFor(eventName, std::move(next));
                co_return;
            }

            QList<AiToolCall> writes;
            QList<AiToolCall> reads;
            // Whatever is not marked as a write counts as a read and runs below without asking the
            // user.
            for (const AiToolCall& call : reply.toolCalls)
                (call.kind == AiToolKind::write ? writes : reads).append(call);

            // The previous results have been delivered with the request just answered, so the list
            // is refilled for the next one.
            results.clear();
            for (const AiToolCall& call : reads) {
                QElapsedTimer elapsed;
                elapsed.start();
                AiJson content = co_await m_services.readTools->execute(call, localizations);
                if (abandoned(generation))
                    co_return;
                aiLog(QStringLiteral("bloc.readTool ") + call.name,
                    AiJson {{"id", assistantUtf8(call.id)}, {"args", call.arguments}, {"ms", elapsed.elapsed()},
                        {"result", content}});
                results.append(AiToolResult {call.id, std::move(content)});
            }
            if (writes.isEmpty()) {
                aiLog(QStringLiteral("bloc.step %1: только чтение, отправляем %2 результат(ов)")
                          .arg(step)
                          .arg(results.size()));
                // The next pass sends the collected results.
                continue;
            }

            QElapsedTimer elapsed;
            elapsed.start();
            AiActionPlan plan = co_await executor().preview(writes, localizations);
            if (abandoned(generation))
                co_return;
            AiJson items = AiJson::array();
            for (const AiPreviewItem& item : plan.items)
                items.push_back(assistantUtf8(itemLine(item)));
            aiLog(QStringLiteral("bloc.preview"),
                AiJson {{"ms", elapsed.elapsed()}, {"calls", callNames(plan.calls)}, {"items", items},
                    {"errors", planErrors(plan)}, {"total", plan.totalSum()}, {"hasApplicable", plan.hasApplicable()}});
            // One applicable call is enough to show the plan; the calls that failed the preview
            // stay in it with their reasons.
            if (plan.hasApplicable()) {
                // The read results of this reply are held back and go to the server together with
                // the outcome of the writes once the user confirms.
                m_pendingReadResults = results;
                aiLog(QStringLiteral("bloc.step %1: ждём подтверждения пользователя").arg(step));
                AiAssistantState next = state();
                next.status = AiAssistantStatus::awaitingConfirmation;
                next.plan = std::move(plan);
                emitFor(eventName, std::move(next));
                co_return;
            }
            aiLog(QStringLiteral("bloc.preview: всё невыполнимо, возвращаем ошибки модели без показа пользователю"));
            // Nothing can be applied, so the user is not asked. Each write is answered with its
            // reason, next to the read results already in the list, and the next pass gives the
            // model the chance to correct itself within the same step limit.
            for (const AiToolCall& call : writes) {
                const QString reason = plan.errorFor(call.id).value_or(QStringLiteral("invalid arguments"));
                results.append(
                    AiToolResult {call.id, AiJson {{"status", "error"}, {"message", assistantUtf8(reason)}}});
            }
        }
    } catch (const AiApiException& error) {
        if (abandoned(generation))
            co_return;
        aiLog(QStringLiteral("bloc.converse API ERROR"),
            AiJson {{"code", assistantUtf8(error.code())}, {"message", assistantUtf8(error.message())},
                {"http", error.http() ? AiJson(*error.http()) : AiJson()}});
        // The server no longer knows the id. Forgetting it makes the next message open a new
        // conversation with a fresh context; after other errors the id is kept and the
        // conversation can go on.
        if (error.isConversationNotFound())
            m_conversationId.reset();
        AiAssistantState failed = state();
        failed.status = AiAssistantStatus::error;
        failed.errorCode = error.code();
        emitFor(eventName, std::move(failed));
    } catch (const std::exception& error) {
        if (abandoned(generation))
            co_return;
        aiLog(QStringLiteral("bloc.converse ERROR"), QString::fromUtf8(error.what()));
        AiAssistantState failed = state();
        failed.status = AiAssistantStatus::error;
        failed.errorCode = QStringLiteral("ai_error");
        emitFor(eventName, std::move(failed));
    }
}

// Applies the waiting plan and reports the outcome to the server in the same turn. Ignored without
// a plan or while busy.
QCoro::Task<> AiAssistantBloc::on(AiConfirmPlanEvent e)
{
    const AiAssistantState& current = state();
    aiLog(QStringLiteral("bloc.confirm"),
        AiJson {{"hasPlan", current.plan.has_value()}, {"busy", current.busy()},
            {"calls", current.plan ? callNames(current.plan->calls) : AiJson::array()},
            {"errors", current.plan ? planErrors(*current.plan) : AiJson::object()}});
    if (!current.plan || current.busy())
        co_return;
    const quint64 generation = m_generation;
    // A copy, because the reference to the current state cannot be relied on once new states are
    // emitted.
    const AiActionPlan plan = *current.plan;
    {
        AiAssistantState next = current;
        next.status = AiAssistantStatus::applying;
        next.errorCode.reset();
        emitFor(kConfirm, std::move(next));
    }

    QElapsedTimer elapsed;
    elapsed.start();
    AiApplyResult applied;
    try {
        const QList<AiToolCall> calls = plan.calls;
        applied = co_await executor().apply(calls);
    } catch (const std::exception& error) {
        if (abandoned(generation))
            co_return;
        aiLog(QStringLiteral("bloc.apply ERROR"), QString::fromUtf8(error.what()));
        // The plan and the held read results are left as they are; only the status and the error
        // code change.
        AiAssistantState failed = state();
        failed.status = AiAssistantStatus::error;
        failed.errorCode = QStringLiteral("apply_failed");
        emitFor(kConfirm, std::move(failed));
        co_return;
    }
    // The changes have been applied by now, so a reset in the meantime only keeps their results
    // out of the new conversation.
    if (abandoned(generation)) {
        aiLog(QStringLiteral("bloc.apply OK: диалог сброшен во время применения, результаты не отправляются"));
        co_return;
    }
    AiJson results = AiJson::object();
    for (const auto& [id, content] : applied.results)
        results[assistantUtf8(id)] = content;
    AiJson postActions = AiJson::array();
    for (const AiPostAction& action : applied.postActions)
        postActions.push_back(assistantUtf8(aiPostActionName(action)));
    AiJson changedProjects = AiJson::array();
    for (qint64 id : applied.changedProjects)
        changedProjects.push_back(id);
    AiJson changedWorks = AiJson::array();
    for (const QString& uuid : applied.changedSettingWorks)
        changedWorks.push_back(assistantUtf8(uuid));
    aiLog(QStringLiteral("bloc.apply OK"),
        AiJson {{"ms", elapsed.elapsed()}, {"results", results}, {"postActions", postActions},
            {"changedProjects", changedProjects}, {"changedSettingWorks", changedWorks}});

    // The read results come first, then one entry per call of the plan: one read and two writes
    // give three. A call for which the executor returned nothing is reported with a bare error
    // status, so none goes unanswered.
    QList<AiToolResult> toolResults = m_pendingReadResults;
    for (const AiToolCall& call : plan.calls) {
        const auto found = applied.results.find(call.id);
        toolResults.append(
            AiToolResult {call.id, found != applied.results.end() ? found->second : AiJson {{"status", "error"}}});
    }
    m_pendingReadResults.clear();

    AiAssistantState next = state();
    next.messages.append({AiChatRole::note, e.localizations->ai_applied()});
    next.status = AiAssistantStatus::thinking;
    // Removed before the server is contacted, so that the same plan cannot be confirmed a second
    // time.
    next.plan.reset();
    next.postActions = applied.postActions;
    // Raised once per applied plan, so two plans with equal results still give different states.
    next.applyCounter += 1;
    next.lastApply = applied;
    emitFor(kConfirm, std::move(next));

    // No message and no context: the tool results alone continue the conversation, under the
    // generation noted at the start.
    co_await converse(std::nullopt, std::nullopt, std::move(toolResults), e.localizations, generation, kConfirm);
}

// Drops the plan and the read results held for it, and leaves a note in the chat. Nothing is sent
// to the server; the conversation id stays, so the next message continues the same conversation.
QCoro::Task<> AiAssistantBloc::on(AiRejectPlanEvent e)
{
    const AiAssistantState& current = state();
    aiLog(QStringLiteral("bloc.reject"), AiJson {{"hasPlan", current.plan.has_value()}, {"busy", current.busy()}});
    if (!current.plan || current.busy())
        co_return;
    m_pendingReadResults.clear();
    AiAssistantState next = current;
    next.messages.append({AiChatRole::note, e.localizations->ai_rejected()});
    next.status = AiAssistantStatus::idle;
    next.plan.reset();
    emitFor(kReject, std::move(next));
    co_return;
}
