#pragma once

#include "domain/entities/setting_work_entity.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <stdexcept>

// How a suggested work's quantity is found; voice suggestions always count it from
// the room's measures.
enum class VoiceSuggestionCountMode { automatic };

// One work the voice model suggests for a spoken request.
struct VoiceSuggestedWork {
    SettingWorkEntity work;
    VoiceSuggestionCountMode countMode = VoiceSuggestionCountMode::automatic;
};

// A failure of the voice model, with a message for the user as it is to be shown.
class VoiceWorkSuggestionException : public std::runtime_error {
public:
    explicit VoiceWorkSuggestionException(QString message)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The on-device model that ranks the catalogue's works against a spoken request. The
// assistant's voice model registers the real one in the container (a new one for
// each works list, which keeps the model it loaded or trained); without one the works
// list offers no voice input.
class LocalVoiceSuggestionService {
public:
    virtual ~LocalVoiceSuggestionService() = default;
    // Whether a trained model is stored.
    virtual QCoro::Task<bool> isModelReady() = 0;
    // Trains the model from every catalogue work that is not a group and stores it;
    // throws VoiceWorkSuggestionException when there is nothing to learn from.
    virtual QCoro::Task<> trainModel() = 0;
    // At most 8 works of the section and type, best first; none for a blank text or
    // one without a known word. Throws VoiceWorkSuggestionException without a usable
    // model.
    virtual QCoro::Task<QList<VoiceSuggestedWork>> suggestWorks(QString sectionUuid, qint64 type, QString text) = 0;
};
