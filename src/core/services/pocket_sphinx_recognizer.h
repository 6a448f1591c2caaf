#pragma once

#include "core/services/speech_recognizer.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

// The speech-to-text of this machine: the pocketsphinx recogniser over the language
// models in a folder (one folder per language, "en-us", holding the acoustic model
// folder, a ".dict" pronunciation dictionary and a ".lm.bin" language model, as
// Debian's model packages lay them out). Sound is captured on a worker thread of its
// own (by default from the default capture device through sphinxbase's recorder,
// 16 kHz mono), decoded there, and the partial and final texts, the sound level and
// the end of listening are posted back to the UI thread. Listening ends on stop, at
// the end of the sound, after the longest listening time, or after a pause.
class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    static constexpr int kSampleRate = 16000;

    // Where the sound comes from; opened and read on the worker thread.
    class AudioSource {
    public:
        virtual ~AudioSource() = default;
        // False, with a reason, when it cannot be opened.
        virtual bool open(QString& error) = 0;
        // Up to `max` samples (16-bit, mono, kSampleRate): the number read, 0 when none
        // is ready yet, -1 at the end of the sound, below -1 on a failure.
        virtual int read(std::int16_t* samples, int max) = 0;
        virtual void close() = 0;
    };
    using SourceFactory = std::function<std::unique_ptr<AudioSource>()>;

    // The default capture device, through sphinxbase's recorder (PulseAudio).
    static SourceFactory microphone();
    // A file of raw 16-bit little-endian mono samples at kSampleRate.
    static SourceFactory rawFile(QString path);

    explicit PocketSphinxRecognizer(QString modelFolder, SourceFactory source = microphone());
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    // True when the sound source opens (a capture device is there and lets us record).
    QCoro::Task<bool> initialize(ErrorCallback onError, StatusCallback onStatus) override;
    // True when the model folder holds a complete model for the locale's language.
    bool supportsLocale(const QString& localeId) const override;
    // Loads the language's model (once) and opens the source, then listens; throws
    // when the language has no model or the source will not open.
    QCoro::Task<> listen(SpeechListenOptions options, ResultCallback onResult) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> cancel() override;

    // The model files of a language, or empty paths when the folder has none.
    struct ModelFiles {
        QString acoustic; // the folder holding "mdef"
        QString dictionary;
        QString languageModel;
        bool complete() const { return !acoustic.isEmpty() && !dictionary.isEmpty() && !languageModel.isEmpty(); }
    };
    ModelFiles modelFor(const QString& localeId) const;

    struct Engine;
    struct Session;

private:
    QString m_modelFolder;
    SourceFactory m_source;
    std::shared_ptr<Engine> m_engine;
    std::shared_ptr<Session> m_session;
    std::unique_ptr<QObject> m_context; // results are posted to it, on the UI thread
    ErrorCallback m_onError;
    StatusCallback m_onStatus;
    mutable QHash<QString, ModelFiles> m_models;
};
