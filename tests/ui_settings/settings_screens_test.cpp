/*
 * Drives the settings hub, its choice pages and its two forms in a window with fake outside
 * services, and checks what ends up in the preference store, in the sync requests and on the
 * pages. Choices are followed from the hub to the stored text and back to a hub that shows them;
 * forms are followed from typed input through saving, refusing or asking. Much of this finishes
 * asynchronously, so the tests wait for a condition before they read a result. Process-wide
 * settings and the message box's test mode outlive a window, so tests that change them put them
 * back at their end.
 */
#include "settings_fakes.h"

#include "await_task.h"
#include "bloc/city/city_bloc.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/services/company_logo.h"
#include "core/services/interface_language.h"
#include "domain/repositories/main_data_provider.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/settings/currency_screen.h"
#include "ui/screens/settings/language_screen.h"
#include "ui/screens/settings/settings_company_screen.h"
#include "ui/screens/settings/settings_details_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/units_screen.h"
#include "ui/widgets/form_kit.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/tour_overlay.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

// Waits up to 5 seconds for a page of this kind to be on top; an empty stack counts as not there
// yet. It compares the screen name, not the object, so it cannot tell a new hub from an old one.
bool waitForPage(Navigator* navigator, const char* screen)
{
    return QTest::qWaitFor(
        [&] { return navigator->currentPage() && navigator->currentPage()->screenName() == QLatin1String(screen); },
        5000);
}

// The hub at the bottom of a stack, shown.
SettingsScreen* openHub(SettingsWindow& w)
{
    // One minute is longer than any single wait in these tests, which keeps the tour from starting
    // over the hub. The tour test needs it early and therefore builds its hub by hand.
    w.container->timings().settingsTourDelayMs = 60000;
    auto* hub = new SettingsScreen();
    w.window->navigator()->push(hub);
    w.window->show();
    return hub;
}

// Encodes a plain picture of the given size in memory. The tests look only at its dimensions, so
// the colour is of no importance.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into the byte array and must be open for writing before the image is saved
    // to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(CurrencyScreen, StoresTheListTwiceEncodedAndOpensANewHub)
{
    SettingsWindow w;
    Navigator* navigator = w.window->navigator();
    SettingsScreen* hub = openHub(w);
    hub->showSettings(QStringLiteral("currency"));
    ASSERT_TRUE(waitForPage(navigator, "CurrencyScreen"));
    auto* screen = static_cast<CurrencyScreen*>(navigator->currentPage());
    // Entry 2 is the dollar, as the stored list below shows.
    screen->choose(2);
    ASSERT_TRUE(waitForPage(navigator, "SettingsScreen"));
    // The list is first written as JSON text, and that text is then stored as a JSON string. This
    // gives the outer quotes and a backslash before each inner one.
    EXPECT_EQ(w.prefs.store->getString(QStringLiteral("currencyList")),
        std::optional<QString>(QStringLiteral("\"[\\\"$\\\",\\\"USD\\\",\\\"долларов\\\",\\\"центов\\\"]\"")));
    // The symbol is read through a free function without any window, so it is process-wide and has
    // to be reset at the end.
    EXPECT_EQ(currencySymbol(), QStringLiteral("$"));
    EXPECT_EQ(navigator->depth(), 2) << "a new hub over the old one";
    auto* newHub = static_cast<SettingsScreen*>(navigator->currentPage());
    // The hub shows the second element of the list, the code "USD", not the symbol.
    EXPECT_EQ(newHub->entry(QStringLiteral("currency"))->value(), QStringLiteral("USD"));
    resetProcessSettings();
}

