/*
 * Runs one dictation at a time over a SpeechRecognizer and hands back the words heard. start()
 * initializes the recogniser once, creates a Pending and begins listening; results, statuses and
 * errors then come in through callbacks, keep m_lastText current and end in complete(). stop()
 * asks the recogniser to end, waits a limited time for that completion and returns its text, while
 * cancel() completes at once and lets go of the listening. The service must be owned by a
 * shared_ptr, since start() and stop() keep it alive through shared_from_this().
 */
#include "core/services/voice_input_service.h"

#include "core/services/speech_recognizer.h"
#include "ground/ai_log.h"

#include <QCoroSignal>

#include <nlohmann/json.hpp>

#include <chrono>

namespace {
using Json = nlohmann::ordered_json;
} // namespace

namespace {

// Tells a stop that waits that the listening has completed. A signal of our own: a
// private signal such as QTimer::timeout cannot be awaited soundly.
class CompletionSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void completed();
};

} // namespace

// The completion of one listening: completed once, by the first final result, "done"
// status, error or cancel; later completions are ignored. `wake` signals when it
// completes, for a stop that waits.
struct VoiceInputService::Pending {
    // Lets a stop() that arrives after the completion skip the wait, as the signal has already
    // passed by then.
    bool done = false;
    // The words as they stood at completion; a later result may still change m_lastText but not
    // this.
    QString text;
    CompletionSignal wake;
};

namespace {

// Waits until the pending listening completes or `ms` pass.
QCoro::Task<> waitForCompletion(CompletionSignal* wake, int ms)
{
    // The signal and the timeout both end the wait alike; the caller tells them apart by
    // Pending::done.
    co_await qCoro(wake, &CompletionSignal::completed, std::chrono::milliseconds(ms));
}

} // namespace

VoiceInputService::VoiceInputService(std::shared_ptr<SpeechRecognizer> recognizer, int finalWaitMs)
    : m_recognizer(std::move(recognizer))
    , m_finalWaitMs(finalWaitMs)
{
}

VoiceInputService::~VoiceInputService() = default;

bool VoiceInputService::hears(const QString& localeId) const
{
    return m_recognizer && m_recognizer->supportsLocale(localeId);
}

QCoro::Task<bool> VoiceInputService::initialize()
{
    // Only a success is remembered, so after a failure the next start() tries again.
    if (m_initialized)
        co_return true;
    aiLog(QStringLiteral("voice.init: инициализация распознавателя"));
    if (!m_recognizer) {
        aiLog(QStringLiteral("voice.init"), Json {{"available", false}, {"hasPermission", false}});
        co_return false;
    }
    // The service owns the recogniser, which may keep these callbacks; a strong pointer in them
    // could form a cycle that frees neither.
    std::weak_ptr<VoiceInputService> weak = weak_from_this();
    SpeechRecognizer::ErrorCallback onError = [weak](const QString& message) {
        if (std::shared_ptr<VoiceInputService> self = weak.lock())
            self->onError(message);
    };
    SpeechRecognizer::StatusCallback onStatus = [weak](const QString& status) {
        if (std::shared_ptr<VoiceInputService> self = weak.lock())
            self->onStatus(status);
    };
    std::shared_ptr<SpeechRecognizer> recognizer = m_recognizer;
    bool available = false;
    try {
        available = co_await recognizer->initialize(std::move(onError), std::move(onStatus));
    } catch (const std::exception& error) {
        aiLog(QStringLiteral("voice.init ERROR"), QString::fromUtf8(error.what()));
        co_return false;
    }
    // On this desktop the recogniser's own check of the capture device stands for the
    // microphone permission.
    m_initialized = available;
    aiLog(QStringLiteral("voice.init"), Json {{"available", available}, {"hasPermission", available}});
    co_return available;
}

QCoro::Task<VoiceStartResult> VoiceInputService::start(
    QString localeId, PartialCallback onPartial, LevelCallback onLevel)
{
    // Keeps the service alive while this coroutine is suspended, even if its owner lets go of it.
    std::shared_ptr<VoiceInputService> self = shared_from_this();
    std::shared_ptr<SpeechRecognizer> recognizer = m_recognizer;
    // No recogniser at all, or none for the language: speech cannot be heard here.
    if (!recognizer || !recognizer->supportsLocale(localeId)) {
        aiLog(QStringLiteral("voice.start FAIL: нет модели распознавания для языка"),
            Json {{"locale", localeId.toStdString()}});
        co_return VoiceStartResult::unavailable;
    }
    const bool ready = co_await initialize();
    if (!ready) {
        aiLog(QStringLiteral("voice.start FAIL: распознаватель недоступен или нет разрешения на микрофон"));
        co_return VoiceStartResult::failed;
    }
    try {
        // All of this is in place before listen() is called, because onResult() drops whatever
        // arrives while there is no m_pending.
        m_lastText.clear();
        m_pending = std::make_shared<Pending>();
        m_onPartial = std::move(onPartial);
        m_onLevel = std::move(onLevel);
        std::weak_ptr<VoiceInputService> weak = self;
        SpeechListenOptions options;
        options.listenForMs = kListenForMs;
        options.pauseForMs = kPauseForMs;
        options.localeId = localeId;
        options.partialResults = true;
        options.cancelOnError = true;
        options.confirmationMode = false; // dictation
        options.onSoundLevel = [weak](double level) {
            std::shared_ptr<VoiceInputService> service = weak.lock();
            // The level callback is cleared when listening ends, so a late sound level finds it
            // empty and is ignored.
            if (service && service->m_onLevel)
                service->m_onLevel(level);
        };
        SpeechRecognizer::ResultCallback onResult = [weak](const SpeechRecognitionResult& result) {
            if (std::shared_ptr<VoiceInputService> service = weak.lock())
                service->onResult(result);
        };
        co_await recognizer->listen(std::move(options), std::move(onResult));
        aiLog(QStringLiteral("voice.start OK"), Json {{"locale", localeId.toStdString()}, {"listening", true}});
        co_return VoiceStartResult::started;
    } catch (const std::exception& error) {
        aiLog(QStringLiteral("voice.start ERROR"), QString::fromUtf8(error.what()));
        // Undoes the setup above, so that a later stop() finds no listening to wait for and the
        // caller's callbacks are released.
        m_pending.reset();
        m_onPartial = nullptr;
        m_onLevel = nullptr;
        co_return VoiceStartResult::failed;
    }
}

