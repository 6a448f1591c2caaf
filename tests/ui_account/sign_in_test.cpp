/*
 * Runs the login, registration, confirmation, profile and password recovery screens against a
 * scripted server and checks what they show, send and open. A screen test makes an AccountWindow,
 * puts answers into server.replies under the route they belong to and opens a screen; where the
 * form depends on the country, it waits until that is known. It then presses buttons or calls the
 * screen's methods and waits for a route, a top page or a snack, because answers arrive through
 * the event loop. The window's bloc, navigator, event sink, launcher and preferences hold the side
 * effects that are checked afterwards.
 */
#include "account_fakes.h"

#include "core/helpers/account_rules.h"
#include "core/services/interface_language.h"
#include "l10n/app_localizations.h"
#include "ui/screens/account/account_page.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/complete_profile_screen.h"
#include "ui/screens/account/max_auth_waiting_screen.h"
#include "ui/screens/account/user_confirm.h"
#include "ui/screens/account/user_login.h"
#include "ui/screens/account/user_password.h"
#include "ui/screens/account/user_register.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/my_button.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the screen knows its country, for at most five seconds. A timeout
// returns false, so callers wrap it in ASSERT_TRUE and stop before they touch fields that exist
// only in one country's form.
template <typename Screen>
bool waitForCountry(Screen* screen)
{
    return QTest::qWaitFor([&] { return screen->countryKnown(); }, 5000);
}

// Types Latin text key by key; other text is set as a paste would.
void type(AccountField* field, const QString& text)
{
    // Keys are inserted at the cursor, so without clearing, a second call on the same field would
    // append to the earlier text.
    field->edit()->clear();
    // One character outside ASCII sends the whole text through setText. An empty text stays latin
    // and types nothing, which leaves the field cleared.
    bool latin = true;
    for (QChar c : text)
        latin &= c.unicode() < 128;
    // Real key events pass through the field's own input handling one character at a time, which
    // the digit filter of the code field is tested with.
    if (latin)
        QTest::keyClicks(field->edit(), text);
    else
        field->setText(text);
}

} // namespace

// Follows one login from a refused address to the projects page, with the form used outside
// Russia.
TEST(UserLogin, InternationalPasswordLoginStoresTheUserAndOpensTheProjects)
{
    // The country has to be set before the screen opens, as it selects the e-mail form.
    AccountWindow w(QStringLiteral("DE"));
    // The error text below is compared in English, so the language is switched before the screen
    // is made.
    w.scope->language().setLanguage(QStringLiteral("en"));
    // A reply is a status and a body, stored under the route that the request will ask for.
    w.server.replies[QStringLiteral("login")] = {200, kUserJson};
    auto* login = w.open(new UserLogin());
    ASSERT_TRUE(waitForCountry(login));
    EXPECT_FALSE(login->isRussia());
    EXPECT_EQ(login->phoneField(), nullptr) << "outside Russia only the e-mail form is made";

    // Rules first: a "+" in the local part is refused, nothing is sent.
    type(login->emailField(), QStringLiteral("a+b@example.org"));
    type(login->passwordField(), QStringLiteral("secret"));
    login->loginButton()->click();
    // The rules run inside click(), so the error can be read without waiting.
    EXPECT_EQ(login->emailField()->error(), QStringLiteral("Enter a valid email."));
    EXPECT_EQ(w.requestsTo(QStringLiteral("login")), 0);

    // Only the address is typed again; the password entered before the refusal is still in its
    // field.
    type(login->emailField(), QStringLiteral("ivan.petrov@mail.example.org"));
    login->loginButton()->click();
    // No event loop turn lies between the click and this check, so the screen must turn busy
    // before the answer can arrive.
    EXPECT_TRUE(login->isBusy());
    EXPECT_TRUE(login->loginButton()->isLoading());
    login->loginButton()->click(); // busy: a second press sends nothing
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));
    EXPECT_EQ(w.requestsTo(QStringLiteral("login")), 1);
    // Depth 1 means that going back cannot lead from the projects to the login form.
    EXPECT_EQ(w.navigator()->depth(), 1) << "the login screen is replaced";
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("user_login")));
    // A fatal check, because the next line reads through the optional.
    ASSERT_TRUE(w.bloc().user().has_value());
    EXPECT_EQ(w.bloc().user()->id, 7);
    EXPECT_TRUE(w.bloc().sessionVerified());
}