TEST(LanguageScreen, SwitchesAtOnceAndStoresTheTitleAsShownBefore)
{
    struct Case {
        const char* from;
        int index;
        // Holds the expected code and title in one text, taken apart below. In ["en","English"]
        // the characters at 2 and 3 are the code, and the part after the third quote is the title.
        const char* stored;
        const char* hubTitle;
    };
    // English is entry 4 and Russian entry 7.
    for (const Case& c :
        {Case {"ru", 4, "[\"en\",\"English\"]", "Settings"}, Case {"en", 7, "[\"ru\",\"Русский\"]", "Настройки"}}) {
        SettingsWindow w;
        // Each case starts in the other language, so that the choice makes a real change.
        w.scope->language().setLanguage(QString::fromLatin1(c.from));
        Navigator* navigator = w.window->navigator();
        openHub(w)->showSettings(QStringLiteral("language"));
        ASSERT_TRUE(waitForPage(navigator, "LanguageScreen"));
        static_cast<LanguageScreen*>(navigator->currentPage())->choose(c.index);
        ASSERT_TRUE(waitForPage(navigator, "SettingsScreen"));
        // The locale is checked without a wait because the language switches at once; the write to
        // the store may come later and is waited for next.
        EXPECT_EQ(w.scope->localeCode(), QString::fromUtf8(c.stored).mid(2, 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.prefs.store->containsKey(QStringLiteral("languageList")); }, 5000));
        // Compared after decoding, so this test fixes the two values and not the exact stored
        // characters.
        EXPECT_EQ(decodeStoredList(w.prefs.store->getString(QStringLiteral("languageList")).value_or(QString())),
            std::optional<QStringList>(QStringList {
                QString::fromUtf8(c.stored).mid(2, 2), QString::fromUtf8(c.stored).section(QLatin1Char('"'), 3, 3)}));
        auto* hub = static_cast<SettingsScreen*>(navigator->currentPage());
        EXPECT_EQ(hub->entry(QStringLiteral("language"))->value(),
            QString::fromUtf8(c.stored).section(QLatin1Char('"'), 3, 3));
        resetProcessSettings();
    }
}

TEST(UnitsScreen, WritesTheUnitTextOfTheLanguageInUse)
{
    struct Case {
        const char* language;
        int index;
        // The whole stored text is compared character by character, down to the space before the
        // colon that follows "Multiplier".
        const char* stored;
    };
    // The multiplier says how many of the unit make one metre: 1, 100 or 1000. It depends on the
    // index alone, while both names follow the language.
    const Case cases[] = {
        {"ru", 0, "{\"Unit\": \"Метры\", \"ShortName\": \"м\", \"Multiplier\" : 1}"},
        {"ru", 1, "{\"Unit\": \"Сантиметры\", \"ShortName\": \"см\", \"Multiplier\" : 100}"},
        {"ru", 2, "{\"Unit\": \"Миллиметры\", \"ShortName\": \"мм\", \"Multiplier\" : 1000}"},
        {"en", 0, "{\"Unit\": \"Meters\", \"ShortName\": \"m\", \"Multiplier\" : 1}"},
        {"en", 1, "{\"Unit\": \"Centimeters\", \"ShortName\": \"cm\", \"Multiplier\" : 100}"},
        {"en", 2, "{\"Unit\": \"Millimeters\", \"ShortName\": \"mm\", \"Multiplier\" : 1000}"},
    };
    for (const Case& c : cases) {
        SettingsWindow w;
        w.scope->language().setLanguage(QString::fromLatin1(c.language));
        Navigator* navigator = w.window->navigator();
        SettingsScreen* hub = openHub(w);
        hub->showSettings(QStringLiteral("units"));
        ASSERT_TRUE(waitForPage(navigator, "UnitsScreen"));
        static_cast<UnitsScreen*>(navigator->currentPage())->choose(c.index);
        ASSERT_TRUE(waitForPage(navigator, "SettingsScreen"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return w.prefs.store->getString(QStringLiteral("Unit")) == QString::fromUtf8(c.stored); }, 5000))
            << c.stored;
        // The expected name is parsed from the expected stored text, for example "Centimeters"
        // from the second English case, so the table needs no column for it.
        const QString name = parseUnitText(QString::fromUtf8(c.stored))->name;
        EXPECT_EQ(
            static_cast<SettingsScreen*>(navigator->currentPage())->entry(QStringLiteral("units"))->value(), name);
        // Removes the new hub to reach the one the choice started from. That one was built before
        // the choice and has to pick up the new unit when it is shown again.
        navigator->pop();
        EXPECT_EQ(navigator->currentPage(), hub);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hub->entry(QStringLiteral("units"))->value() == name; }, 5000))
            << "the hub beneath shows it on return";
        // Runs for each case, since the unit and language in use would otherwise carry over into
        // the next.
        resetProcessSettings();
    }
}

