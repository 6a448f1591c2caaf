/*
 * Drives a real session over a fresh preference file and an empty credential store, checking the
 * first state it emits and the device id.
 */
#include "bloc/user/user_bloc_session.h"

#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(UserBlocSessionTest, PassesTheHoldersAccountStatesToTheShell)
{
    PreferenceStore store(TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini"));
    InMemoryCredentialStore credentials;
    // Nobody is stored, so nothing reaches the (unused) address.
    UserBlocSession session(QStringLiteral("http://127.0.0.1:9"), store, credentials);
    QSignalSpy spy(&session, &UserSession::stateChanged);
    session.init();
    // The wait runs the event loop, so a state delivered after init() returns is still counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
    const auto state = spy.first().first().value<UserSessionState>();
    EXPECT_TRUE(state.isUserData());
    EXPECT_FALSE(state.user.has_value());
    EXPECT_FALSE(session.restorePending());

    const QString id = UserBlocSession::deviceId(store);
    // 36 characters fit a UUID written with hyphens and no braces: 32 digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(UserBlocSession::deviceId(store), id) << "made once per installation";
}
