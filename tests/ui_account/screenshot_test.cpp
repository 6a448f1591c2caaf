// Renders the account screens to PNG files for a look by eye, in the light and the
// dark theme and in Russian and English. Runs only when TARVIK_SHOT_DIR names a
// folder; otherwise it is skipped.
#include "account_fakes.h"
#include "test_environment.h"
#include "test_shots.h"

#include "core/services/interface_language.h"
#include "ui/screens/account/account_page.h"
#include "ui/screens/account/account_widgets.h"
#include "ui/screens/account/city_first_time_choice_page.h"
#include "ui/screens/account/city_screen.h"
#include "ui/screens/account/complete_profile_screen.h"
#include "ui/screens/account/max_auth_waiting_screen.h"
#include "ui/screens/account/user_confirm.h"
#include "ui/screens/account/user_login.h"
#include "ui/screens/account/user_password.h"
#include "ui/screens/account/user_register.h"
#include "ui/themes/theme.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

TEST(AccountScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        // Russia goes through every page below. The US round covers only the login, registration,
        // password and e-mail confirmation pages and ends at the `continue`.
        for (const char* country : {"RU", "US"}) {
            AccountWindow w {QString::fromLatin1(country)};
            // Both delays are ten minutes, longer than any single wait here, so that neither the
            // tour nor a poll changes a page while it is being pictured.
            w.container->timings().accountTourDelayMs = 600000;
            w.container->timings().maxAuthPollMs = 600000;
            w.theme->saveSettings(NightThemeEntity {dark, false, 0, 23});
            w.scope->language().setLanguage(QString::fromLatin1(language));
            w.window->show();
            // The suffix keeps the files of the rounds apart: a dark look in "en" for the US ends
            // in _dark_en_US.png.
            const QString suffix = QStringLiteral("_%1_%2_%3.png").arg(dark ? "dark" : "light", language, country);
            // Waits for the country on the three pages that depend on it, and takes any other page
            // as ready at once, so for those the caller has to wait before shooting. A wait that
            // times out is ignored and the picture is taken anyway.
            auto shoot = [&](const QString& name) {
                (void)QTest::qWaitFor(
                    [&] {
                        Page* page = w.navigator()->currentPage();
                        if (auto* login = qobject_cast<UserLogin*>(page))
                            return login->countryKnown();
                        if (auto* reg = qobject_cast<UserRegister*>(page))
                            return reg->countryKnown();
                        if (auto* pass = qobject_cast<UserPassword*>(page))
                            return pass->countryKnown();
                        return true;
                    },
                    5000);
                // Layout requests travel up one level per pass.
                for (int pass = 0; pass < 6; ++pass)
                    QApplication::processEvents();
                // The whole window is grabbed, not just the page, so a message bar on the window
                // is in the picture too.
                EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + suffix));
            };
            auto* login = w.open(new UserLogin());
            shoot(QStringLiteral("login"));
            if (QString::fromLatin1(country) == QLatin1String("RU")) {
                (void)QTest::qWaitFor([&] { return login->countryKnown(); }, 5000);
                login->setPasswordFormShown(true);
                // The form is sent with nothing typed into it, so the picture shows how the page
                // answers empty fields. gapSettled() is waited for so that the layout is no longer
                // moving.
                login->login();
                (void)QTest::qWaitFor([&] { return login->gapSettled(); }, 5000);
                shoot(QStringLiteral("login_password"));
            }
            auto* reg = w.open(new UserRegister());
            (void)QTest::qWaitFor([&] { return reg->countryKnown(); }, 5000);
            // The other ways are opened after the country is known, so that the picture shows them
            // as they stand for that country.
            reg->setOtherWaysShown(true);
            shoot(QStringLiteral("register"));
            auto* password = w.open(new UserPassword());
            (void)QTest::qWaitFor([&] { return password->countryKnown(); }, 5000);
            shoot(QStringLiteral("password"));
            SmsEntity sms;
            if (QString::fromLatin1(country) != QLatin1String("RU")) {
                // Outside Russia the code comes by e-mail.
                w.open(new UserConfirm(QStringLiteral("jane@example.org"), sms));
                shoot(QStringLiteral("confirm_email"));
                // The pages from here on are drawn for Russia only.
                continue;
            }
            w.open(new UserConfirm(QStringLiteral("+7 (900) 123 45 67"), sms));
            shoot(QStringLiteral("confirm"));
            w.open(new CompleteProfileScreen());
            shoot(QStringLiteral("complete_profile"));
            // The session is filled in by hand, so no server has to start one, and the long poll
            // delay keeps the page in its waiting state.
            MaxAuthSessionEntity session;
            session.intent = QStringLiteral("register");
            session.status = QStringLiteral("waiting_for_phone");
            session.phoneMasked = QStringLiteral("+7 *** *** 45 67");
            w.open(new MaxAuthWaitingScreen(session));
            shoot(QStringLiteral("max_waiting"));
            // The reply has to be in place before the event is added, since the login request is
            // answered from this table. With a fixed reply the password "x" serves as well as any
            // other.
            w.server.replies[QStringLiteral("login")] = {200, kUserJson};
            w.bloc().add(UserLoginEvent {QStringLiteral("+7"), QStringLiteral("x")});
            (void)QTest::qWaitFor([&] { return w.bloc().user().has_value(); }, 5000);
            auto* account = w.open(new AccountPage());
            (void)QTest::qWaitFor([&] { return account->showsAccount(); }, 5000);
            shoot(QStringLiteral("account"));
            TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("account"), suffix);
            // Only this city gets a store. Тверь, chosen further down, has no entry, which is what
            // brings up the notice that no store was found.
            w.cities->stores[QStringLiteral("Коломна")]
                = BaseStoreResultEntity {{}, {{}, QStringLiteral("Kelbrun Коломна"), {}, {}, {}}, false};
            auto* city = w.open(new CityScreen());
            (void)QTest::qWaitFor([&] { return city->specializationLoaded(); }, 5000);
            // The city is handed straight to the handler, without typing or suggestions. The page
            // is busy while it looks for the store, so the shot waits for that to end.
            city->onCitySelected(CityEntity {QStringLiteral("g"), QStringLiteral("Коломна"), {}, {}});
            (void)QTest::qWaitFor([&] { return !city->isBusy(); }, 5000);
            shoot(QStringLiteral("city"));
            TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("city"), suffix);
            // A city for which no store is found says so.
            city->onCitySelected(CityEntity {QStringLiteral("t"), QStringLiteral("Тверь"), {}, {}});
            (void)QTest::qWaitFor([&] { return !city->isBusy(); }, 5000);
            shoot(QStringLiteral("city_no_store"));
            TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("city_no_store"), suffix);
            // A store service that does not answer is named as the cause.
            w.cities->storeServiceDown = true;
            // The same city is chosen again, so the two pictures differ only in the cause they
            // give.
            city->onCitySelected(CityEntity {QStringLiteral("t"), QStringLiteral("Тверь"), {}, {}});
            (void)QTest::qWaitFor([&] { return !city->isBusy(); }, 5000);
            TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("city_store_unreachable"), suffix);
            // The service is put back up before the next page, which looks for a store as well.
            w.cities->storeServiceDown = false;
            auto* first = w.open(new CityFirstTimeChoicePage());
            (void)QTest::qWaitFor([&] { return first->step() == CityFirstTimeChoicePage::Step::Choice; }, 5000);
            first->onCityChosen(CityEntity {QStringLiteral("g"), QStringLiteral("Коломна"), {}, {}});
            (void)QTest::qWaitFor([&] { return !first->isBusy(); }, 5000);
            shoot(QStringLiteral("city_first_time"));
            // A database copy written where the user chose: the account page says where it
            // went (last, as the bar stays on the window for a while).
            auto saveDialog = std::make_shared<FakeSaveDialog>();
            // The fake dialog answers at once with a path in a fresh folder, so no system dialog
            // waits for a person and no earlier file is in the way.
            saveDialog->answer = QDir(TestEnvironment::freshFolder()).filePath(QStringLiteral("backup.db"));
            // The call takes the whole set of services, so the others are passed along again with
            // the one that changes.
            w.bloc().setFileServices({saveDialog, w.share, w.openDialog, w.database.get()});
            auto* exporting = w.open(new AccountPage());
            (void)QTest::qWaitFor([&] { return exporting->showsAccount(); }, 5000);
            exporting->showSettings(QStringLiteral("export_db"));
            (void)QTest::qWaitFor([&] { return !w.snacks().isEmpty(); }, 5000);
            shoot(QStringLiteral("account_database_export"));
            TestShots::saveAtDesktopSizes(w.window.get(), QStringLiteral("account_database_export"), suffix);
        }
    });
}