TEST(SettingsScreen, FreshInstallationAndEveryShowAsksForASettingsSync)
{
    SettingsWindow w;
    SettingsScreen* hub = openHub(w);
    // The stored values arrive after the hub is shown, so the switches and hours are read only
    // once they are loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->themeLoaded(); }, 5000));
    EXPECT_EQ(hub->entry(QStringLiteral("city"))->value(), w.scope->localizations()->not_selected());
    EXPECT_FALSE(hub->surveyorSwitch()->isChecked());
    EXPECT_FALSE(hub->darkSwitch()->isChecked());
    EXPECT_FALSE(hub->autoSwitch()->isChecked());
    EXPECT_EQ(hub->fromField()->currentText(), QStringLiteral("0"));
    EXPECT_EQ(hub->toField()->currentText(), QStringLiteral("23"));
    // One showing gives one screen view and one sync request. The two part ways below, where a
    // return adds a request but no view.
    EXPECT_EQ(w.sink->events.count(QStringLiteral("screen_view: settings")), 1);
    EXPECT_EQ(w.sync->requests, QStringList {QStringLiteral("SyncSettingsEvent")});

    // Another page on top and back: asked again.
    Navigator* navigator = w.window->navigator();
    navigator->pushNamed(QStringLiteral("exchange"));
    // Lets the page change take effect before it is undone, so that the hub is really covered and
    // shown again.
    QApplication::processEvents();
    navigator->pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.sync->requests.size() == 2; }, 5000));
    EXPECT_EQ(w.sink->events.count(QStringLiteral("screen_view: settings")), 1);

    // "from" later than "to" is stored as chosen; the surveyor switch at once.
    hub->fromField()->setCurrentIndex(22);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test sends it itself. The list begins at hour 0, so index 22 is 22 o'clock.
    Q_EMIT hub->fromField()->activated(22);
    hub->toField()->setCurrentIndex(6);
    Q_EMIT hub->toField()->activated(6);
    QTest::mouseClick(hub->surveyorSwitch(), Qt::LeftButton);
    auto storage = w.prefs.storage();
    // The surveyor switch is clicked last, and the hours are read only after its value has reached
    // the store.
    EXPECT_TRUE(QTest::qWaitFor([&] { return await(storage->getSurveyorMode()) == std::optional<bool>(true); }, 5000));
    const NightThemeEntity night = await(storage->getNightTheme());
    EXPECT_EQ(night.from, std::optional<int>(22));
    EXPECT_EQ(night.to, std::optional<int>(6));
}

TEST(SettingsScreen, ShowsTheCityJustChosenOnTheCityPage)
{
    SettingsWindow w;
    SettingsScreen* hub = openHub(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->themeLoaded(); }, 5000));
    EXPECT_EQ(hub->entry(QStringLiteral("city"))->value(), w.scope->localizations()->not_selected());

    // What the city page does on a choice: store it, then ask the shared holder again.
    for (const char* name : {"Коломна", "Тверь"}) {
        // The city is stored before the event is added, because the event makes the holder read
        // the store. A second name shows that the entry also follows a later change, not only the
        // first one from "not selected".
        await(w.prefs.storage()->setCity(CityEntity {QStringLiteral("g"), QString::fromUtf8(name), {}, {}}));
        w.scope->holder<CityBloc>()->add(CitySelectedInitEvent {});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return hub->entry(QStringLiteral("city"))->value() == QString::fromUtf8(name); }, 5000))
            << name;
    }
}

