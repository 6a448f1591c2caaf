// Speech input and the voice model: both work on this device alone, with or without
// the assistant's server. Each user (a microphone button, a works list) gets its
// own; the recogniser under the speech input is the program's one, registered by
// the program (tests give theirs or none: then no voice input is offered).
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "core/services/speech_recognizer.h"
#include "core/services/voice_input_service.h"
#include "data/repository/setting_work_repository.h"
#include "data/services/local_voice_suggestion_service_impl.h"
#include "data/sqlite/database_provider.h"

#include "ground/own_folder.h"

void registerVoiceDependencies(ServiceLocator& locator)
{
    locator.registerFactory<LocalVoiceSuggestionService>([](ServiceLocator& l) {
        return std::make_shared<LocalVoiceSuggestionServiceImpl>(
            SettingWorkRepository(*l.get<DatabaseProvider>()), OwnFolder::path());
    });
    locator.registerFactory<VoiceInputService>([](ServiceLocator& l) {
        std::shared_ptr<SpeechRecognizer> recognizer
            = l.isRegistered<SpeechRecognizer>() ? l.get<SpeechRecognizer>() : nullptr;
        return std::make_shared<VoiceInputService>(std::move(recognizer));
    });
}
