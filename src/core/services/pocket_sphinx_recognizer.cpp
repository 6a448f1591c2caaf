/*
 * Turns sound into text with PocketSphinx, away from the UI thread. listen() finds the language's
 * model files, has a pool thread wait for the decoders and open the sound source, then starts a
 * thread that reads chunks, feeds the decoder and posts results back. Engine holds what outlasts a
 * single listening: the loaded decoders, the object to post to and the count of running threads. A
 * Session carries one listening's stop and cancel flags. Decoders are taken before the source
 * opens and given back after it closes, so two listenings do not overlap on either.
 */
#include "core/services/pocket_sphinx_recognizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <pocketsphinx.h>
#include <sphinxbase/ad.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// 128 ms of sound per read.
constexpr int kChunkSamples = 2048;

// Records from the default capture device at the recogniser's sample rate. close() may be called
// repeatedly: the listening thread closes the source, and the destructor does so again.
class MicrophoneSource : public PocketSphinxRecognizer::AudioSource {
public:
    ~MicrophoneSource() override { close(); }
    bool open(QString& error) override
    {
        m_device = ad_open_dev(nullptr, PocketSphinxRecognizer::kSampleRate);
        if (!m_device) {
            error = QStringLiteral("no capture device could be opened");
            return false;
        }
        if (ad_start_rec(m_device) < 0) {
            // The device is already open at this point; without the close it would stay held after
            // the failure.
            close();
            error = QStringLiteral("the capture device does not record");
            return false;
        }
        return true;
    }
    int read(std::int16_t* samples, int max) override
    {
        if (!m_device)
            return -1;
        const int got = ad_read(m_device, samples, max);
        // Negative results have two meanings for the listening loop: -1 ends it quietly, anything
        // lower is reported as a failure. A device error therefore becomes -2.
        return got < 0 ? -2 : got;
    }
    void close() override
    {
        if (!m_device)
            return;
        ad_stop_rec(m_device);
        ad_close(m_device);
        m_device = nullptr;
    }

private:
    ad_rec_t* m_device = nullptr;
};

// Plays a headerless file of 16-bit samples as if it were recorded sound. The bytes go straight
// into the sample buffer, so they must be in the machine's byte order and at the recogniser's
// rate.
class RawFileSource : public PocketSphinxRecognizer::AudioSource {
public:
    explicit RawFileSource(QString path)
        : m_file(std::move(path))
    {
    }
    bool open(QString& error) override
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            error = m_file.errorString();
            return false;
        }
        return true;
    }
    int read(std::int16_t* samples, int max) override
    {
        // `max` counts samples of two bytes each: 2048 samples ask for 4096 bytes.
        const qint64 got = m_file.read(reinterpret_cast<char*>(samples), qint64(max) * 2);
        // At the end of the file read() gives 0; it becomes -1 because the loop takes 0 to mean
        // "nothing yet" and would poll forever.
        if (got <= 0)
            return -1;
        return static_cast<int>(got / 2);
    }
    void close() override { m_file.close(); }

private:
    QFile m_file;
};

// A chunk's loudness on the scale speech services report: about -2 for silence up
// to 10 for a loud voice (-60 dBFS to 0 dBFS).
double soundLevel(const std::int16_t* samples, int count)
{
    if (count <= 0)
        return -2;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / count);
    // Total silence has no logarithm, so it gets a value below the -60 dB floor.
    const double decibels = rms > 0 ? 20 * std::log10(rms / 32768.0) : -100;
    // Five decibels make one step: an rms of 3276.8 is -20 dB, and (-20 + 60) / 5 - 2 gives 6.
    return std::clamp((decibels + 60) / 5 - 2, -2.0, 10.0);
}