// Covers the Russian form: a login sent without the phone and password rules, a server failure,
// then a retry that the rules stop.
TEST(UserLogin, RefusedLoginShowsTheTextAndAllowsARetry)
{
    AccountWindow w;
    w.server.replies[QStringLiteral("login")] = {503, "down"};
    auto* login = w.open(new UserLogin());
    ASSERT_TRUE(waitForCountry(login));
    ASSERT_TRUE(login->isRussia());
    // The field starts with the country code, so it is not empty even before the user types.
    EXPECT_EQ(login->phoneField()->text(), QStringLiteral("+7"));

    // With the password form closed the phone and password rules do not run.
    login->login();
    EXPECT_EQ(login->phoneField()->error(), QString());
    // The request leaves although the phone field holds only "+7", which shows that the rules were
    // skipped. Sending is asynchronous, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.requestsTo(QStringLiteral("login")) == 1; }, 5000));
    // A server failure is no wrong password.
    EXPECT_EQ(w.waitForSnack(), QStringLiteral("503 down"));
    // The snack may appear before the busy flag is cleared, so the flag is polled instead of read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !login->isBusy(); }, 5000));

    // Opening the password form is what switches the phone and password rules on for the next
    // login().
    login->setPasswordFormShown(true);
    // Clearing removes the prefilled "+7", so the first typed 7 is taken as the country code and
    // the remaining ten digits fill the mask: 79001234567 becomes +7 (900) 123 45 67.
    login->phoneField()->edit()->clear();
    QTest::keyClicks(login->phoneField()->edit(), QStringLiteral("79001234567"));
    EXPECT_EQ(login->phoneField()->text(), QStringLiteral("+7 (900) 123 45 67")) << "the mask formats as typed";
    // Both fields are now empty, as the password was not filled in at all, so each must report its
    // own error.
    login->phoneField()->setText(QString());
    login->login();
    EXPECT_FALSE(login->phoneField()->error().isEmpty());
    EXPECT_FALSE(login->passwordField()->error().isEmpty());
    // A login stopped by the rules must not leave the screen busy, or the user could not correct
    // the fields and press again.
    EXPECT_FALSE(login->isBusy());
}

