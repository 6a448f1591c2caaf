// Renders the settings and information pages to PNG files for a look by eye, in
// the light and the dark theme and in Russian and English. Runs only when
// TARVIK_SHOT_DIR names a folder; otherwise it is skipped.
#include "settings_fakes.h"
#include "test_shots.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings/currency_screen.h"
#include "ui/screens/settings/language_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/units_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/calculator_widget.h"
#include "ui/widgets/message_box.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

// Each look gets a window of its own. Within a look the pages are pushed one over the other and
// never popped, and each shot shows the one on top.
TEST(SettingsScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        SettingsWindow w;
        // Ten minutes, far longer than the shots take, so that the settings tour does not cover
        // the hub.
        w.container->timings().settingsTourDelayMs = 600000;
        // Theme and language are set before the window is shown, so that the first page is already
        // drawn in the wanted look.
        w.theme->saveSettings(NightThemeEntity {dark, false, 0, 23});
        w.scope->language().setLanguage(QString::fromLatin1(language));
        Navigator* navigator = w.window->navigator();
        w.window->show();
        // The dark English look, for example, ends its file names in "_dark_en.png".
        const QString suffix = QStringLiteral("_%1_%2.png").arg(dark ? "dark" : "light", language);
        auto shoot = [&](const QString& name) {
            // The hub's stored values arrive after it is shown.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Only the hub has to be waited for. For any other page the cast gives null
                    // and the condition holds at once.
                    auto* hub = qobject_cast<SettingsScreen*>(navigator->currentPage());
                    return !hub || hub->themeLoaded();
                },
                5000));
            // Lets pending layout and paint events run before the window is grabbed.
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + suffix));
        };
        // A tall window first, to get more of the hub into one picture; the usual height follows
        // for the other pages.
        w.window->resize(420, 1150);
        navigator->pushNamed(QStringLiteral("settings"));
        shoot(QStringLiteral("settings_tall"));
        w.window->resize(420, 720);
        for (const char* route : {"settings", "settings/company", "settings/details", "about", "support", "exchange"}) {
            navigator->pushNamed(QString::fromLatin1(route));
            // "settings/company" becomes "settings_company", since a slash would point into a
            // subfolder that may not exist.
            shoot(QString::fromLatin1(route).replace(QLatin1Char('/'), QLatin1Char('_')));
        }
        navigator->push(new CurrencyScreen());
        shoot(QStringLiteral("currency"));
        navigator->push(new LanguageScreen());
        shoot(QStringLiteral("language"));
        navigator->push(new UnitsScreen());
        shoot(QStringLiteral("units"));
        // The field only gives the calculator something to be bound to. The keys below leave 36 on
        // its display.
        auto* field = new QLineEdit(navigator->currentPage());
        CalculatorService calculator;
        calculator.showCalculator(navigator->currentPage(), field);
        for (const char* key : {"1", "2", "×", "3", "="})
            calculator.panel()->press(QString::fromUtf8(key));
        shoot(QStringLiteral("calculator"));
        // Hidden before the next page is pushed, so that the panel does not appear in later shots.
        calculator.hideCalculator();
        w.window->resize(900, 720);
        navigator->pushNamed(QStringLiteral("exchange"));
        shoot(QStringLiteral("exchange_wide"));
        // Leaving a form with typed details asks first.
        w.window->resize(420, 720);
        Page* details = navigator->pushNamed(QStringLiteral("settings/details"));
        if (auto* first = details->findChild<QLineEdit*>()) {
            first->setText(QStringLiteral("7701234567"));
            const auto loc = details->l10n();
            // The dialog is built directly and shown without blocking, so the code can go on and
            // grab it. The unique pointer destroys it at the end of this block, before the window
            // goes.
            std::unique_ptr<QMessageBox> ask(MessageBox::askToSaveDialog(
                details, loc->save_changes_question(), loc->yes(), loc->no(), loc->cancel()));
            ask->show();
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QStringLiteral("/settings_details_ask") + suffix));
            // The dialog is a window of its own and is not part of the main window's grab, so it
            // needs a second picture.
            EXPECT_TRUE(ask->grab().save(folder + QStringLiteral("/settings_details_ask_dialog") + suffix));
        }
        // Clears the process-wide settings, so that the next look does not inherit them.
        resetProcessSettings();
    });
}
