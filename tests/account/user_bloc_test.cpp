/*
 * Runs the account state holder against a scripted client, with the real preference storage over a
 * fresh folder. A test builds a Fixture, sets the client's answers, sends events and waits for the
 * holder to go idle. It then compares the recorded state names, the stored user and the calls the
 * client noted. The client reads its answers when a request runs, so they can be changed between
 * events to play a server that refuses, fails or comes back.
 */
#include "bloc/user/user_bloc.h"
#include "loop_check.h"

#include "data/internet_storage_impl/restore_upload.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "domain/internet_storage/tarvik_repository.h"

#include "await_task.h"
#include "interface_language_scope.h"
#include "test_environment.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <QCoroFuture>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
UserEntity makeUser(qint64 id, const QString& token)
{
    UserEntity user;
    user.id = id;
    user.name = QStringLiteral("Иван");
    user.phone = QStringLiteral("79001234567");
    user.api_token = token;
    return user;
}

// The account client with answers set by the test; GET "user" can be held open.
struct FakeClient : TarvikRepository {
    // Unset stands for a refused login, which is why the "login refused" case has nothing to
    // arrange.
    std::optional<UserEntity> loginResult;
    // Raised as NetworkError, while `throws` raises ClientError; the holder's error state tells
    // the two apart through its `network` flag.
    std::optional<QString> loginThrows;
    SmsEntity registerResult;
    std::optional<QString> throws; // any other call raises this text when set
    std::optional<UserEntity> confirmResult;
    // Answers both getCode() and recoverPassword(). A boolean means the code was sent, a text is
    // the refusal to show, and an invalid value leaves the holder to use its own wording.
    QVariant codeResult;
    std::optional<UserEntity> userResult;
    std::optional<QString> deleteAnswer;
    std::shared_ptr<QPromise<void>> userGate; // GET "user" waits for it when set
    int userCalls = 0;
    QStringList pushTokensSent;
    // Tokens given to forgetRecovery(), in call order. A call without a token adds an empty
    // string, so the list length is still the number of calls.
    QStringList forgotten;

    // Called inside the coroutine bodies, so the exception is held by the returned task and
    // surfaces where the holder awaits it, as a failed request would. user(), forgetRecovery() and
    // setToken() do not call it and are unaffected by `throws`.
    void raiseIfAsked() const
    {
        if (throws)
            throw ClientError(*throws);
    }
    QCoro::Task<std::optional<UserEntity>> login(QString, QString) override
    {
        // Checked before `throws`, so it wins when both are set.
        if (loginThrows)
            throw NetworkError(*loginThrows);
        raiseIfAsked();
        co_return loginResult;
    }
    QCoro::Task<SmsEntity> registerUser(QString, QString, QString, QString) override
    {
        raiseIfAsked();
        co_return registerResult;
    }
    QCoro::Task<std::optional<UserEntity>> confirm(QString, int) override
    {
        raiseIfAsked();
        co_return confirmResult;
    }
    QCoro::Task<QVariant> getCode(QString) override
    {
        raiseIfAsked();
        co_return codeResult;
    }
    QCoro::Task<QVariant> recoverPassword(QString, QString, QString) override
    {
        raiseIfAsked();
        co_return codeResult;
    }
    QCoro::Task<UserEntity> updateProfile(QString, QString) override
    {
        raiseIfAsked();
        // Needs `confirmResult` to be set whenever `throws` is not: the optional is dereferenced
        // without a check. confirmMaxSmsFallback() has the same precondition.
        co_return *confirmResult;
    }
    QCoro::Task<std::optional<UserEntity>> user(QString, std::optional<UserEntity>) override
    {
        // Counted before the gate, so a test can wait for the count to know that the request is in
        // flight.
        ++userCalls;
        if (userGate) {
            // The local copy lives in the coroutine frame, so the awaited future does not depend
            // on the `userGate` member staying the same.
            QFuture<void> gate = userGate->future();
            co_await gate;
        }
        // Read after the gate opens: what counts is the value at that moment, not the one set when
        // the request began.
        co_return userResult;
    }
    QCoro::Task<> forgetRecovery(std::optional<QString> token) override
    {
        forgotten << token.value_or(QString());
        co_return;
    }
    QCoro::Task<std::optional<QString>> userDelete(QString) override
    {
        raiseIfAsked();
        co_return deleteAnswer;
    }
    QCoro::Task<bool> setToken(QString, QString pushToken) override
    {
        pushTokensSent << pushToken;
        co_return true;
    }
    QCoro::Task<MaxAuthSessionEntity> startMaxAuthSession(
        QString, std::optional<QString>, std::optional<QString>) override
    {
        raiseIfAsked();
        co_return MaxAuthSessionEntity {};
    }
    QCoro::Task<MaxAuthSessionEntity> getMaxAuthSession(QString) override
    {
        raiseIfAsked();
        co_return MaxAuthSessionEntity {};
    }
    QCoro::Task<SmsEntity> startMaxSmsFallback(QString) override
    {
        raiseIfAsked();
        co_return SmsEntity {};
    }
    QCoro::Task<UserEntity> confirmMaxSmsFallback(QString, QString) override
    {
        raiseIfAsked();
        co_return *confirmResult;
    }
};