// Checks that starting a messenger login pushes one waiting screen, and that a pending answer
// arriving after the user has gone back does not push another.
TEST(UserLogin, MessengerStartPushesTheWaitingScreenOnceAndOnlyOnTop)
{
    AccountWindow w;
    // Ten minutes between polls keeps the timer out of this test, so the only later poll is the
    // one added by hand below.
    w.container->timings().maxAuthPollMs = 600000;
    w.server.replies[QStringLiteral("auth/max/session")]
        = {201, R"({"session_id":"s1","intent":"login","status":"pending","launch_url":"https://max.example/bot"})"};
    auto* login = w.open(new UserLogin());
    ASSERT_TRUE(waitForCountry(login));
    login->maxButton()->click();
    EXPECT_TRUE(login->maxButton()->isLoading());
    // Yields null when no such screen reaches the top in time, so the pointer is asserted before
    // use.
    auto* waiting = w.waitForTop<MaxAuthWaitingScreen>();
    ASSERT_NE(waiting, nullptr);
    // The login screen stays alive under the waiting screen and must be usable again when the user
    // returns to it.
    EXPECT_FALSE(login->isBusy());
    // The waiting screen is pushed, not put in place of the login, which is why pop() below can
    // lead back.
    EXPECT_EQ(w.navigator()->depth(), 2);
    // The address is handed to the launcher asynchronously, so its arrival is awaited before its
    // value is compared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.launcher->opened.size() == 1; }, 5000));
    EXPECT_EQ(w.launcher->opened.value(0), QStringLiteral("https://max.example/bot"));
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("max_auth_started: intent=login")));
    EXPECT_EQ(waiting->statusText(), QStringLiteral("Откройте чат с ботом в MAX и нажмите «Старт»."));
    EXPECT_EQ(waiting->title(), QStringLiteral("Вход через MAX"));

    // Back on the login, a late poll answer of the left session opens nothing.
    ASSERT_TRUE(w.navigator()->pop());
    // The poll route is the session route with the session id appended; here the id is s1.
    w.server.replies[QStringLiteral("auth/max/session/s1")] = {200, R"({"session_id":"s1","status":"pending"})"};
    int announced = 0;
    // Counts state changes after the return. The login is the context object, so the connection
    // ends with it.
    QObject::connect(&w.bloc(), &UserBloc::changed, login, [&] { ++announced; });
    w.bloc().add(UserCheckMaxSessionEvent {QStringLiteral("s1")});
    // Waiting for the change first gives the page check below its meaning: the pending state has
    // been announced and the login had its chance to react.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced == 1; }, 5000));
    ASSERT_TRUE(std::holds_alternative<UserMaxAuthPendingState>(w.bloc().state()));
    EXPECT_EQ(w.navigator()->currentPage(), login);
}

// Takes a registration through polling, pause and resume, the SMS fallback and the confirmation of
// the code.
TEST(MaxAuthWaitingScreen, FollowsThePollAndPausesWithTheProgram)
{
    AccountWindow w;
    // A short interval lets several polls happen within the waits below.
    w.container->timings().maxAuthPollMs = 40;
    // The slash in the session id must be sent as %2F; left as it is, it would split r/1 into two
    // path segments and miss this reply.
    const QString poll = QStringLiteral("auth/max/session/r%2F1");
    w.server.replies[poll] = {200, R"({"session_id":"r/1","intent":"register","status":"waiting_for_phone"})"};
    MaxAuthSessionEntity session;
    session.sessionId = QStringLiteral("r/1");
    session.intent = QStringLiteral("register");
    session.status = QStringLiteral("pending");
    session.launchUrl = QStringLiteral("intent://max"); // not a web address: not handed over
    auto* waiting = w.open(new MaxAuthWaitingScreen(session));
    EXPECT_EQ(w.waitForSnack(), QStringLiteral("Не удалось открыть MAX. Попробуйте снова вручную."));
    EXPECT_TRUE(w.launcher->opened.isEmpty());
    EXPECT_TRUE(waiting->smsButton()->isVisibleTo(waiting));
    // The session was opened as pending, so the new status can only have come from a poll answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->session().status == QLatin1String("waiting_for_phone"); }, 5000));

    w.lifecycle->report(AppLifecycle::State::Paused);
    EXPECT_FALSE(waiting->isPolling());
    // The count is taken while polling is paused, so the growth awaited after the resume comes
    // from polling that started again.
    const int before = w.requestsTo(poll);
    w.lifecycle->report(AppLifecycle::State::Resumed);
    EXPECT_TRUE(waiting->isPolling());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.requestsTo(poll) > before; }, 5000));

    // Fallback without an SMS session on a registration: the SMS is asked for once.
    w.server.replies[poll] = {200, R"({"session_id":"r/1","intent":"register","status":"fallback_required"})"};
    // The poll answer was swapped while the screen is polling, so the next poll reports the
    // fallback. It names no SMS session, and the screen has to ask this route for one.
    w.server.replies[QStringLiteral("auth/max/fallback/sms")]
        = {200, R"({"session_id":"sms-9","phone_masked":"+7 *** 45 67"})"};
    auto* confirm = w.waitForTop<UserConfirm>();
    ASSERT_NE(confirm, nullptr);
    // Polls repeat every 40 ms and may report the fallback again, yet a second SMS must not be
    // requested.
    EXPECT_EQ(w.requestsTo(QStringLiteral("auth/max/fallback/sms")), 1);
    EXPECT_EQ(w.navigator()->depth(), 1) << "the waiting screen is replaced";
    EXPECT_EQ(confirm->sentText()->text(), QStringLiteral("Мы отправили SMS-код на +7 *** 45 67"));
    // The filter matches by substring, so a second fallback event with any suffix would raise the
    // size to 2.
    EXPECT_EQ(w.sink->events.filter(QStringLiteral("max_auth_fallback")).size(), 1);

    // The messenger fallback confirms with the SMS session and the code as typed.
    w.server.replies[QStringLiteral("auth/max/confirm-sms")] = {200, kUserJson};
    type(confirm->codeField(), QStringLiteral("0042"));
    confirm->doneButton()->click();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));
    // The id sms-9 came from the fallback answer, not from the messenger session r/1, so this
    // shows which session the confirmation uses.
    EXPECT_TRUE(w.server.requests.last().body.contains("sms-9"));
    EXPECT_TRUE(w.bloc().sessionVerified());
}

