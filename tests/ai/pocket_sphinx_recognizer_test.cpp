// The real recogniser on a short English recording from Debian's test data, read
// from a file instead of the microphone; and what it says without a model.
#include "core/services/pocket_sphinx_recognizer.h"

#include "await_task.h"
#include "loop_check.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
const QString kModels = QStringLiteral("/usr/share/pocketsphinx/model");
const QString kRecording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");
} // namespace

TEST(PocketSphinxRecognizerTest, AnEnglishRecordingFromAFileGivesTextAndEndsListening)
{
    ASSERT_TRUE(QFileInfo::exists(kRecording)) << "pocketsphinx-testdata is installed by scripts/install-deps.sh";
    PocketSphinxRecognizer recognizer(kModels, PocketSphinxRecognizer::rawFile(kRecording));
    EXPECT_TRUE(recognizer.supportsLocale(QStringLiteral("en-US")));
    EXPECT_TRUE(recognizer.supportsLocale(QStringLiteral("en")));
    EXPECT_FALSE(recognizer.supportsLocale(QStringLiteral("ru-RU")));

    QStringList statuses;
    ASSERT_TRUE(await(recognizer.initialize({}, [&](const QString& status) { statuses << status; })));
    SpeechListenOptions options;
    options.localeId = QStringLiteral("en-US");
    options.listenForMs = 60000;
    options.pauseForMs = 8000;
    int levels = 0;
    options.onSoundLevel = [&](double level) {
        EXPECT_GE(level, -2.0);
        EXPECT_LE(level, 10.0);
        ++levels;
    };
    std::optional<QString> final;
    await(recognizer.listen(options, [&](const SpeechRecognitionResult& result) {
        if (result.finalResult)
            final = result.recognizedWords;
    }));
    ASSERT_TRUE(TestAwait::until([&] { return statuses.contains(QStringLiteral("done")); }, 120000));
    ASSERT_TRUE(final);
    EXPECT_FALSE(final->trimmed().isEmpty());
    EXPECT_GT(levels, 0);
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