QString languageOf(const QString& localeId)
{
    // Both separators are accepted: "en-US" and "en_US" give "en".
    return localeId.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

// What the worker threads share with the recogniser: the loaded decoders (one per
// model, used by one listening at a time), the object results are posted to, and
// the count of running listenings that the recogniser's end waits for.
struct PocketSphinxRecognizer::Engine {
    // Taken by a listening for as long as it decodes (given back by its own thread,
    // so a flag under a lock rather than a mutex held across threads).
    std::mutex decoderMutex;
    std::condition_variable decoderFree;
    bool decoderBusy = false;
    // Keyed by the acoustic model's folder. Only the thread that has taken the decoders may touch
    // the map, since decoderMutex is not held during use.
    std::map<QString, ps_decoder_t*> decoders;

    void takeDecoders()
    {
        std::unique_lock lock(decoderMutex);
        // The condition is tested again after each wake-up, so of several waiting threads one gets
        // the decoders and the rest go on waiting.
        decoderFree.wait(lock, [this] { return !decoderBusy; });
        decoderBusy = true;
    }
    void giveBackDecoders()
    {
        {
            std::lock_guard lock(decoderMutex);
            decoderBusy = false;
        }
        // Notified after the lock is released, so a woken thread does not run straight into a held
        // mutex.
        decoderFree.notify_all();
    }

    // Guards `context`, which the recogniser's destructor sets to null while workers may be
    // posting.
    std::mutex postMutex;
    QObject* context = nullptr;

    std::mutex runningMutex;
    std::condition_variable runningDone;
    int running = 0;

    // Runs when the last shared pointer goes. A listening thread holds one too, so decoders are
    // not freed under it.
    ~Engine()
    {
        for (auto& [key, decoder] : decoders)
            ps_free(decoder);
    }

    // The decoder of a model, loaded on first use; none when it fails to load.
    ps_decoder_t* decoderFor(const ModelFiles& model)
    {
        // The caller must have taken the decoders before.
        auto found = decoders.find(model.acoustic);
        if (found != decoders.end())
            return found->second;
        const QByteArray hmm = QFile::encodeName(model.acoustic);
        const QByteArray lm = QFile::encodeName(model.languageModel);
        const QByteArray dict = QFile::encodeName(model.dictionary);
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
            "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
        if (!config)
            return nullptr;
        ps_decoder_t* decoder = ps_init(config);
        // The decoder keeps its own reference to the configuration, so this gives up only ours,
        // whether or not ps_init() succeeded.
        cmd_ln_free_r(config);
        // A failed load is not remembered; the next listening tries again.
        if (decoder)
            decoders.emplace(model.acoustic, decoder);
        return decoder;
    }

    // Runs `job` on the UI thread unless the recogniser has ended.
    void post(std::function<void()> job)
    {
        // The lock is held across the test and the post, so the destructor cannot clear the
        // context between the two.
        std::lock_guard lock(postMutex);
        if (context)
            QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection);
    }
};

// One listening.
struct PocketSphinxRecognizer::Session {
    // Both flags are set from outside and polled by the listening thread, hence atomic. A stop
    // still delivers the final result; a cancel silences everything after it.
    std::atomic<bool> stopRequested {false};
    std::atomic<bool> cancelRequested {false};
};

namespace {

struct Prepared {
    QString error; // empty: ready
    ps_decoder_t* decoder = nullptr;
    // Shared because the listening thread's closure takes a copy of the whole struct.
    std::shared_ptr<PocketSphinxRecognizer::AudioSource> source;
};

// On a worker: waits for an earlier listening to let go of the decoders, loads the
// model and opens the source. The decoders stay taken on success.
Prepared prepare(std::shared_ptr<PocketSphinxRecognizer::Engine> engine, PocketSphinxRecognizer::ModelFiles model,
    PocketSphinxRecognizer::SourceFactory factory)
{
    Prepared prepared;
    // May block until an earlier listening has finished, which is why this runs on a pool thread
    // and not on the UI thread.
    engine->takeDecoders();
    prepared.decoder = engine->decoderFor(model);
    if (!prepared.decoder) {
        // Each failure path has to give the decoders back; otherwise the next listening would wait
        // here for good.
        engine->giveBackDecoders();
        prepared.error = QStringLiteral("the speech model could not be loaded");
        return prepared;
    }
    prepared.source = factory ? std::shared_ptr<PocketSphinxRecognizer::AudioSource>(factory()) : nullptr;
    // Preset for a missing factory or a factory that returns nothing; a failing open() puts its
    // own reason in.
    QString error = QStringLiteral("no sound source");
    if (!prepared.source || !prepared.source->open(error)) {
        engine->giveBackDecoders();
        prepared.source.reset();
        prepared.error = error;
        return prepared;
    }
    return prepared;
}

// On a worker: whether the source opens (it is closed again at once).
bool sourceOpens(PocketSphinxRecognizer::SourceFactory factory)
{
    if (!factory)
        return false;
    std::unique_ptr<PocketSphinxRecognizer::AudioSource> source = factory();
    QString error;
    if (!source || !source->open(error))
        return false;
    source->close();
    return true;
}

} // namespace

PocketSphinxRecognizer::SourceFactory PocketSphinxRecognizer::microphone()
{
    return [] { return std::unique_ptr<AudioSource>(std::make_unique<MicrophoneSource>()); };
}

