/*
 * Ranks catalogue works against a spoken text with a model that lives as JSON on disk and as a
 * shared pointer in memory. Training builds the model from all works, saves it and only then
 * caches it; a suggestion takes the cached model, or reads the file first, and scores the
 * candidates of one section and type. File work runs on pool threads in two free functions that
 * report expected failures as text, which the awaiting coroutines turn into exceptions.
 */
#include "data/services/local_voice_suggestion_service_impl.h"

#include "ground/dev_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <stdexcept>

namespace {

const QString kLocalVoiceSuggestionServiceTag = QStringLiteral("LocalVoiceSuggestionService");

// What a read of the model file gave: the model, or the message to fail with.
struct LoadOutcome {
    // Null exactly when `failure` holds a message, so the pointer alone tells the two outcomes
    // apart.
    std::shared_ptr<const LocalVoiceModel> model;
    QString failure;
};

// Writes the model next to the file and puts it in place in one rename; the old file
// stays whole when anything fails.
QString writeModel(QString path, QByteArray text)
{
    // QSaveFile does not create folders. The result is ignored because a folder that is still
    // missing makes the open below fail with a message.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(text) != text.size()) {
        // Taken before cancelWriting(), which puts its own error text in place of the real one.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

LoadOutcome readModel(QString path)
{
    LoadOutcome outcome;
    QFile file(path);
    if (!file.exists()) {
        outcome.failure = QStringLiteral("Локальная модель не обучена. Нажмите «Переобучение».");
        return outcome;
    }
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray text = file.readAll();
        // readAll() returns whatever it got before an error, so only the error state tells a cut
        // read from a whole one.
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        auto model = std::make_shared<LocalVoiceModel>(LocalVoiceModel::fromJson(text));
        // fromJson() leaves this check to its caller. A file without "version" reads as 0, differs
        // from 1 and asks for a new training.
        if (model->version != LocalVoiceModel::kVersion) {
            outcome.failure = QStringLiteral("Версия модели устарела. Переобучите её.");
            return outcome;
        }
        outcome.model = std::move(model);
    } catch (const std::exception& error) {
        devLog(kLocalVoiceSuggestionServiceTag,
            QStringLiteral("Ошибка чтения модели: ") + QString::fromUtf8(error.what()));
        outcome.failure = QStringLiteral("Не удалось загрузить модель. Переобучите её.");
    }
    return outcome;
}

} // namespace

LocalVoiceSuggestionServiceImpl::LocalVoiceSuggestionServiceImpl(SettingWorkRepository works, QString documentsFolder)
    : m_works(std::move(works))
    , m_documentsFolder(std::move(documentsFolder))
{
}

QString LocalVoiceSuggestionServiceImpl::modelPath() const
{
    return m_documentsFolder + QLatin1Char('/') + kFileName;
}

QCoro::Task<bool> LocalVoiceSuggestionServiceImpl::isModelReady()
{
    const bool exists = QFileInfo::exists(modelPath());
    co_return exists;
}

QCoro::Task<> LocalVoiceSuggestionServiceImpl::trainModel()
{
    const QList<SettingWorkEntity> works = co_await m_works.getAllSettingWorks();
    // Throws when there is nothing to learn from, before the file is touched.
    auto model = std::make_shared<LocalVoiceModel>(LocalVoiceModelTrainer().train(works));
    const QByteArray text = model->toJson();
    const QString path = modelPath();
    const QString error = co_await QtConcurrent::run(writeModel, path, text);
    if (!error.isEmpty())
        throw std::runtime_error("the voice model could not be written: " + error.toStdString());
    // Reached only after the write succeeded. A suggestion already running keeps the earlier model
    // alive through its own pointer.
    m_model = std::move(model);
}

QCoro::Task<std::shared_ptr<const LocalVoiceModel>> LocalVoiceSuggestionServiceImpl::loadModel()
{
    if (m_model) {
        std::shared_ptr<const LocalVoiceModel> cached = m_model;
        co_return cached;
    }
    const QString path = modelPath();
    const LoadOutcome outcome = co_await QtConcurrent::run(readModel, path);
    // The failure is not cached: the next call reads the file again.
    if (!outcome.model)
        throw VoiceWorkSuggestionException(outcome.failure);
    // A training that ended while the file was read wins.
    if (!m_model)
        m_model = outcome.model;
    std::shared_ptr<const LocalVoiceModel> loaded = m_model;
    co_return loaded;
}

QCoro::Task<QList<VoiceSuggestedWork>> LocalVoiceSuggestionServiceImpl::suggestWorks(
    QString sectionUuid, qint64 type, QString text)
{
    // A blank text ends before the model is loaded, so it gives an empty list even when nothing
    // was trained.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return QList<VoiceSuggestedWork>();
    const std::shared_ptr<const LocalVoiceModel> model = co_await loadModel();
    if (model->vectors.empty() || model->vocabulary.empty())
        throw VoiceWorkSuggestionException(QStringLiteral("Локальная модель пуста. Переобучите её."));
    const std::optional<qint64> kind = type;
    const std::optional<QString> section = sectionUuid;
    const QList<SettingWorkEntity> candidates = co_await m_works.getSearch(kind, section);
    if (candidates.isEmpty())
        co_return QList<VoiceSuggestedWork>();
    // The predictor holds only a reference; the local `model` pointer keeps its target alive
    // during the ranking.
    QList<VoiceSuggestedWork> found = LocalVoicePredictor(*model).suggest(candidates, trimmed);
    co_return found;
}