// Members are built in declaration order, and the order matters: `preferences` takes the store and
// credentials, the holder takes the client, preferences and store, and `bloc` is a reference into
// the holder.
struct Fixture {
    PreferenceStore store {TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini")};
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences {store, credentials};
    FakeClient client;
    std::shared_ptr<UserBloc> holder = makeStateHolder<UserBloc>(client, preferences, store, 40);
    UserBloc& bloc = *holder;
    QStringList states;

    Fixture()
    {
        // Connected once the holder exists, so `states` lists the name of the current state at
        // each change signalled from then on, in order.
        QObject::connect(&bloc, &UserBloc::changed, [this] { states << userStateName(bloc.state()); });
    }
    // Sends the event and waits until the holder is idle again.
    void send(UserEvent event)
    {
        bloc.add(std::move(event));
        EXPECT_TRUE(TestAwait::idleWithin(5000, bloc));
    }
    QString errorMessage() const
    {
        // Gives an empty string in any state but the error one, so comparing with a non-empty text
        // also proves that the holder is in the error state.
        auto error = std::get_if<UserErrorState>(&bloc.state());
        return error ? error->message : QString();
    }
};
} // namespace

TEST(UserBlocTest, InitWithoutStoredUserAsksNothing)
{
    Fixture f;
    f.send(UserInitEvent {});
    EXPECT_EQ(f.states, QStringList {QStringLiteral("UserData")});
    // Two optionals are nested here. The outer one says whether the state carries user data at
    // all, the inner one whether somebody is signed in; after this init the first is set and the
    // second empty.
    ASSERT_TRUE(userDataOf(f.bloc.state()).has_value());
    EXPECT_FALSE(userDataOf(f.bloc.state())->has_value());
    EXPECT_EQ(f.client.userCalls, 0);
    EXPECT_FALSE(userDataOf(UserLoading {}).has_value());
    EXPECT_TRUE(userDataOf(UserMaxAuthCompletedState {}).has_value()) << "the four kinds count as UserData";
}

TEST(UserBlocTest, PasswordLoginConfirmsAndStoresTheUser)
{
    Fixture f;
    // Stored before the login so that the holder has a push token to hand to the server once the
    // user is accepted.
    await(f.preferences.set(PreferenceKeys::deviceToken, QStringLiteral("push-1")));
    UserEntity user = makeUser(7, QStringLiteral("tok"));
    // Deliberately not the expected value: the check for "api" below shows that a password login
    // replaces the type the server returned.
    user.auth_type = QStringLiteral("max");
    f.client.loginResult = user;
    f.send(UserLoginEvent {QStringLiteral("+7 900"), QStringLiteral("pw")});
    EXPECT_EQ(f.states, (QStringList {QStringLiteral("UserLoading"), QStringLiteral("UserLoginStateState")}));
    EXPECT_TRUE(f.bloc.sessionVerified());
    EXPECT_FALSE(f.bloc.restorePending());
    EXPECT_EQ(f.bloc.user()->auth_type, QStringLiteral("api"));
    auto stored = await(f.preferences.getUser());
    ASSERT_TRUE(stored.has_value());
    // Equality covers the token too, so it must be put back when the user is read, although it is
    // kept apart from the settings file.
    EXPECT_EQ(*stored, *f.bloc.user());
    // The phone is remembered as typed in the login event, not as the "79001234567" in the
    // server's user.
    EXPECT_EQ(await(f.preferences.get(PreferenceKeys::userPhone)), QStringLiteral("+7 900"));
    EXPECT_EQ(f.client.pushTokensSent, QStringList {QStringLiteral("push-1")});
    // The token is not in the settings file.
    QFile file(f.store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("tok\""));
}