// Covers a messenger registration that succeeds but still lacks a name.
TEST(MaxAuthWaitingScreen, ACompletedNewUserCompletesTheProfileWithNoWayBack)
{
    AccountWindow w;
    w.container->timings().maxAuthPollMs = 40;
    // The answer carries a complete user with a token, but needs_profile sends the flow to the
    // profile screen instead of the projects.
    w.server.replies[QStringLiteral("auth/max/session/n1")] = {200,
        R"({"session_id":"n1","intent":"register","status":"completed","needs_profile":true,"user":{"id":9,"api_token":"t9","phone":"79000000000"}})"};
    MaxAuthSessionEntity session;
    session.sessionId = QStringLiteral("n1");
    session.intent = QStringLiteral("register");
    session.status = QStringLiteral("pending");
    // The login is put below the waiting screen on purpose: depth 2 has to shrink to 1, so no
    // earlier page remains to go back to.
    w.open(new UserLogin());
    w.navigator()->push(new MaxAuthWaitingScreen(session));
    auto* profile = w.waitForTop<CompleteProfileScreen>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(w.navigator()->depth(), 1);
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("max_auth_completed: intent=register")));

    // Three spaces must count as an empty name, so the rule looks at the trimmed text.
    type(profile->nameField(), QStringLiteral("   "));
    profile->save();
    EXPECT_EQ(profile->nameField()->error(), profile->l10n()->validation_full_name_empty());
    w.server.replies[QStringLiteral("user/profile")] = {200, kUserJson};
    type(profile->nameField(), QStringLiteral("  Иван Петров  "));
    profile->saveButton()->click();
    // Read straight after the click: the button loses its action before the answer can arrive.
    EXPECT_FALSE(profile->saveButton()->hasAction()) << "no second save while the first runs";
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));
    // The quotes are part of the match, so a name sent with its outer spaces would not be found.
    EXPECT_TRUE(w.server.requests.last().body.contains("\"Иван Петров\""));
}