TEST(SettingsDetailsScreen, SaveStoresTheRecordBeforeTheSyncAndReportsOnce)
{
    SettingsWindow w;
    Navigator* navigator = w.window->navigator();
    w.window->show();
    // A page beneath gives the form somewhere to return to, and its route name later shows that
    // the form has closed.
    navigator->pushNamed(QStringLiteral("about"));

    // Back: nothing stored, nothing reported.
    navigator->pushNamed(QStringLiteral("settings/details"));
    ASSERT_TRUE(waitForPage(navigator, "SettingsDetailsScreen"));
    // True means that the page was left. Nothing was typed, so the settings record must not even
    // be created.
    EXPECT_TRUE(await(navigator->maybePop()));
    EXPECT_FALSE(w.prefs.store->containsKey(QStringLiteral("settings")));

    auto* details = static_cast<SettingsDetailsScreen*>(navigator->pushNamed(QStringLiteral("settings/details")));
    // The first visit already counted one view, so two means that this second form has reported
    // its own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.sink->events.count(QStringLiteral("screen_view: settings_details")) == 2; }, 5000));
    // The letter among the digits shows that this field keeps what is typed and does not filter it
    // to a number.
    QTest::keyClicks(details->field(0), QStringLiteral("77O1"));
    details->field(7)->setText(QStringLiteral("Смета"));
    details->saveButton()->click();
    // The form closes without waiting for the save, which is why the sync request is waited for
    // and not read straight away.
    EXPECT_EQ(navigator->currentPage()->routeName(), QStringLiteral("about")) << "closed at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sync->requests.isEmpty(); }, 5000));
    EXPECT_EQ(w.sync->requests, QStringList {QStringLiteral("SyncSettingsEvent")});
    // The fake copies the stored settings at the moment of each request. Finding the typed text in
    // that copy proves the order; reading the store now would not.
    EXPECT_TRUE(w.sync->storedAtRequest.front().contains(QStringLiteral("77O1"))) << "stored before the request";
    EXPECT_EQ(w.sink->events.count(QStringLiteral("settings_change: details=saved")), 1);

    MainDataProvider provider(w.prefs.storage());
    // Read back through a separate provider, so the values come from the store and not from the
    // form.
    const SettingsEntity record = await(provider.getSettings());
    EXPECT_EQ(record.inn, std::optional<QString>(QStringLiteral("77O1")));
    EXPECT_EQ(record.estimateTitle, std::optional<QString>(QStringLiteral("Смета")));
    // A field left alone is saved as an empty text, not as a missing value.
    EXPECT_EQ(record.bik, std::optional<QString>(QString()));
}

TEST(SettingsCompanyScreen, LogoIsScaledStoredUnderANewNameAndSavedWithTheFields)
{
    SettingsWindow w;
    const QString folder = TestEnvironment::freshFolder();
    const QString source = folder + QStringLiteral("/picked.png");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(1000, 400));
    // Closed so that all bytes are on disk before the screen reads the picked file.
    file.close();
    w.picker->answer = source;
    Navigator* navigator = w.window->navigator();
    navigator->pushNamed(QStringLiteral("about"));
    // The folder is passed in, so the logo files land in the test's own folder.
    auto* screen = new SettingsCompanyScreen({}, folder);
    navigator->push(screen);
    w.window->show();
    QApplication::processEvents();

    EXPECT_TRUE(await(screen->onLogoSelect()));
    EXPECT_TRUE(screen->logoName().startsWith(QStringLiteral("company_logo_")));
    // The longer side comes down from 1000 to 500, and the other follows at the same ratio from
    // 400 to 200.
    EXPECT_EQ(QImage(folder + QLatin1Char('/') + screen->logoName()).size(), QSize(500, 200));

    // A cancelled or undecodable pick keeps the logo.
    const QString kept = screen->logoName();
    // No answer stands for a cancelled choice, while the file below is chosen but cannot be
    // decoded. Both must return false and leave the logo name alone.
    w.picker->answer.reset();
    EXPECT_FALSE(await(screen->onLogoSelect()));
    QFile bad(folder + QStringLiteral("/bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The name ends in .png, so it is the content that gets the file refused.
    bad.write("not a picture");
    bad.close();
    w.picker->answer = bad.fileName();
    MessageBox::setTestMode(true);
    // Empties the record first, so that exactly one message is expected from the bad file.
    MessageBox::takeAsked();
    EXPECT_FALSE(await(screen->onLogoSelect()));
    EXPECT_EQ(screen->logoName(), kept);
    // The user is told why nothing changed.
    const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().text, screen->l10n()->project_photo_not_image());
    MessageBox::setTestMode(false);

    screen->setFieldText(6, QStringLiteral("Иванов Иван"));
    // The line break has to survive storing and reading back.
    screen->setFieldText(SettingsCompanyScreen::kAboutField, QStringLiteral("line 1\nline 2"));
    screen->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sync->requests.isEmpty(); }, 5000));
    // The kept logo name is in the same record as the fields and is already there when the sync is
    // asked for.
    EXPECT_TRUE(w.sync->storedAtRequest.front().contains(kept));
    const SettingsEntity record = await(MainDataProvider(w.prefs.storage()).getSettings());
    EXPECT_EQ(record.logo, std::optional<QString>(kept));
    EXPECT_EQ(record.responsiblePerson, std::optional<QString>(QStringLiteral("Иванов Иван")));
    EXPECT_EQ(record.about, std::optional<QString>(QStringLiteral("line 1\nline 2")));
}