TEST(UserBlocTest, FailuresEndInAnErrorState)
{
    // Several expected messages are Russian texts, so the interface language is fixed for as long
    // as this object lives.
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    struct Case {
        const char* name;
        std::function<void(FakeClient&)> arrange;
        UserEvent event;
        const char* expected;
        bool network = false; // the request never reached the server
    };
    // An empty arrange step leaves the client's defaults, which act as a refusal. Thrown texts are
    // cleaned before they are shown: "ClientException: timed out" becomes "timed out", while " "
    // has nothing left and gives way to the fallback "phone_confirmation_error". A confirmed user
    // with id 0 counts as a refusal as well.
    const Case cases[] = {
        {"login refused", [](FakeClient&) {}, UserLoginEvent {}, "wrong_login_or_password"},
        {"login offline", [](FakeClient& c) { c.loginThrows = QStringLiteral("Connection refused"); },
            UserLoginEvent {}, "Connection refused", true},
        {"login server failure", [](FakeClient& c) { c.throws = QStringLiteral("503 down"); }, UserLoginEvent {},
            "503 down"},
        {"register taken", [](FakeClient& c) { c.registerResult.code = 201; }, UserRegisterEvent {},
            "phone_already_exists"},
        {"register offline", [](FakeClient& c) { c.throws = QStringLiteral("ClientException: timed out"); },
            UserRegisterEvent {}, "timed out"},
        {"confirm refused", [](FakeClient&) {}, UserConfirmEvent {}, "phone_confirmation_error"},
        {"confirm id 0", [](FakeClient& c) { c.confirmResult = makeUser(0, QStringLiteral("t")); }, UserConfirmEvent {},
            "phone_confirmation_error"},
        {"confirm offline", [](FakeClient& c) { c.throws = QStringLiteral(" "); }, UserConfirmEvent {},
            "phone_confirmation_error"},
        {"code refused", [](FakeClient& c) { c.codeResult = QStringLiteral("Нет такого"); }, UserGetCodeEvent {},
            "Нет такого"},
        {"code offline", [](FakeClient& c) { c.throws = QStringLiteral("down"); }, UserGetCodeEvent {}, "down"},
        {"password refused", [](FakeClient& c) { c.codeResult = QStringLiteral("Неверный код"); },
            UserRecoverPasswordEvent {}, "Неверный код"},
        {"password without text", [](FakeClient&) {}, UserRecoverPasswordEvent {}, "Не удалось сменить пароль."},
        {"delete with nobody", [](FakeClient&) {}, UserDeleteAccountEvent {}, "Не авторизован."},
        {"profile with nobody", [](FakeClient&) {}, UserUpdateProfileEvent {}, "Не авторизован."},
        {"max start failed", [](FakeClient& c) { c.throws = QStringLiteral(""); }, UserStartMaxLoginEvent {},
            "Не удалось запустить авторизацию через MAX."},
    };
    for (const Case& k : cases) {
        // A new fixture for each case keeps answers, stored data and state from leaking into the
        // next one.
        Fixture f;
        k.arrange(f.client);
        f.send(k.event);
        EXPECT_EQ(f.errorMessage(), QString::fromUtf8(k.expected)) << k.name;
        const auto* error = std::get_if<UserErrorState>(&f.bloc.state());
        // Only the case using `loginThrows` expects true. "register offline" raises a ClientError,
        // so its flag stays false whatever its text says. A missing error state also yields false
        // here, but the message check above catches that.
        EXPECT_EQ(error && error->network, k.network) << k.name;
        // No failure may leave a user behind in storage, not even the confirmation that did return
        // a user object.
        EXPECT_FALSE(await(f.preferences.getUser()).has_value()) << k.name;
    }
}

TEST(UserBlocTest, CodeRequestAnsweredWithAnyBooleanIsSent)
{
    Fixture f;
    // False is used on purpose: the type of the answer decides, not its value. A text in the same
    // place would be taken as a refusal.
    f.client.codeResult = false;
    f.send(UserGetCodeEvent {QStringLiteral("u")});
    EXPECT_TRUE(std::holds_alternative<UserGotCodeSuccessState>(f.bloc.state()));
}

TEST(UserBlocTest, DeleteSignsOutOnlyWhenTheServerAgrees)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    Fixture f;
    // A user has to be signed in first, since a delete with nobody ends in "Не авторизован."
    // whatever the server would answer.
    f.client.loginResult = makeUser(7, QStringLiteral("tok"));
    f.send(UserLoginEvent {QStringLiteral("a"), QStringLiteral("b")});

    // A non-zero `error` is a refusal: its text is shown and the user stays signed in.
    f.client.deleteAnswer = QStringLiteral(R"({"error":1,"errorText":"Нельзя"})");
    f.send(UserDeleteAccountEvent {});
    EXPECT_EQ(f.errorMessage(), QStringLiteral("Нельзя"));
    EXPECT_TRUE(f.bloc.user().has_value());

    // With no answer at all there is no server text to show, so the holder's own message is
    // expected.
    f.client.deleteAnswer = std::nullopt;
    f.send(UserDeleteAccountEvent {});
    EXPECT_EQ(f.errorMessage(), QStringLiteral("Не удалось удалить аккаунт."));

    // Zero means the account is gone. The same `errorText` field now carries the success text,
    // which ends up in the deleted state.
    f.client.deleteAnswer = QStringLiteral(R"({"error":0,"errorText":"Удалено"})");
    f.send(UserDeleteAccountEvent {});
    auto deleted = std::get_if<UserDeleteAccountState>(&f.bloc.state());
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->errorText, QStringLiteral("Удалено"));
    EXPECT_FALSE(f.bloc.user().has_value());
    EXPECT_FALSE(await(f.preferences.getUser()).has_value());
    // One entry in total: the two refused attempts must not have forgotten the token, and the
    // accepted one forgets it once.
    EXPECT_EQ(f.client.forgotten, QStringList {QStringLiteral("tok")});
}

