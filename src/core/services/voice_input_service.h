#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

class SpeechRecognizer;
struct SpeechRecognitionResult;

// How a start of listening ended.
enum class VoiceStartResult {
    started,
    // No recogniser, or none with a model for the language asked for.
    unavailable,
    // No usable microphone, or the recogniser failed to start.
    failed,
};

// Speech input for one microphone button over the process-wide recogniser: it
// initialises the recogniser once, listens in dictation mode with partial results and
// time limits, and turns the recogniser's callbacks into one final text. UI thread
// only; made through std::make_shared (the recogniser's callbacks hold it weakly).
class VoiceInputService : public std::enable_shared_from_this<VoiceInputService> {
public:
    using PartialCallback = std::function<void(const QString& text)>;
    using LevelCallback = std::function<void(double level)>;

    static constexpr int kListenForMs = 60000;
    static constexpr int kPauseForMs = 8000;

    // Without a recogniser every start fails.
    explicit VoiceInputService(std::shared_ptr<SpeechRecognizer> recognizer, int finalWaitMs = 1500);
    ~VoiceInputService();
    VoiceInputService(const VoiceInputService&) = delete;
    VoiceInputService& operator=(const VoiceInputService&) = delete;

    // How long `stop` waits for the final text.
    void setFinalWaitMs(int ms) { m_finalWaitMs = ms; }

    // Starts listening in the language of `localeId`; partial texts and sound levels
    // (as the recogniser reports them) go to the callbacks until stop or cancel.
    QCoro::Task<VoiceStartResult> start(QString localeId, PartialCallback onPartial, LevelCallback onLevel);
    // Ends listening and gives the final text (possibly empty): the recogniser's final
    // result, or the last partial text when none comes within the final wait.
    QCoro::Task<QString> stop();
    // Ends listening without waiting; a `stop` still waiting gets the last text.
    void cancel();

    bool initialized() const { return m_initialized; }
    // Whether speech in the language of `localeId` can be heard here at all.
    bool hears(const QString& localeId) const;
    const QString& lastText() const { return m_lastText; }

private:
    struct Pending;

    QCoro::Task<bool> initialize();
    void onResult(const SpeechRecognitionResult& result);
    void onStatus(const QString& status);
    void onError(const QString& message);
    void complete(const QString& text);

    std::shared_ptr<SpeechRecognizer> m_recognizer;
    int m_finalWaitMs;
    bool m_initialized = false;
    QString m_lastText;
    std::shared_ptr<Pending> m_pending;
    PartialCallback m_onPartial;
    LevelCallback m_onLevel;
};