void VoiceInputService::onResult(const SpeechRecognitionResult& result)
{
    // Results of a listening that was stopped or cancelled reach nobody.
    if (!m_pending)
        return;
    // Replaced rather than appended, as each result carries all the words heard so far.
    m_lastText = result.recognizedWords;
    aiLog(
        result.finalResult ? QStringLiteral("voice.result FINAL") : QStringLiteral("voice.result partial"), m_lastText);
    // The final result is passed on here as well, before it completes the listening.
    if (m_onPartial)
        m_onPartial(m_lastText);
    if (result.finalResult)
        complete(m_lastText);
}

void VoiceInputService::onStatus(const QString& status)
{
    aiLog(QStringLiteral("voice.status"), status);
    // Other statuses are only logged: after "notListening" a final result may still come.
    if (status == QLatin1String("done"))
        complete(m_lastText);
}

void VoiceInputService::onError(const QString& message)
{
    // Every error the recogniser reports ends its listening.
    aiLog(QStringLiteral("voice.error"), Json {{"message", message.toStdString()}, {"permanent", true}});
    // Words heard before the error are kept as the answer; with none heard it is empty.
    complete(m_lastText);
}

void VoiceInputService::complete(const QString& text)
{
    // The first completion wins: when a final result is followed by "done", the second call
    // returns here and the text stays.
    if (!m_pending || m_pending->done)
        return;
    // Both fields are set before the signal is queued, so the stop() it wakes reads a finished
    // state.
    m_pending->done = true;
    m_pending->text = text;
    // Queued, as a stop that waits resumes on it: never inside this call.
    QMetaObject::invokeMethod(&m_pending->wake, &CompletionSignal::completed, Qt::QueuedConnection);
}

QCoro::Task<QString> VoiceInputService::stop()
{
    std::shared_ptr<VoiceInputService> self = shared_from_this();
    aiLog(QStringLiteral("voice.stop"), Json {{"lastText", m_lastText.toStdString()}});
    if (std::shared_ptr<SpeechRecognizer> recognizer = m_recognizer) {
        try {
            // A failure here is only logged; the words already heard are still returned below.
            co_await recognizer->stop();
        } catch (const std::exception& error) {
            aiLog(QStringLiteral("voice.stop ERROR"), QString::fromUtf8(error.what()));
        }
    }
    // This own reference keeps the awaited signal object alive if cancel() or a new start()
    // replaces m_pending during the wait.
    std::shared_ptr<Pending> pending = m_pending;
    // Nothing is being listened to, for instance after a cancel, so the last known words are
    // returned without waiting.
    if (!pending) {
        QString text = m_lastText;
        co_return text;
    }
    // Already done when silence or an error ended the listening before the user did.
    if (!pending->done) {
        co_await waitForCompletion(&pending->wake, m_finalWaitMs);
    }
    QString text;
    if (pending->done) {
        text = pending->text;
    } else {
        aiLog(QStringLiteral("voice.stop: финальный результат не пришёл за 1,5 с, берём последний"), m_lastText);
        text = m_lastText;
        // Closes the listening, so that a final result arriving after the timeout can no longer
        // complete it.
        pending->done = true;
    }
    aiLog(QStringLiteral("voice.final"), text);
    // A start() during the wait has put its own Pending and callbacks here; clearing them would
    // cut off that new listening.
    if (m_pending == pending) {
        m_pending.reset();
        m_onPartial = nullptr;
        m_onLevel = nullptr;
    }
    co_return text;
}

void VoiceInputService::cancel()
{
    aiLog(QStringLiteral("voice.cancel"));
    if (std::shared_ptr<SpeechRecognizer> recognizer = m_recognizer) {
        // Not awaited: the recogniser's cancel ends on its own.
        [](std::shared_ptr<SpeechRecognizer> r) -> QCoro::Task<> {
            // The recogniser comes in as a parameter, not a capture: the coroutine frame holds
            // parameters, while the lambda object is gone after this statement.
            try {
                co_await r->cancel();
            } catch (const std::exception&) {
            }
        }(recognizer);
    }
    // Must precede the reset: a stop() already waiting holds its own reference to the Pending,
    // wakes on this completion and returns the last words instead of waiting out its time.
    complete(m_lastText);
    m_pending.reset();
    m_onPartial = nullptr;
    m_onLevel = nullptr;
}

#include "voice_input_service.moc"
