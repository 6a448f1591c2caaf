#pragma once

#include "core/services/speech_recognizer.h"
#include "domain/services/local_voice_suggestion_service.h"

#include <QStringList>
#include <QTimer>

#include <QCoroSignal>

#include <memory>

#include <optional>

// Speech input that hears what the test says: `hear` delivers a result through the
// callbacks the list gave; a stop ends listening and, when `finalOnStop` is set,
// delivers that final result afterwards, as a real service does.
struct ScriptedSpeechRecognizer : SpeechRecognizer {
    bool usable = true;
    // Languages (the part of a locale id before "-") it has no model for.
    QStringList unsupportedLanguages;
    int initializeCalls = 0;
    int listenCalls = 0;
    int stopCalls = 0;
    int cancelCalls = 0;
    SpeechListenOptions lastOptions;
    std::optional<QString> finalOnStop;
    ErrorCallback onError;
    StatusCallback onStatus;
    ResultCallback onResult;
    // While set, an initialisation waits until `releaseInitialize` (a slow start).
    bool holdInitialize = false;
    std::shared_ptr<QTimer> initializeGate = std::make_shared<QTimer>();

    void releaseInitialize()
    {
        holdInitialize = false;
        initializeGate->setSingleShot(true);
        initializeGate->start(0);
    }

    QCoro::Task<bool> initialize(ErrorCallback error, StatusCallback status) override
    {
        ++initializeCalls;
        onError = std::move(error);
        onStatus = std::move(status);
        if (holdInitialize) {
            std::shared_ptr<QTimer> gate = initializeGate;
            co_await qCoro(gate.get(), &QTimer::timeout);
        }
        const bool answer = usable;
        co_return answer;
    }
    bool supportsLocale(const QString& localeId) const override
    {
        return !unsupportedLanguages.contains(localeId.section(QLatin1Char('-'), 0, 0).toLower());
    }
    QCoro::Task<> listen(SpeechListenOptions options, ResultCallback result) override
    {
        ++listenCalls;
        lastOptions = options;
        onResult = std::move(result);
        co_return;
    }
    QCoro::Task<> stop() override
    {
        ++stopCalls;
        if (finalOnStop) {
            const QString words = *finalOnStop;
            finalOnStop.reset();
            ResultCallback deliver = onResult;
            QTimer::singleShot(0, [deliver, words] {
                if (deliver)
                    deliver(SpeechRecognitionResult {words, true});
            });
        }
        co_return;
    }
    QCoro::Task<> cancel() override
    {
        ++cancelCalls;
        co_return;
    }
    void hear(const QString& words, bool final)
    {
        if (onResult)
            onResult(SpeechRecognitionResult {words, final});
    }
};

// A voice model with canned suggestions: untrained until `trainModel` succeeds.
struct ScriptedVoiceModel : LocalVoiceSuggestionService {
    bool ready = false;
    int trainCalls = 0;
    std::optional<QString> trainFailure; // thrown as the model's own failure
    QList<VoiceSuggestedWork> suggestions;
    QStringList asked;
    // While set, a training waits until `releaseTraining`.
    bool holdTraining = false;
    std::shared_ptr<QTimer> trainingGate = std::make_shared<QTimer>();

    void releaseTraining()
    {
        holdTraining = false;
        trainingGate->setSingleShot(true);
        trainingGate->start(0);
    }

    QCoro::Task<bool> isModelReady() override { co_return ready; }
    QCoro::Task<> trainModel() override
    {
        ++trainCalls;
        if (holdTraining) {
            std::shared_ptr<QTimer> gate = trainingGate;
            co_await qCoro(gate.get(), &QTimer::timeout);
        }
        if (trainFailure)
            throw VoiceWorkSuggestionException(*trainFailure);
        ready = true;
        co_return;
    }
    QCoro::Task<QList<VoiceSuggestedWork>> suggestWorks(QString, qint64, QString text) override
    {
        asked << text;
        QList<VoiceSuggestedWork> found = suggestions;
        co_return found;
    }
};