// Calls the rules directly, without a window or a server.
TEST(UserRegister, PasswordRules)
{
    // Expected errors are message keys, not translated texts; nullopt means that the value is
    // accepted.
    struct Case {
        const char* password;
        const char* confirmation;
        std::optional<QString> passwordError;
        std::optional<QString> confirmationError;
    };
    const QString length = QStringLiteral("validation_password_length");
    // With a minimum of 6, the five characters of 12345 fail in both fields. " 123456" and "123456
    // " differ only in outer spaces and count as equal, while 1234567 is long enough but does not
    // match.
    for (const Case& c : {Case {"123456", "123456", std::nullopt, std::nullopt},
             Case {"12345", "12345", length, length}, Case {" 123456", "123456 ", std::nullopt, std::nullopt},
             Case {"123456", "1234567", std::nullopt, QStringLiteral("auth_passwords_match")},
             Case {"", "", QStringLiteral("validation_password_empty"), QStringLiteral("validation_password_empty")}}) {
        const QString password = QString::fromUtf8(c.password);
        EXPECT_EQ(AccountRules::passwordError(password, 6), c.passwordError) << c.password;
        // The confirmation is given no minimum, yet 12345 repeated correctly must still report the
        // length, so this rule checks more than equality.
        EXPECT_EQ(AccountRules::confirmationError(password, QString::fromUtf8(c.confirmation)), c.confirmationError)
            << c.password << " / " << c.confirmation;
    }
}

// Follows an international registration to the projects page through the code confirmation.
TEST(UserRegister, AcceptedRegistrationIsConfirmedByTheCodeSentToTheEmail)
{
    AccountWindow w(QStringLiteral("US"));
    w.scope->language().setLanguage(QStringLiteral("en"));
    // The value conf-1 arrives in the same data member that the confirmation test below fills by
    // hand.
    w.server.replies[QStringLiteral("register")] = {200, R"({"sms_code":0,"data":"conf-1"})"};
    auto* page = w.open(new UserRegister());
    ASSERT_TRUE(waitForCountry(page));
    EXPECT_TRUE(page->passwordField()->isVisibleTo(page)) << "the international form always asks for a password";
    type(page->nameField(), QStringLiteral("Jane Roe"));
    type(page->emailField(), QStringLiteral("jane@example.org"));
    // The outer spaces pass the password rules, which makes it possible to see whether the request
    // trims the text.
    type(page->passwordField(), QStringLiteral(" 123456"));
    type(page->confirmationField(), QStringLiteral("123456 "));
    page->registerButton()->click();
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->registerButton()->isLoading()) << "the international form keeps its label while busy";
    auto* confirm = w.waitForTop<UserConfirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(w.server.requests.last().body.contains("\" 123456\"")) << "texts are sent unchanged";
    // An e-mail address is confirmed by a letter, not by a text message to a phone.
    EXPECT_EQ(
        confirm->sentText()->text(), QStringLiteral("Confirmation code was sent to the e-mail\njane@example.org"));
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("user_registration")));

    // An empty code is refused; the confirmation is inert while it runs.
    confirm->onConfirm();
    // The code field is still untouched here, and the refusal is set during the call.
    EXPECT_EQ(confirm->codeField()->error(), QStringLiteral("The code cannot be empty."));
    type(confirm->codeField(), QStringLiteral("12a34"));
    EXPECT_EQ(confirm->codeField()->text(), QStringLiteral("1234")) << "digits only";
    w.server.replies[QStringLiteral("confirm")] = {200, kUserJson};
    confirm->onConfirm();
    // The second call comes before the event loop can deliver an answer, so the first is still
    // running; the request count below must stay at 1.
    confirm->onConfirm();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));
    EXPECT_EQ(w.requestsTo(QStringLiteral("confirm")), 1);
}

// A 200 answer alone does not mean success: the user in it must have an id other than 0.
TEST(UserRegister, AnIdZeroConfirmationStoresNothingAndShowsTheError)
{
    AccountWindow w;
    w.server.replies[QStringLiteral("confirm")] = {200, R"({"id":0,"api_token":"t0"})"};
    // The confirmation screen is opened on its own, with the entity a registration would otherwise
    // have supplied.
    SmsEntity sms;
    sms.data = QStringLiteral("conf-2");
    auto* confirm = w.open(new UserConfirm(QStringLiteral("+7 (900) 123 45 67"), sms));
    type(confirm->codeField(), QStringLiteral("1111"));
    confirm->onConfirm();
    EXPECT_EQ(w.waitForSnack(), currentAppLocalizations(confirm)->phone_confirmation_error());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !confirm->isLoading(); }, 5000));
    EXPECT_FALSE(w.bloc().user().has_value());
    // Both places are checked: the user held in memory above and the stored copy here, which would
    // outlive the session.
    EXPECT_FALSE(w.prefs.store->containsKey(QStringLiteral("user")));
}

