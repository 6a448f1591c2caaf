// Speech input over the scripted recogniser: how it listens, how the final text is
// found on stop, and what cancel, status and errors end.
#include "core/services/voice_input_service.h"

#include "scripted_voice.h"

#include "await_task.h"
#include "loop_check.h"

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

// Runs VoiceInputService against a scripted recogniser that gives words, statuses and errors on
// command, so no microphone is needed. A case starts a Listening, lets the recogniser hear
// something, ends with stop or cancel, and checks the text and the recogniser's call counters.
// Partial texts and sound levels arrive through the callbacks given to start and are collected in
// two lists. Those callbacks point at the Listening itself, so it must stay in place while the
// service can still call them.
struct Listening {
    std::shared_ptr<ScriptedSpeechRecognizer> speech = std::make_shared<ScriptedSpeechRecognizer>();
    std::shared_ptr<VoiceInputService> voice = std::make_shared<VoiceInputService>(speech, 100);
    QStringList partials;
    QList<double> levels;

    VoiceStartResult start(const QString& locale = QStringLiteral("ru"))
    {
        return await(voice->start(
            locale, [this](const QString& text) { partials << text; }, [this](double level) { levels << level; }));
    }
};

} // namespace

TEST(VoiceInputServiceTest, ListensInDictationWithPartialResultsAndTheLimitsOnce)
{
    Listening l;
    ASSERT_EQ(l.start(QStringLiteral("ru")), VoiceStartResult::started);
    // A reference into the recogniser, not a copy, so these checks stand before the second
    // listening.
    const SpeechListenOptions& options = l.speech->lastOptions;
    EXPECT_EQ(options.listenForMs, 60000);
    EXPECT_EQ(options.pauseForMs, 8000);
    EXPECT_EQ(options.localeId, QStringLiteral("ru"));
    EXPECT_TRUE(options.partialResults);
    EXPECT_TRUE(options.cancelOnError);
    EXPECT_FALSE(options.confirmationMode);
    ASSERT_TRUE(options.onSoundLevel);
    // Calls the function the service handed to the recogniser, to show that a level reaches the
    // caller of start.
    options.onSoundLevel(3.5);
    EXPECT_EQ(l.levels, QList<double> {3.5});
    l.speech->hear(QStringLiteral("покраска"), false);
    EXPECT_EQ(l.partials, QStringList {QStringLiteral("покраска")});
    l.speech->finalOnStop = QStringLiteral("покраска стен");
    EXPECT_EQ(await(l.voice->stop()), QStringLiteral("покраска стен"));
    // A second listening does not initialise again.
    ASSERT_EQ(l.start(), VoiceStartResult::started);
    EXPECT_EQ(l.speech->initializeCalls, 1);
    EXPECT_EQ(l.speech->listenCalls, 2);
    // Nothing was heard this time, and the words of the first listening are not carried over.
    EXPECT_EQ(await(l.voice->stop()), QString());
}

// What ends the wait of stop, and the text it gives.
TEST(VoiceInputServiceTest, StopTakesTheFinalTextOrTheLastPartialOne)
{
    struct Case {
        const char* name;
        std::function<void(Listening&)> during; // after the partial "штукатурка"
        QString expected;
    };
    // A final text wins whether it comes before stop or during it. Where none comes, after the
    // wait, a "done" or an error, stop gives the last partial text; the error does not make it
    // fail.
    const QList<Case> cases {
        {"final result on stop", [](Listening& l) { l.speech->finalOnStop = QStringLiteral("штукатурка стен"); },
            QStringLiteral("штукатурка стен")},
        {"no final result within the wait", [](Listening&) {}, QStringLiteral("штукатурка")},
        {"final result before the release",
            [](Listening& l) { l.speech->hear(QStringLiteral("штукатурка потолка"), true); },
            QStringLiteral("штукатурка потолка")},
        {"status done", [](Listening& l) { l.speech->onStatus(QStringLiteral("done")); }, QStringLiteral("штукатурка")},
        {"recogniser error", [](Listening& l) { l.speech->onError(QStringLiteral("network")); },
            QStringLiteral("штукатурка")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listening l;
        ASSERT_EQ(l.start(), VoiceStartResult::started);
        l.speech->hear(QStringLiteral("штукатурка"), false);
        c.during(l);
        EXPECT_EQ(await(l.voice->stop()), c.expected);
        // The recogniser is told to stop once in each case, even when it has already reported its
        // end or an error.
        EXPECT_EQ(l.speech->stopCalls, 1);
    }
}

TEST(VoiceInputServiceTest, CancelEndsAWaitingStopWithTheLastText)
{
    Listening l;
    // A minute can't run out within the five seconds allowed below, so it must be the cancel that
    // ends the stop.
    l.voice->setFinalWaitMs(60000);
    ASSERT_EQ(l.start(), VoiceStartResult::started);
    l.speech->hear(QStringLiteral("грунтовка"), false);
    std::optional<QString> stopped;
    // The task runs at once up to its first suspension, so stop is already waiting on the next
    // line. The service and the target are parameters because a coroutine keeps those in its own
    // frame, while captures would be lost with the temporary lambda.
    auto stopping = [](std::shared_ptr<VoiceInputService> voice, std::optional<QString>* out) -> QCoro::Task<> {
        *out = co_await voice->stop();
    }(l.voice, &stopped);
    EXPECT_FALSE(stopped);
    l.voice->cancel();
    ASSERT_TRUE(TestAwait::until([&] { return stopped.has_value(); }, 5000));
    EXPECT_EQ(*stopped, QStringLiteral("грунтовка"));
    EXPECT_EQ(l.speech->cancelCalls, 1);
    // Results after the cancel reach nobody.
    l.speech->hear(QStringLiteral("ещё"), false);
    EXPECT_EQ(l.partials, QStringList {QStringLiteral("грунтовка")});
}

TEST(VoiceInputServiceTest, AStartFailsWithoutALanguageModelAMicrophoneOrARecogniser)
{
    {
        Listening l;
        l.speech->unsupportedLanguages = {QStringLiteral("ru")};
        EXPECT_EQ(l.start(QStringLiteral("ru")), VoiceStartResult::unavailable);
        EXPECT_EQ(l.speech->listenCalls, 0);
        // The refusal holds for the one language only: the same service then starts in another.
        EXPECT_EQ(l.start(QStringLiteral("en")), VoiceStartResult::started);
    }
    {
        // No capture device: the initialisation fails, and is tried again next time.
        Listening l;
        l.speech->usable = false;
        EXPECT_EQ(l.start(), VoiceStartResult::failed);
        EXPECT_FALSE(l.voice->initialized());
        l.speech->usable = true;
        EXPECT_EQ(l.start(), VoiceStartResult::started);
        EXPECT_EQ(l.speech->initializeCalls, 2);
    }
    // Without a recogniser no language can be heard.
    auto none = std::make_shared<VoiceInputService>(nullptr);
    EXPECT_FALSE(none->hears(QStringLiteral("ru")));
    // A missing recogniser counts as unavailable, not as failed, and a stop with no listening
    // behind it gives an empty text.
    EXPECT_EQ(await(none->start(QStringLiteral("ru"), {}, {})), VoiceStartResult::unavailable);
    EXPECT_EQ(await(none->stop()), QString());
}