PocketSphinxRecognizer::SourceFactory PocketSphinxRecognizer::rawFile(QString path)
{
    return [path] { return std::unique_ptr<AudioSource>(std::make_unique<RawFileSource>(path)); };
}

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder, SourceFactory source)
    : m_modelFolder(std::move(modelFolder))
    , m_source(std::move(source))
    , m_engine(std::make_shared<Engine>())
    , m_context(std::make_unique<QObject>())
{
    // Jobs posted to this object run on the thread that constructs the recogniser.
    m_engine->context = m_context.get();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    if (m_session)
        m_session->cancelRequested = true;
    {
        std::lock_guard lock(m_engine->postMutex);
        // From here on workers post nothing. Jobs already queued are dropped by Qt when the
        // context object is destroyed.
        m_engine->context = nullptr;
    }
    // A listening ends within one read of the sound once cancelled.
    std::unique_lock lock(m_engine->runningMutex);
    // The listening thread's closure refers to this object, so its members must stay until the
    // count is back to 0.
    m_engine->runningDone.wait(lock, [this] { return m_engine->running == 0; });
}

PocketSphinxRecognizer::ModelFiles PocketSphinxRecognizer::modelFor(const QString& localeId) const
{
    const QString language = languageOf(localeId);
    if (language.isEmpty())
        return {};
    // Misses are kept as well: a model folder added after the first question about its language is
    // not noticed by this object.
    auto known = m_models.constFind(language);
    if (known != m_models.constEnd())
        return *known;
    ModelFiles files;
    const QDir root(m_modelFolder);
    for (const QFileInfo& folder : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = folder.fileName().toLower();
        // For "en" this accepts "en" and "en-us" but not "eng".
        if (name != language && !name.startsWith(language + QLatin1Char('-')))
            continue;
        const QDir dir(folder.absoluteFilePath());
        // Started afresh for each folder, so parts of two incomplete models are never combined.
        ModelFiles found;
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString file = entry.fileName();
            // An acoustic model is a folder, known by the "mdef" file inside it; the dictionary
            // and the language model are files, known by their endings.
            if (entry.isDir() && QFileInfo::exists(entry.absoluteFilePath() + QStringLiteral("/mdef")))
                found.acoustic = entry.absoluteFilePath();
            else if (entry.isFile() && file.endsWith(QLatin1String(".dict")))
                found.dictionary = entry.absoluteFilePath();
            else if (entry.isFile() && file.endsWith(QLatin1String(".lm.bin"))
                && !file.contains(QLatin1String("phone")))
                found.languageModel = entry.absoluteFilePath();
        }
        // Folders come sorted by name, and the first one with all its parts wins.
        if (found.complete()) {
            files = found;
            break;
        }
    }
    m_models.insert(language, files);
    return files;
}

bool PocketSphinxRecognizer::supportsLocale(const QString& localeId) const
{
    return modelFor(localeId).complete();
}

QCoro::Task<bool> PocketSphinxRecognizer::initialize(ErrorCallback onError, StatusCallback onStatus)
{
    // The callbacks stay for later listenings; this call itself reports only through its result.
    m_onError = std::move(onError);
    m_onStatus = std::move(onStatus);
    SourceFactory factory = m_source;
    // Trying the source means really opening it, so it happens on a pool thread while the caller's
    // thread goes on.
    const bool opens = co_await QtConcurrent::run(sourceOpens, factory);
    co_return opens;
}