TEST(CompanyLogo, ScalesTheLongerSideToAtMost500)
{
    // Only sizes with a side over 500 shrink. 500 x 501 gives 500 · 500 / 501, about 499.002, so
    // the width becomes 499; 500 x 500 stays as it is.
    const std::pair<QSize, QSize> cases[] = {{{1000, 400}, {500, 200}}, {{400, 1000}, {200, 500}},
        {{500, 501}, {499, 500}}, {{500, 500}, {500, 500}}, {{800, 800}, {500, 500}}};
    for (const auto& [original, expected] : cases) {
        EXPECT_EQ(CompanyLogo::scaledSize(original), expected) << original.width() << "x" << original.height();
        // A new folder for each case: the fixed time gives the same file name every time, and the
        // listing below must hold that file alone.
        const QString folder = TestEnvironment::freshFolder();
        const CompanyLogo::Result result
            = CompanyLogo::store(pngOf(original.width(), original.height()), folder, 1700000000123);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        // The given time in milliseconds becomes part of the name, and the extension is .jpg
        // although the bytes passed in are a PNG.
        EXPECT_EQ(result.fileName, QStringLiteral("company_logo_1700000000123.jpg"));
        EXPECT_EQ(QImage(folder + QLatin1Char('/') + result.fileName).size(), expected);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {result.fileName}) << "no temporary file left";
    }
}

TEST(CompanyLogo, OnlyAPlainNameInsideTheFolderIsEverUsed)
{
    // Folders in the stored name are dropped and only its last part is joined to the given folder:
    // "old/path/company_logo_2.jpg" becomes "/docs/company_logo_2.jpg", and leading ".." steps do
    // not lead out of it.
    const std::pair<const char*, const char*> cases[] = {{"company_logo_1.jpg", "/docs/company_logo_1.jpg"},
        {"old/path/company_logo_2.jpg", "/docs/company_logo_2.jpg"}, {"../../etc/passwd", "/docs/passwd"}, {"..", ""},
        {"", ""}};
    for (const auto& [logo, expected] : cases) {
        SettingsEntity record;
        record.logo = QString::fromUtf8(logo);
        EXPECT_EQ(record.getLogoPath(QStringLiteral("/docs")), QString::fromUtf8(expected)) << logo;
    }
}

TEST(SettingsScreen, SkippingTheTourStoresItsShownFlag)
{
    SettingsWindow w;
    // One millisecond lets the tour start almost at once. It is set before the hub is built, as in
    // the helper that delays it.
    w.container->timings().settingsTourDelayMs = 1;
    auto* hub = new SettingsScreen();
    w.window->navigator()->push(hub);
    w.window->show();
    // The tour does not exist until it starts, so the pointer is checked before its visibility.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->tour() && hub->tour()->isVisible(); }, 5000));
    EXPECT_EQ(hub->tour()->currentIdentifier(), QStringLiteral("CompanyDetails"));
    hub->tour()->skip();
    auto storage = w.prefs.storage();
    // Skipping must record the tour as shown, and the write is waited for because it finishes
    // later.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return await(storage->getTutorialSettingsShown()) == std::optional<bool>(true); }, 5000));
}