// Checks when the messenger registration depends on the password fields.
TEST(UserRegister, RussianFormChecksPasswordsOnlyWhenOtherWaysAreOpen)
{
    AccountWindow w;
    // No repeated poll can follow the session request within ten minutes, so it cannot take the
    // place of the last request read at the end.
    w.container->timings().maxAuthPollMs = 600000;
    w.server.replies[QStringLiteral("auth/max/session")] = {201, R"({"session_id":"s2","status":"pending"})"};
    auto* page = w.open(new UserRegister());
    ASSERT_TRUE(waitForCountry(page));
    type(page->nameField(), QStringLiteral("Иван"));
    // Opens the password fields, which are still empty, so the next call must be stopped by their
    // rules.
    page->setOtherWaysShown(true);
    page->registerWithMax();
    EXPECT_FALSE(page->isBusy()) << "open password fields must be valid for the messenger too";
    // With the fields closed again, the same call goes through with nothing else changed.
    page->setOtherWaysShown(false);
    page->registerWithMax();
    ASSERT_NE(w.waitForTop<MaxAuthWaitingScreen>(), nullptr);
    EXPECT_TRUE(w.server.requests.last().body.contains("\"register\""));
}

TEST(UserRegister, TheTermsLinkOpensTheConfiguredAddress)
{
    // Set before the window and the screen are made, so the value is in place whenever the address
    // is read.
    qputenv("TARVIK_AGREEMENT_URL", "https://tarvik.example/agreement");
    AccountWindow w;
    auto* page = w.open(new UserRegister());
    ASSERT_TRUE(waitForCountry(page));
    // Emitting the signal stands for a click on the link. Its argument is not the address that
    // opens; that comes from the environment variable.
    Q_EMIT page->agreementLink()->linkActivated(QStringLiteral("agreement"));
    EXPECT_EQ(w.launcher->opened, QStringList {QStringLiteral("https://tarvik.example/agreement")});
    // The environment belongs to the whole process, so the variable is removed before later tests
    // run.
    qunsetenv("TARVIK_AGREEMENT_URL");
}

// What a failed account action shows, in both languages: never a message key.
TEST(AccountErrors, NetworkFailuresRefusalsAndServerTextsEachHaveTheirText)
{
    // The expected text is a pointer to a member function, so one table serves both languages.
    struct Case {
        const char* name;
        UserErrorState error;
        QString (AppLocalizations::*expected)() const; // null: the server's text
    };
    // Only the network case sets the second member, since its message is free text and no known
    // key. A message of one space counts as no text at all.
    const Case cases[] = {
        {"network", {QStringLiteral("Host api.tarvik.app not found"), true}, &AppLocalizations::ai_error_network},
        {"refused", {QStringLiteral("wrong_login_or_password")}, &AppLocalizations::wrong_login_or_password},
        {"phone taken", {QStringLiteral("phone_already_exists")}, &AppLocalizations::phone_already_exists},
        {"not confirmed", {QStringLiteral("phone_confirmation_error")}, &AppLocalizations::phone_confirmation_error},
        {"no text", {QStringLiteral(" ")}, &AppLocalizations::account_request_failed},
        {"server text", {QStringLiteral("Неверный код")}, nullptr},
    };
    for (const char* language : {"en", "ru"}) {
        const auto l10n = loadAppLocalizations(QString::fromLatin1(language));
        for (const Case& c : cases) {
            const QString shown = AccountScreens::errorText(*l10n, c.error);
            // With a null pointer the server's message must come through unchanged, whatever the
            // interface language.
            EXPECT_EQ(shown, c.expected ? ((*l10n).*c.expected)() : c.error.message) << language << " " << c.name;
            // An underscore would betray a raw key such as phone_already_exists on the screen.
            EXPECT_FALSE(shown.contains(QLatin1Char('_'))) << language << " " << c.name;
        }
    }
}