QCoro::Task<> PocketSphinxRecognizer::listen(SpeechListenOptions options, ResultCallback onResult)
{
    const ModelFiles model = modelFor(options.localeId);
    if (!model.complete())
        throw std::runtime_error("no speech model for " + options.localeId.toStdString());
    // A listening still running gives way to this one.
    if (m_session)
        m_session->cancelRequested = true;
    auto session = std::make_shared<Session>();
    // Made current before the wait below, so a stop or cancel during the preparation reaches this
    // listening: its loop tests the flags before the first read.
    m_session = session;
    std::shared_ptr<Engine> engine = m_engine;
    SourceFactory factory = m_source;
    // The pool thread waits for the decoders the previous listening may still hold. That one was
    // told to cancel above; otherwise this would last until its own time limits.
    Prepared prepared = co_await QtConcurrent::run(prepare, engine, model, factory);
    if (!prepared.error.isEmpty())
        throw std::runtime_error(prepared.error.toStdString());

    // Everything the worker hands back runs here, on the UI thread, and only while
    // this listening is still the current one and was not cancelled.
    auto deliver = [this, session](std::function<void()> job) {
        return [this, session, job = std::move(job)] {
            // Tested when the job runs and not when it is posted, so a cancel that comes in
            // between still holds the job back.
            if (m_session == session && !session->cancelRequested)
                job();
        };
    };
    {
        // Counted before the thread starts, so the destructor cannot find 0 while a thread is
        // about to run.
        std::lock_guard lock(engine->runningMutex);
        ++engine->running;
    }
    ResultCallback results = std::move(onResult);
    std::function<void(double)> levels = options.onSoundLevel;
    std::thread([engine, session, prepared, options, results, levels, deliver, this] {
        ps_decoder_t* decoder = prepared.decoder;
        AudioSource& source = *prepared.source;
        // Both limits are counted in samples of sound heard, not by the clock, so a file read
        // faster than real time ends at the same point as live sound. At 16000 samples a second,
        // 3000 ms is 48000 samples.
        const qint64 limit = qint64(options.listenForMs) * kSampleRate / 1000;
        const qint64 pauseLimit = qint64(options.pauseForMs) * kSampleRate / 1000;
        qint64 heard = 0;
        // Starting at 0 makes silence from the very beginning count as a pause.
        qint64 lastSpeech = 0;
        bool failed = false;
        QString partial;
        std::vector<std::int16_t> buffer(kChunkSamples);
        ps_start_utt(decoder);
        while (!session->stopRequested && !session->cancelRequested) {
            const int got = source.read(buffer.data(), kChunkSamples);
            if (got < 0) {
                // Only results below -1 are failures; -1 is the normal end of the source.
                failed = got < -1;
                break;
            }
            // No samples are ready yet. The short sleep keeps the loop from spinning, and `heard`
            // does not advance, so the limits stand still meanwhile.
            if (got == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            ps_process_raw(decoder, buffer.data(), got, FALSE, FALSE);
            heard += got;
            // While speech goes on the mark moves with `heard`, which keeps the pause at 0.
            if (ps_get_in_speech(decoder))
                lastSpeech = heard;
            if (levels) {
                const double level = soundLevel(buffer.data(), got);
                engine->post(deliver([levels, level] { levels(level); }));
            }
            if (options.partialResults) {
                const char* hypothesis = ps_get_hyp(decoder, nullptr);
                const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
                // The hypothesis often stays the same from chunk to chunk; only a changed text is
                // posted.
                if (text != partial) {
                    partial = text;
                    engine->post(deliver([results, text] { results(SpeechRecognitionResult {text, false}); }));
                }
            }
            // Tested once per chunk, so the end can come up to a chunk late: a pause limit of
            // 48000 samples is reached with the 24th silent chunk of 2048, at 49152.
            if (heard >= limit || heard - lastSpeech >= pauseLimit)
                break;
        }
        // Has to come before the hypothesis is read: ending the utterance lets the decoder finish
        // its search, and the final text may differ from the last partial one.
        ps_end_utt(decoder);
        const char* hypothesis = ps_get_hyp(decoder, nullptr);
        // Copied into a QString while the decoder is still ours; the raw text belongs to the
        // decoder and may change once another listening uses it.
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
        // Closed before the decoders are given back: the next listening opens its source as soon
        // as it has them, and the device should be free by then.
        source.close();
        engine->giveBackDecoders();
        if (failed)
            engine->post(deliver([this] {
                if (m_onError)
                    m_onError(QStringLiteral("the capture device stopped recording"));
            }));
        // Sent after a failure as well, with whatever was recognised so far. The posts keep their
        // order: error, final result, then the closing statuses.
        engine->post(deliver([results, text] { results(SpeechRecognitionResult {text, true}); }));
        engine->post(deliver([this] {
            if (m_onStatus) {
                m_onStatus(QStringLiteral("notListening"));
                m_onStatus(QStringLiteral("done"));
            }
        }));
        // The last step on purpose: once the count reaches 0 the destructor may go on, so nothing
        // after this may touch the recogniser.
        std::lock_guard lock(engine->runningMutex);
        --engine->running;
        engine->runningDone.notify_all();
    }).detach();
    // The thread's posts are queued for the UI thread, which is busy here, so "listening" is
    // reported ahead of its results and closing statuses.
    if (m_onStatus)
        m_onStatus(QStringLiteral("listening"));
    co_return;
}

QCoro::Task<> PocketSphinxRecognizer::stop()
{
    // The session stays current, so the final result and the closing statuses still pass the test
    // in `deliver`.
    if (m_session)
        m_session->stopRequested = true;
    co_return;
}

QCoro::Task<> PocketSphinxRecognizer::cancel()
{
    if (m_session)
        m_session->cancelRequested = true;
    // With no current session even jobs already queued are held back, so after a cancel neither a
    // final result nor "done" arrives. The thread ends by itself and gives back the decoders.
    m_session.reset();
    co_return;
}