TEST(SettingsDetailsScreen, ARecordThatCannotBeStoredIsToldAndNotSynced)
{
    SettingsWindow w;
    MessageBox::setTestMode(true);
    MessageBox::takeAsked();
    // A stored record of the wrong shape: the save cannot merge into it.
    ASSERT_TRUE(w.prefs.store->writeString(QStringLiteral("settings"), QStringLiteral("{\"inn\": 5}")));
    Navigator* navigator = w.window->navigator();
    navigator->pushNamed(QStringLiteral("about"));
    w.window->show();
    auto* details = static_cast<SettingsDetailsScreen*>(navigator->pushNamed(QStringLiteral("settings/details")));
    details->field(0)->setText(QStringLiteral("7701"));
    details->saveButton()->click();
    QStringList titles;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Taking the titles empties the record, so each poll adds what it finds to the list
            // instead of replacing it.
            titles += MessageBox::takeAskedTitles();
            return !titles.isEmpty();
        },
        5000));
    EXPECT_EQ(titles, QStringList {w.scope->localizations()->company_details_not_saved()});
    // A failed save must not ask for a sync, and the old record must stay exactly as it was.
    EXPECT_TRUE(w.sync->requests.isEmpty());
    EXPECT_EQ(
        w.prefs.store->getString(QStringLiteral("settings")), std::optional<QString>(QStringLiteral("{\"inn\": 5}")));
    MessageBox::setTestMode(false);
}

// A form with typed, unsaved input asks before a back action leaves it, as the project
// form does: cancel stays with the input, no leaves and stores nothing, yes stores.
TEST(SettingsForms, EscapeOrBackWithUnsavedInputAsksToSaveFirst)
{
    struct Case {
        const char* form;
        const char* route;
        bool escape; // Esc on the window, otherwise the navigator's back action
        MessageBox::Answer answer;
        bool leaves;
        // Whether the typed text must be in the store at the end. Declining differs from
        // confirming only here, as both leave the form.
        bool stored;
    };
    // Both forms get all three answers. Dismissing and confirming are tried with Escape, declining
    // with the navigator's back action.
    const Case cases[] = {
        {"details", "settings/details", true, MessageBox::Answer::Dismiss, false, false},
        {"details", "settings/details", false, MessageBox::Answer::Decline, true, false},
        {"details", "settings/details", true, MessageBox::Answer::Confirm, true, true},
        {"company", "settings/company", true, MessageBox::Answer::Dismiss, false, false},
        {"company", "settings/company", false, MessageBox::Answer::Decline, true, false},
        {"company", "settings/company", true, MessageBox::Answer::Confirm, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " answer " + std::to_string(int(c.answer)));
        SettingsWindow w;
        MessageBox::setTestMode(true);
        MessageBox::takeAsked();
        Navigator* navigator = w.window->navigator();
        navigator->pushNamed(QStringLiteral("about"));
        w.window->show();
        Page* form = navigator->pushNamed(QString::fromLatin1(c.route));
        ASSERT_TRUE(form);
        // The first input found will do for either form, since the check at the end looks for the
        // typed digits anywhere in the record.
        auto* field = form->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }, 5000));
        // The form's own read of the record comes first on the storage's one worker.
        await(MainDataProvider(w.prefs.storage()).getSettings());
        // Delivers the values read above to the form before typing starts, so that they do not
        // arrive over the typed text.
        QApplication::processEvents();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("7701"));
        // The answer is set before the back action, because the question may be asked and answered
        // within it.
        MessageBox::setNextAnswer(c.answer);
        if (c.escape) {
            // The window is made active first, since Qt triggers keyboard shortcuts only in an
            // active window.
            w.window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
            QTest::keyClick(field, Qt::Key_Escape);
        } else
            navigator->backAction();
        QStringList titles;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                titles += MessageBox::takeAskedTitles();
                return !titles.isEmpty();
            },
            5000));
        EXPECT_EQ(titles, QStringList {w.scope->localizations()->save_changes_question()});
        if (c.leaves) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage()->routeName() == "about"; }, 5000));
        } else {
            // Staying gives no event to wait for, so pending ones are run and the page is checked
            // after them.
            QApplication::processEvents();
            EXPECT_EQ(navigator->currentPage(), form);
            EXPECT_EQ(field->text(), QStringLiteral("7701")) << "the typed input stays";
        }
        if (c.stored) {
            // The request follows the write, so once it is there the store can be read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.sync->requests.isEmpty(); }, 5000));
        }
        QApplication::processEvents();
        const std::optional<QString> stored = w.prefs.store->getString(QStringLiteral("settings"));
        // One comparison serves both outcomes: the digits must be present after a confirmed save
        // and absent otherwise. A missing record counts as not containing them.
        EXPECT_EQ(stored.value_or(QString()).contains(QStringLiteral("7701")), c.stored)
            << stored.value_or(QStringLiteral("none")).toStdString();
        MessageBox::setTestMode(false);
    }
}

