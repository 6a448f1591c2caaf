#pragma once

#include "data/repository/setting_work_repository.h"
#include "data/services/local_voice_model.h"
#include "domain/services/local_voice_suggestion_service.h"

#include <memory>

// The voice model over the works catalogue, kept in "voice_model.json" of the given
// documents folder. The model it trained or loaded stays cached for its lifetime.
class LocalVoiceSuggestionServiceImpl : public LocalVoiceSuggestionService {
public:
    static inline const QString kFileName = QStringLiteral("voice_model.json");

    LocalVoiceSuggestionServiceImpl(SettingWorkRepository works, QString documentsFolder);

    QCoro::Task<bool> isModelReady() override;
    // A training that fails leaves the file and the cached model as they were; a
    // failure of the file system passes to the caller as std::runtime_error.
    QCoro::Task<> trainModel() override;
    QCoro::Task<QList<VoiceSuggestedWork>> suggestWorks(QString sectionUuid, qint64 type, QString text) override;

    QString modelPath() const;
    bool hasCachedModel() const { return m_model != nullptr; }

private:
    QCoro::Task<std::shared_ptr<const LocalVoiceModel>> loadModel();

    SettingWorkRepository m_works;
    QString m_documentsFolder;
    std::shared_ptr<const LocalVoiceModel> m_model;
};