TEST(UserBlocTest, LogoutDuringARefreshDiscardsItsAnswer)
{
    Fixture f;
    await(f.preferences.setUser(makeUser(7, QStringLiteral("tok"))));
    f.client.userResult = makeUser(7, QStringLiteral("tok"));
    f.client.userGate = std::make_shared<QPromise<void>>();
    // Started but not finished, the promise keeps user() suspended until the test opens the gate.
    f.client.userGate->start();
    f.bloc.add(UserRefreshEvent {});
    // Makes sure the first request is already waiting at the gate; otherwise the logout could come
    // before the refresh had asked anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.client.userCalls == 1; }, 5000));
    f.bloc.add(UserRefreshEvent {}); // dropped: one refresh at a time
    f.bloc.add(UserLogoutEvent {});
    // Opened only after the logout was added. The client now returns a valid user 7, which must
    // not sign anybody in again.
    f.client.userGate->finish();
    ASSERT_TRUE(TestAwait::idleWithin(5000, f.bloc));
    EXPECT_EQ(f.client.userCalls, 1);
    EXPECT_EQ(f.states.last(), QStringLiteral("UserData"));
    EXPECT_FALSE(f.bloc.user().has_value());
    EXPECT_FALSE(f.bloc.sessionVerified());
    EXPECT_FALSE(await(f.preferences.getUser()).has_value());
    // A signed-out session has nothing left to confirm, so no retry may remain scheduled.
    EXPECT_FALSE(f.bloc.revalidationScheduled());
}

TEST(UserBlocTest, UnconfirmedSessionRetriesAndThenConfirms)
{
    Fixture f;
    await(f.preferences.setUser(makeUser(7, QStringLiteral("tok"))));
    // `userResult` is still unset, so the server gives no user. The session stays unverified and a
    // retry is scheduled instead.
    f.send(UserRefreshEvent {});
    EXPECT_FALSE(f.bloc.sessionVerified());
    EXPECT_TRUE(f.bloc.revalidationScheduled());

    // The retry finds the server back, with a restore pending for the token.
    await(RestoreUpload(f.store, QStringLiteral("tok")).begin());
    f.client.userResult = makeUser(7, QStringLiteral("tok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bloc.sessionVerified(); }, 5000));
    // One call from the refresh and one from the retry.
    EXPECT_EQ(f.client.userCalls, 2);
    EXPECT_TRUE(f.bloc.restorePending());
    // Finishing the restore of another token must not clear the mark held for this one.
    f.bloc.finishRestore(QStringLiteral("other"));
    EXPECT_TRUE(f.bloc.restorePending());
    f.bloc.finishRestore(QStringLiteral("tok"));
    EXPECT_FALSE(f.bloc.restorePending());
}

TEST(UserBlocTest, RecoveredTokenReplacesTheOldOne)
{
    Fixture f;
    await(f.preferences.setUser(makeUser(7, QStringLiteral("old"))));
    // The restore belongs to the new token while the old one is still stored, so it can only show
    // as pending after the holder has taken over the new token.
    await(RestoreUpload(f.store, QStringLiteral("new")).begin());
    // Same id, different token: the holder takes it as the same user with a replacement token.
    f.client.userResult = makeUser(7, QStringLiteral("new"));
    f.send(UserRefreshEvent {});
    EXPECT_EQ(f.bloc.user()->api_token, QStringLiteral("new"));
    EXPECT_TRUE(f.bloc.restorePending());
    // The replaced token is the one forgotten; the new one has to stay usable.
    EXPECT_EQ(f.client.forgotten, QStringList {QStringLiteral("old")});
    EXPECT_EQ(await(f.preferences.getUser())->api_token, QStringLiteral("new"));
}

TEST(UserBlocTest, FormatErrorMessage)
{
    // Outer blanks and the exception prefix are removed, leaving "boom"; the fallback "f" is used
    // only when nothing remains, as in the next check.
    EXPECT_EQ(UserBloc::formatErrorMessage(QStringLiteral("  ClientException: boom "), QStringLiteral("f")),
        QStringLiteral("boom"));
    EXPECT_EQ(UserBloc::formatErrorMessage(QStringLiteral("  "), QStringLiteral("f")), QStringLiteral("f"));
}
