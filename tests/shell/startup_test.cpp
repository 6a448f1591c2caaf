/*
 * Runs the start-up sequence over preference stores that a test has filled or left empty, then
 * checks the returned result, the process-wide currency and language values and the container's
 * services. Tests write to `prefs` first and then call start(), which builds a container and waits
 * for the run to end. The currency and language settings outlive a container, so the fixture
 * resets them before and after each test.
 */
#include "fresh_preferences.h"

#include "await_task.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/services/app_startup.h"
#include "core/services/haptic_service.h"
#include "injection/app_container.h"
#include "test_environment.h"

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { resetProcessSettings(); }
    void TearDown() override { resetProcessSettings(); }
    // A new run of the program: a fresh container over the same stores.
    StartupResult start()
    {
        // The new container is built before the assignment destroys the old one, so on a second
        // start() both exist for a moment over the same stores.
        container = std::make_unique<AppContainer>(prefs.services());
        AppStartup::Services services;
        services.storage = container->get<PreferenceStorage>();
        services.haptics = &container->haptics();
        services.analytics = &container->analytics();
        services.language = &container->language();
        return await(AppStartup::run(services, AppStartup::Options {}));
    }

    // Declared before `container` so that it is destroyed after it: the container is built on
    // services taken from here.
    FreshPreferences prefs;
    std::unique_ptr<AppContainer> container;
};
} // namespace

TEST_F(StartupTest, FirstStartWithAnEmptyStore)
{
    const StartupResult result = start();
    EXPECT_FALSE(result.user.has_value());
    EXPECT_EQ(result.initialRoute(), QStringLiteral("welcome"));
    EXPECT_EQ(currencySymbol(), QStringLiteral("₽"));
    EXPECT_EQ(currencyShortening(), QStringLiteral("RUR"));
    EXPECT_TRUE(container->haptics().isEnabled());
    EXPECT_TRUE(container->locator().isRegistered<PreferenceStorage>());
}

TEST_F(StartupTest, StoredUserOpensTheSplash)
{
    UserEntity user;
    user.id = 1;
    user.api_token = QStringLiteral("t");
    await(prefs.storage()->setUser(user));
    const StartupResult result = start();
    ASSERT_TRUE(result.user.has_value());
    EXPECT_EQ(result.user->api_token, QStringLiteral("t"));
    EXPECT_EQ(result.initialRoute(), QStringLiteral("/"));
}

TEST_F(StartupTest, StoredListsAppliedOnlyWhenLongEnough)
{
    struct Case {
        QStringList currency;
        QStringList language;
        QString symbol;
        QString code;
        QString languageCode;
    };
    // SetUp() has just reset the settings, so this reads the default without the test having to
    // name it.
    const QString defaultLanguage = languageShortening();
    resetProcessSettings();
    // Three currency entries and one language entry are too few, so the defaults stay; five and
    // two are enough, and the surplus fifth currency entry does no harm.
    const std::vector<Case> cases = {
        {{"$", "USD", "dollars"}, {"kk"}, "₽", "RUR", defaultLanguage},
        {{"$", "USD", "долларов", "центов", "extra"}, {"en", "English"}, "$", "USD", "en"},
    };
    for (const Case& c : cases) {
        resetProcessSettings();
        prefs.store->writeString(QStringLiteral("currencyList"), encodeStoredList(c.currency));
        prefs.store->writeString(QStringLiteral("languageList"), encodeStoredList(c.language));
        start();
        EXPECT_EQ(currencySymbol(), c.symbol);
        EXPECT_EQ(currencyShortening(), c.code);
        EXPECT_EQ(languageShortening(), c.languageCode);
    }
}

TEST_F(StartupTest, VibrationOffIsKeptForTheRun)
{
    prefs.store->writeBool(QStringLiteral("vibrationEnabled"), false);
    start();
    EXPECT_FALSE(container->haptics().isEnabled());
    prefs.store->writeBool(QStringLiteral("vibrationEnabled"), true);
    EXPECT_FALSE(container->haptics().isEnabled()) << "a later change counts from the next start";
}

TEST_F(StartupTest, BrokenStoredValuesDoNotStopStartUp)
{
    // Both values are JSON cut short. The user then counts as absent, which leads to the welcome
    // route, and the currency keeps its default.
    prefs.store->writeString(QStringLiteral("user"), QStringLiteral("{broken"));
    prefs.store->writeString(QStringLiteral("currencyList"), QStringLiteral("[1,2"));
    const StartupResult result = start();
    EXPECT_FALSE(result.user.has_value());
    EXPECT_EQ(result.initialRoute(), QStringLiteral("welcome"));
    EXPECT_EQ(currencySymbol(), QStringLiteral("₽"));
}
