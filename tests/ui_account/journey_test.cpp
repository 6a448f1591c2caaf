// A new user's way through the account screens against the fake server, as a
// tester would try it by hand.
#include "account_fakes.h"

#include "ui/screens/account/account_page.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/city_screen.h"
#include "ui/screens/account/user_confirm.h"
#include "ui/screens/account/user_login.h"
#include "ui/screens/account/user_password.h"
#include "ui/screens/account/user_register.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/type_ahead_field.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {
// Clearing first makes the typed text replace whatever the field holds. Key clicks, unlike
// setText(), pass the line edit's validator and emit textEdited, so the screens react as they do
// to a person typing.
void fill(AccountField* field, const QString& text)
{
    field->edit()->clear();
    QTest::keyClicks(field->edit(), text);
}
} // namespace

TEST(AccountJourney, RegisterConfirmLogOutLogInRecoverAndChooseACity)
{
    AccountWindow w;
    // 600000 ms is ten minutes, far beyond the 5-second waits here, so whatever this delay holds
    // back does not come up between the steps.
    w.container->timings().accountTourDelayMs = 600000;
    w.window->show();
    Navigator* nav = w.navigator();

    // Register with a password, confirm with the code the server wrote.
    nav->pushNamed(QStringLiteral("user_register"));
    auto* reg = w.waitForTop<UserRegister>();
    ASSERT_NE(reg, nullptr);
    // Typing starts only once the screen reports its country, which arrives some time after the
    // page does. The same wait stands before each later phone entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reg->countryKnown(); }, 5000));
    reg->nameField()->setText(QStringLiteral("Иван Петров"));
    fill(reg->phoneField(), QStringLiteral("9001234567"));
    reg->setOtherWaysShown(true);
    fill(reg->passwordField(), QStringLiteral("secret1"));
    fill(reg->confirmationField(), QStringLiteral("secret1"));
    reg->registerButton()->click();
    auto* confirm = w.waitForTop<UserConfirm>();
    ASSERT_NE(confirm, nullptr);
    // The code is read only now, with the confirm screen on top, because the server writes it in
    // answer to the registration.
    fill(confirm->codeField(), w.server.lastCode());
    confirm->doneButton()->click();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));
    // A copy is kept because user() becomes empty at the logout. The login by password must later
    // give the same phone.
    const QString phone = w.bloc().user()->phone;

    // The account page, then log out.
    nav->pushNamed(QStringLiteral("delete_account"));
    auto* account = w.waitForTop<AccountPage>();
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return account->showsAccount(); }, 5000));
    // The answer is laid down before the logout is asked for: the question comes up within that
    // step, and nobody is there to click it.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    account->showSettings(QStringLiteral("logout"));
    auto* login = w.waitForTop<UserLogin>();
    ASSERT_NE(login, nullptr);
    // The login page can be on top before the account is cleared, so both are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.bloc().user(); }, 5000));

    // Log in by password.
    ASSERT_TRUE(QTest::qWaitFor([&] { return login->countryKnown(); }, 5000));
    login->setPasswordFormShown(true);
    fill(login->phoneField(), QStringLiteral("9001234567"));
    fill(login->passwordField(), QStringLiteral("secret1"));
    login->loginButton()->click();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));
    EXPECT_EQ(w.bloc().user()->phone, phone);
    // This logout goes straight to the bloc, with no account page and no question to answer.
    w.bloc().add(UserLogoutEvent {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.bloc().user(); }, 5000));

    // The messenger sign-in is not offered by this server: its refusal is shown.
    nav->pushNamedAndRemoveUntil(QStringLiteral("user_login"), Navigator::removeAll());
    // The page from the first login has been left behind, so the pointer is fetched anew from the
    // top of the navigator.
    login = w.waitForTop<UserLogin>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return login->countryKnown(); }, 5000));
    login->maxButton()->click();
    EXPECT_TRUE(w.waitForSnack().startsWith(QStringLiteral("Вход через MAX на этом сервере недоступен")));
    EXPECT_EQ(nav->currentPage(), login);

    // Recover the password with the code the server wrote, then log in with the new one.
    nav->pushNamed(QStringLiteral("user_password"));
    auto* password = w.waitForTop<UserPassword>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return password->countryKnown(); }, 5000));
    fill(password->phoneField(), QStringLiteral("9001234567"));
    // One button serves both steps: the first click asks for the code, and the click after
    // codeSent() sends that code with the new password.
    password->button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return password->codeSent(); }, 5000));
    fill(password->codeField(), w.server.lastCode());
    fill(password->newPasswordField(), QStringLiteral("secret2"));
    password->button()->click();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("user_login")));
    login = w.waitForTop<UserLogin>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return login->countryKnown(); }, 5000));
    login->setPasswordFormShown(true);
    fill(login->phoneField(), QStringLiteral("9001234567"));
    fill(login->passwordField(), QStringLiteral("secret2"));
    login->loginButton()->click();
    ASSERT_TRUE(w.waitForRoute(QStringLiteral("projects")));

    // Choose a city.
    w.cities->cities = {CityEntity {QStringLiteral("g1"), QStringLiteral("Tver"), QStringLiteral("город"), {}}};
    auto* city = w.open(new CityScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return city->specializationLoaded(); }, 5000));
    city->cityField()->field()->setFocus();
    QTest::keyClicks(city->cityField()->field(), QStringLiteral("Tv"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return city->cityField()->suggestions()->count() == 1; }, 5000));
    city->cityField()->choose(0);
    // The choice is handled asynchronously; the "city" key in the settings store is the sign that
    // it was kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.prefs.store->containsKey(QStringLiteral("city")); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return city->cityField()->text() == QStringLiteral("Tver"); }, 5000));

    // No secret reached the settings file.
    QFile ini(w.prefs.store->filePath());
    // The open is asserted because an unopened file would read as empty bytes and let the three
    // checks below pass. The raw bytes are searched, whatever key a value might be under, and
    // "secret" matches both secret1 and secret2.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    EXPECT_FALSE(stored.contains(w.bloc().user()->api_token.toUtf8()));
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_FALSE(stored.contains("recovery"));
}