// Login over a connection that fails names the network, not the password.
TEST(UserLogin, ANetworkFailureShowsTheNetworkMessage)
{
    AccountWindow w;
    auto* login = w.open(new UserLogin());
    ASSERT_TRUE(waitForCountry(login));
    // Closed only after the country is known, so that the failure hits the login request and not
    // the opening of the screen.
    w.server.server.close(); // the server is gone: the connection is refused
    login->login();
    EXPECT_EQ(w.waitForSnack(), currentAppLocalizations(login)->ai_error_network());
}

// The first submit() asks for a code and the second changes the password; codeSent() tells which
// stage is active.
TEST(UserPassword, TwoStagesAndBackToTheLogin)
{
    AccountWindow w;
    // The stages use separate routes: recovery/code sends the code, recovery takes it with the new
    // password.
    w.server.replies[QStringLiteral("recovery/code")] = {200, R"({"success":true})"};
    auto* page = w.open(new UserPassword());
    ASSERT_TRUE(waitForCountry(page));
    page->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->codeSent(); }, 5000));
    EXPECT_TRUE(page->codeField()->isVisibleTo(page));

    // A refused change: the text, then the first stage again with the texts kept.
    w.server.replies[QStringLiteral("recovery")] = {422, R"({"errorText":"Неверный код"})"};
    type(page->codeField(), QStringLiteral("1234"));
    type(page->newPasswordField(), QStringLiteral("newpass"));
    page->submit();
    EXPECT_EQ(w.waitForSnack(), QStringLiteral("Неверный код"));
    EXPECT_FALSE(page->codeSent());
    EXPECT_EQ(page->codeField()->text(), QStringLiteral("1234"));

    // The code and the new password are still in their fields, so going through both stages again
    // needs no typing.
    page->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->codeSent(); }, 5000));
    // The body is plain text, not JSON, so an accepted change must not depend on parsing it.
    w.server.replies[QStringLiteral("recovery")] = {200, "ok"};
    page->submit();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("user_login")));
    EXPECT_EQ(w.navigator()->depth(), 1);
}

// Checks that leaving the password screen by its back action does not sign the user out.
TEST(UserPassword, BackKeepsASignedInUser)
{
    AccountWindow w;
    w.server.replies[QStringLiteral("login")] = {200, kUserJson};
    // Signs in through the bloc alone, because the login screen plays no part here.
    w.bloc().add(UserLoginEvent {QStringLiteral("+7 (900) 123 45 67"), QStringLiteral("secret")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.bloc().user().has_value(); }, 5000));
    // Opened from the account page, back returns there, signed in.
    auto* account = w.open(new AccountPage());
    account->showSettings(QStringLiteral("password"));
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("user_password")));
    // The cast gives null if another kind of page is on top, which the next check catches.
    auto* page = qobject_cast<UserPassword*>(w.navigator()->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitForCountry(page));
    // The depth is measured, not assumed, so the test only requires that back() removes exactly
    // one page.
    const int depth = w.navigator()->depth();
    page->back();
    EXPECT_EQ(w.navigator()->currentPage(), account);
    EXPECT_EQ(w.navigator()->depth(), depth - 1);
    // Gives events queued by back() a chance to run; a sign-out started there would otherwise go
    // unnoticed by the two checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.bloc().user().has_value());
    EXPECT_TRUE(w.prefs.store->containsKey(QStringLiteral("user")));
}