// Saving and leaving an untouched form ask nothing.
TEST(SettingsForms, AnUntouchedFormLeavesWithoutAsking)
{
    for (const char* route : {"settings/details", "settings/company"}) {
        SCOPED_TRACE(route);
        SettingsWindow w;
        MessageBox::setTestMode(true);
        MessageBox::takeAsked();
        Navigator* navigator = w.window->navigator();
        navigator->pushNamed(QStringLiteral("about"));
        w.window->show();
        navigator->pushNamed(QString::fromLatin1(route));
        QApplication::processEvents();
        // Leaves at once and returns true, although no answer was prepared for a question.
        EXPECT_TRUE(await(navigator->maybePop()));
        EXPECT_TRUE(MessageBox::takeAskedTitles().isEmpty());
        MessageBox::setTestMode(false);
    }
}

// The experience takes whole years only, as typed; a stored value the field would not
// take is not shown in it as a number, and is kept until the user types there.
TEST(SettingsCompanyScreen, TheExperienceTakesWholeYearsOnly)
{
    struct Case {
        // Without a value the record is saved with no years at all.
        const char* stored; // nullptr: none stored
        QString shown;
        const char* typed; // nullptr: the field is left as it is
        QString saved;
    };
    // Characters other than digits are dropped while typing, so "1,5" becomes 15 and "-3" becomes
    // 3. Input ends after three digits, so "12345" gives 123. A stored "abc" is not shown but is
    // saved again unchanged if the field is left alone; typing 5 replaces it.
    const Case cases[] = {
        {nullptr, QString(), "12", QStringLiteral("12")}, {nullptr, QString(), "abc", QString()},
        {nullptr, QString(), "1,5", QStringLiteral("15")}, {nullptr, QString(), "-3", QStringLiteral("3")},
        {nullptr, QString(), "12345", QStringLiteral("123")}, {"7", QStringLiteral("7"), nullptr, QStringLiteral("7")},
        {"abc", QString(), nullptr, QStringLiteral("abc")}, {"5 лет", QString(), nullptr, QStringLiteral("5 лет")},
        {"abc", QString(), "5", QStringLiteral("5")}, {"abc", QString(), "", QString()}, // typed, then cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " / " + (c.typed ? c.typed : "untouched"));
        SettingsWindow w;
        Navigator* navigator = w.window->navigator();
        navigator->pushNamed(QStringLiteral("about"));
        w.window->show();
        SettingsEntity record;
        record.title = QStringLiteral("ООО «Ремонт»");
        if (c.stored)
            record.years = QString::fromUtf8(c.stored);
        await(MainDataProvider(w.prefs.storage()).saveSettings(record));

        auto* screen = static_cast<SettingsCompanyScreen*>(navigator->pushNamed(QStringLiteral("settings/company")));
        ASSERT_TRUE(screen);
        // The title, field 0, is the sign that the record has been loaded. Without this wait an
        // empty years field could simply mean that nothing has arrived yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->fieldText(0) == *record.title; }, 5000));
        EXPECT_EQ(screen->fieldText(SettingsCompanyScreen::kYearsField), c.shown);
        if (c.typed) {
            auto* years = qobject_cast<QLineEdit*>(screen->field(SettingsCompanyScreen::kYearsField));
            ASSERT_TRUE(years);
            years->setFocus();
            // Typing a digit and deleting it makes the field touched even when the text that
            // follows is empty. The last case depends on this: its hidden "abc" must be replaced
            // by the cleared field.
            QTest::keyClicks(years, QStringLiteral("0"));
            QTest::keyClick(years, Qt::Key_Backspace);
            QTest::keyClicks(years, QString::fromUtf8(c.typed));
        }
        screen->saveButton()->click();
        // The request follows the save, so the record read next is the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sync->requests.isEmpty(); }, 5000));
        const SettingsEntity saved = await(MainDataProvider(w.prefs.storage()).getSettings());
        // A missing value and an empty one count as the same here.
        EXPECT_EQ(saved.years.value_or(QString()), c.saved);
    }
}
