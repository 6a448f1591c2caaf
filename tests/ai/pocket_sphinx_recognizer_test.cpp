// The real recogniser on a short English recording from Debian's test data, read
// from a file instead of the microphone; and what it says without a model.
#include "core/services/pocket_sphinx_recognizer.h"

#include "await_task.h"
#include "loop_check.h"
#include "system_numeric_locale.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
const QString kModels = QStringLiteral("/usr/share/pocketsphinx/model");
const QString kRecording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// One listening to the recording from start to end.
struct Heard {
    bool initialized = false;
    QStringList statuses;
    std::optional<QString> final;
    int levels = 0;
};

Heard listenToTheRecording()
{
    PocketSphinxRecognizer recognizer(kModels, PocketSphinxRecognizer::rawFile(kRecording));
    Heard heard;
    heard.initialized = await(recognizer.initialize({}, [&](const QString& status) { heard.statuses << status; }));
    if (!heard.initialized)
        return heard;
    SpeechListenOptions options;
    options.localeId = QStringLiteral("en-US");
    options.listenForMs = 60000;
    options.pauseForMs = 8000;
    options.onSoundLevel = [&](double level) {
        EXPECT_GE(level, -2.0);
        EXPECT_LE(level, 10.0);
        ++heard.levels;
    };
    await(recognizer.listen(options, [&](const SpeechRecognitionResult& result) {
        if (result.finalResult)
            heard.final = result.recognizedWords;
    }));
    EXPECT_TRUE(TestAwait::until([&] { return heard.statuses.contains(QStringLiteral("done")); }, 120000));
    return heard;
}

} // namespace

TEST(PocketSphinxRecognizerTest, AnEnglishRecordingFromAFileGivesTextAndEndsListening)
{
    ASSERT_TRUE(QFileInfo::exists(kRecording)) << "pocketsphinx-testdata is installed by scripts/install-deps.sh";
    PocketSphinxRecognizer recognizer(kModels, PocketSphinxRecognizer::rawFile(kRecording));
    EXPECT_TRUE(recognizer.supportsLocale(QStringLiteral("en-US")));
    EXPECT_TRUE(recognizer.supportsLocale(QStringLiteral("en")));
    EXPECT_FALSE(recognizer.supportsLocale(QStringLiteral("ru-RU")));

    const Heard heard = listenToTheRecording();
    ASSERT_TRUE(heard.initialized);
    ASSERT_TRUE(heard.statuses.contains(QStringLiteral("done")));
    ASSERT_TRUE(heard.final);
    EXPECT_FALSE(heard.final->trimmed().isEmpty());
    EXPECT_GT(heard.levels, 0);
}

// The recogniser reads its settings and the model's numbers ("-lw 6.5", the model's
// feature parameters, the language model's probabilities) the same under a system
// locale with a decimal comma: it hears the same words.
TEST(PocketSphinxRecognizerTest, HearsTheSameUnderARussianSystemLocale)
{
    ASSERT_TRUE(QFileInfo::exists(kRecording)) << "pocketsphinx-testdata is installed by scripts/install-deps.sh";
    Heard underC;
    {
        SystemNumericLocale c("C");
        underC = listenToTheRecording();
    }
    SystemNumericLocale russian(SystemNumericLocale::kRussian);
    if (!russian.isSet())
        GTEST_SKIP() << SystemNumericLocale::missing(SystemNumericLocale::kRussian);
    ASSERT_EQ(SystemNumericLocale::decimalSign(), ",");
    const Heard underRussian = listenToTheRecording();
    ASSERT_TRUE(underC.final);
    ASSERT_TRUE(underRussian.final);
    EXPECT_FALSE(underC.final->trimmed().isEmpty());
    EXPECT_EQ(*underRussian.final, *underC.final);
}

TEST(PocketSphinxRecognizerTest, WithoutAModelOrASourceItCannotListen)
{
    QTemporaryDir empty;
    PocketSphinxRecognizer recognizer(empty.path(), PocketSphinxRecognizer::rawFile(empty.path() + "/none.raw"));
    EXPECT_FALSE(recognizer.supportsLocale(QStringLiteral("en")));
    EXPECT_FALSE(await(recognizer.initialize({}, {})));
    SpeechListenOptions options;
    options.localeId = QStringLiteral("en");
    EXPECT_THROW(await(recognizer.listen(options, {})), std::runtime_error);
    // A model but a source that will not open.
    PocketSphinxRecognizer noSource(kModels, PocketSphinxRecognizer::rawFile(empty.path() + "/none.raw"));
    EXPECT_THROW(await(noSource.listen(options, {})), std::runtime_error);
}
