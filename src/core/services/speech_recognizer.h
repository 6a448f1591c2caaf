#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

// One result of speech input: the words heard so far, and whether they are final.
struct SpeechRecognitionResult {
    QString recognizedWords;
    bool finalResult = false;
};

// How long and in which language to listen.
struct SpeechListenOptions {
    int listenForMs = 20000; // the longest listening time
    int pauseForMs = 5000; // silence that ends listening
    QString localeId; // a language tag, "ru-RU"
    bool partialResults = true;
    bool confirmationMode = true; // a short request (not dictation)
    bool cancelOnError = false;
    // The loudness of what is heard while listening, about -2 (silence) to 10 (loud);
    // none: not reported.
    std::function<void(double level)> onSoundLevel;
};

// Speech-to-text of this machine. The assistant's speech input registers the real
// one in the container; without one the works list offers no voice input. All
// callbacks arrive on the UI thread.
class SpeechRecognizer {
public:
    using ErrorCallback = std::function<void(const QString& message)>;
    using StatusCallback = std::function<void(const QString& status)>; // "listening", "notListening", "done"
    using ResultCallback = std::function<void(const SpeechRecognitionResult& result)>;

    virtual ~SpeechRecognizer() = default;
    // Prepares the service with the callbacks of its current user; false when speech
    // input cannot be used (no service, no microphone or no permission).
    virtual QCoro::Task<bool> initialize(ErrorCallback onError, StatusCallback onStatus) = 0;
    // Whether speech in the language of `localeId` ("en-US", "ru") can be recognised
    // here; a recogniser without a model for it cannot listen in it.
    virtual bool supportsLocale(const QString& localeId) const
    {
        Q_UNUSED(localeId);
        return true;
    }
    // Starts listening; results arrive through `onResult`. Throws when it cannot (the
    // capture device will not open).
    virtual QCoro::Task<> listen(SpeechListenOptions options, ResultCallback onResult) = 0;
    // Ends listening; a final result may still follow.
    virtual QCoro::Task<> stop() = 0;
    // Ends listening and drops what was heard.
    virtual QCoro::Task<> cancel() = 0;
};
