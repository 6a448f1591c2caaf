/*
 * Runs the application shell over a fresh preference store and checks theme, language, routing,
 * the shared scope, update notices and the notice of kept copies. Most tests build a
 * StartupResult, a ThemeNotifier with a fixed hour and a MyApp on the fixture's container, then
 * call start() before they look at the window. Changes go in through the notifier, setLocale, the
 * update checker or a fake sync, and are read back from widgets, the palette and translated texts.
 * Message boxes are in test mode and leave a record that a test takes out. The language is
 * process-wide, so each test starts again from Russian.
 */
#include "fresh_preferences.h"
#include "seam_fakes.h"

#include "await_task.h"
#include "constants/constants.h"
#include "core/helpers/currency_words_helper.h"
#include "core/helpers/number_helper.h"
#include "core/services/sync_engine.h"
#include "core/services/update_checker.h"
#include "cubit/preferences/preferences_cubit.h"
#include "domain/repositories/main_data_provider.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "test_environment.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/my_app.h"
#include "ui/router/navigator.h"
#include "ui/services/web_view_environment.h"
#include "ui/themes/theme_notifier.h"
#include "ui/toolkit_translations.h"
#include "ui/widgets/cross_fade.h"
#include "ui/widgets/haptic_tap_listener.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

// Has no content of its own, because the scope test compares only the identity of the instances.
struct Holder : StateHolder { };

// A page whose one text comes from the catalogue.
struct CancelPage : Page {
    // The label is a child of the page, so Qt deletes it with the page. It stays empty until
    // retranslate() runs.
    QLabel* label = new QLabel(this);
    void retranslate() override { label->setText(l10n()->cancel()); }
};

// A preference storage whose writes never complete on their own (to see what the
// listeners saw before the write).
struct SlowWriteStorage : PreferenceStorageImpl {
    using PreferenceStorageImpl::PreferenceStorageImpl;
    // Writes after a 30 ms pause. The coroutine runs up to its first suspension inside the
    // caller's call, so whoever called it carries on while written is still false. The entity is
    // taken by value because it must outlive that suspension.
    QCoro::Task<> setNightTheme(NightThemeEntity entity) override
    {
        // Cleared for each write, so a true value always belongs to the latest one.
        written = false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        co_await PreferenceStorageImpl::setNightTheme(entity);
        // Set only after the base class has finished its own write, so true means the record is
        // stored and not merely that the delay is over.
        written = true;
    }
    bool written = false;
};

class ShellRootTest : public ::testing::Test {
protected:
    // The language is pinned after the reset, so the reset cannot undo it. The container comes
    // last because it is built from the services of prefs.
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        resetProcessSettings();
        setLanguageShortening(QStringLiteral("ru"));
        container = std::make_unique<AppContainer>(prefs.services());
    }
    void TearDown() override
    {
        // The container goes while prefs, whose services it was given, is still alive.
        container.reset();
        resetProcessSettings();
    }

    // Declared before the container, so it is also destroyed after it.
    FreshPreferences prefs;
    std::unique_ptr<AppContainer> container;
};

} // namespace

// Both ends of the window count as inside. When from is greater than to the window runs over
// midnight: 22..6 holds 23, 3 and 6, but not 7 or 21. Equal ends give a window of one hour, so
// 5..5 holds 5 and not 6.
TEST_F(ShellRootTest, NightWindowTable)
{
    struct Case {
        int hour, from, to;
        bool inside;
    };
    for (const Case& c :
        {Case {0, 0, 23, true}, Case {23, 0, 23, true}, Case {12, 0, 23, true}, Case {21, 22, 6, false},
            Case {23, 22, 6, true}, Case {3, 22, 6, true}, Case {6, 22, 6, true}, Case {7, 22, 6, false},
            Case {5, 5, 5, true}, Case {6, 5, 5, false}, Case {12, 8, 20, true}, Case {21, 8, 20, false}}) {
        EXPECT_EQ(ThemeNotifier::isWithinNightWindow(c.hour, c.from, c.to), c.inside)
            << c.hour << " in " << c.from << ".." << c.to;
    }
}

TEST_F(ShellRootTest, ThemeFollowsTheRecord)
{
    // First start: light.
    ThemeNotifier first(prefs.storage(), [] { return 12; });
    // The stored record is loaded asynchronously, so the theme is read only after ready() has
    // finished.
    await(first.ready());
    ASSERT_TRUE(first.currentTheme().has_value());
    EXPECT_FALSE(first.isDark());

    // By hand: dark whatever the window says.
    first.saveSettings(NightThemeEntity {true, false, 5, 6});
    EXPECT_TRUE(first.isDark());

    // Automatic with the default window: dark at every hour.
    for (int hour : {0, 7, 12, 23}) {
        // This notifier is not awaited: saveSettings() alone has to settle the theme, and isDark()
        // is read straight after it.
        ThemeNotifier n(prefs.storage(), [hour] { return hour; });
        n.saveSettings(NightThemeEntity {false, true, 0, 23});
        EXPECT_TRUE(n.isDark()) << hour;
    }
    ThemeNotifier day(prefs.storage(), [] { return 12; });
    // The last save of this test, and so the record the next notifier loads. Noon lies outside
    // 22..6, which makes this one light.
    day.saveSettings(NightThemeEntity {false, true, 22, 6});
    EXPECT_FALSE(day.isDark());

    // The saved record is read back by the next start.
    ThemeNotifier next(prefs.storage(), [] { return 23; });
    await(next.ready());
    // The same record gives dark here because 23 lies inside 22..6; only the hour differs from the
    // notifier above.
    EXPECT_TRUE(next.isDark());
    EXPECT_EQ(next.record(), (NightThemeEntity {false, true, 22, 6}));
    // Pins the stored text itself, key names and order included, since records already saved have
    // to stay readable.
    EXPECT_EQ(*prefs.store->getString(QStringLiteral("nightThemeKey")),
        QStringLiteral("{\"isNight\":false,\"isAutoNight\":true,\"from\":22,\"to\":6}"));
}

TEST_F(ShellRootTest, ListenersSeeTheNewThemeBeforeTheStoreHasIt)
{
    auto storage = std::make_shared<SlowWriteStorage>(*prefs.store, *prefs.credentials);
    ThemeNotifier notifier(storage, [] { return 12; });
    // Connecting after the load means the listener below reports on the save and not on the first
    // reading.
    await(notifier.ready());
    // Both flags start at the opposite of what is expected, so a signal that never comes fails
    // both checks.
    bool darkWhenNotified = false;
    bool writtenWhenNotified = true;
    QObject::connect(&notifier, &ThemeNotifier::changed, [&] {
        darkWhenNotified = notifier.isDark();
        writtenWhenNotified = storage->written;
    });
    notifier.saveSettings(NightThemeEntity {true, false, 0, 23});
    // No event loop runs between the save and these checks, so the signal must be emitted inside
    // saveSettings() itself.
    EXPECT_TRUE(darkWhenNotified);
    EXPECT_FALSE(writtenWhenNotified);
    // Besides proving that the write arrives, this wait keeps the storage alive until the
    // suspended coroutine, which still uses it, has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storage->written; }, 5000));
}

TEST_F(ShellRootTest, ToolkitTextsFallBackToRussian)
{
    const QString folder = ToolkitTranslations::defaultTranslationsFolder();
    // Kyrgyz and Azerbaijani resolve to Russian, while Ukrainian resolves to itself.
    EXPECT_EQ(ToolkitTranslations::translationLanguageFor(QStringLiteral("ky"), folder), QStringLiteral("ru"));
    EXPECT_EQ(ToolkitTranslations::translationLanguageFor(QStringLiteral("uk"), folder), QStringLiteral("uk"));
    EXPECT_EQ(ToolkitTranslations::translationLanguageFor(QStringLiteral("az"), folder), QStringLiteral("ru"));

    ToolkitTranslations translations;
    ASSERT_TRUE(translations.install(QStringLiteral("ky")));
    EXPECT_EQ(translations.installedLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // A second install on the same object has to replace the first, otherwise the Russian text
    // would still be found.
    ASSERT_TRUE(translations.install(QStringLiteral("uk")));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Скасувати"));
}

TEST_F(ShellRootTest, FirstRouteFollowsTheStoredUser)
{
    struct Case {
        bool withUser;
        QString route;
    };
    for (const Case& c : {Case {false, QStringLiteral("welcome")}, Case {true, QStringLiteral("/")}}) {
        StartupResult startup;
        // Only the presence of a user decides the route; a default-built one with no data is
        // enough to reach "/".
        if (c.withUser)
            startup.user = UserEntity {};
        // Declared before the app, which works with this same notifier, so it is destroyed after
        // it.
        ThemeNotifier theme(prefs.storage(), [] { return 12; });
        MyApp app(*container, startup, theme);
        app.start();
        ASSERT_NE(app.window(), nullptr);
        Page* top = app.window()->navigator()->currentPage();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->routeName(), c.route);
        EXPECT_EQ(app.window()->windowTitle(), QStringLiteral("TARVIK"));
        EXPECT_NE(qobject_cast<HapticTapListener*>(app.window()->centralWidget()), nullptr);
        // A page finds the scope through itself, and it must be the very one the app holds.
        EXPECT_EQ(AppScope::of(top), app.scope());
        EXPECT_FALSE(app.scope()->webView().isPrepared()) << "the web view is prepared when a screen needs it";
    }
}

TEST_F(ShellRootTest, ScopeSharesHoldersAndKeepsThemAcrossThemeChanges)
{
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    MyApp app(*container, startup, theme);
    app.start();
    AppScope* scope = app.scope();

    // Registering after start() still works because the factory is needed only at the first
    // lookup.
    container->locator().registerFactory<Holder>([](ServiceLocator&) { return makeStateHolder<Holder>(); });
    auto a = scope->holder<Holder>();
    auto b = scope->holder<Holder>();
    // The scope keeps the first instance and hands it out again, which lets separate screens share
    // one state.
    EXPECT_EQ(a, b);
    EXPECT_NE(container->get<Holder>(), a) << "the container itself makes a new one per lookup";

    auto cubit = scope->preferencesCubit();
    EXPECT_EQ(cubit->state(), prefs.store.get());
    EXPECT_TRUE(prefs.store->containsKey(QStringLiteral("Unit")));
    // Kept to compare after the theme changes: a scope rebuilt on a change would return other
    // pointers.
    MainDataProvider* provider = scope->mainDataProvider();

    EXPECT_EQ(app.window()->findChild<CrossFade*>(), nullptr) << "the first theme does not fade";
    theme.saveSettings(NightThemeEntity {true, false, 0, 23});
    // The palette is read with no wait, so the new colours are in place before the fade has run.
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(Qt::black));
    // The window's old picture lies over the new theme and fades out by itself.
    QPointer<CrossFade> fade = app.window()->findChild<CrossFade*>();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), MyApp::kThemeFadeMs);
    EXPECT_EQ(fade->geometry(), app.window()->rect());
    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fade.isNull(); }, 5000));
    // Only the hours differ from the previous record. The theme is still dark by hand, so a
    // changed record alone must not start a fade.
    theme.saveSettings(NightThemeEntity {true, false, 3, 23});
    EXPECT_EQ(app.window()->findChild<CrossFade*>(), nullptr) << "the same theme again: nothing fades";
    // Identity is checked after two saves, one that changed the look and one that did not.
    EXPECT_EQ(scope->holder<Holder>(), a);
    EXPECT_EQ(scope->preferencesCubit(), cubit);
    EXPECT_EQ(scope->mainDataProvider(), provider);
    theme.saveSettings(NightThemeEntity {false, false, 0, 23});
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(0xE5, 0xE5, 0xE5));
}

TEST_F(ShellRootTest, LanguageSwitchTakesEffectAtOnce)
{
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    MyApp app(*container, startup, theme);
    app.start();
    // The same page pointer is used throughout, so the new language has to reach a page that is
    // already open.
    Page* top = app.window()->navigator()->currentPage();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->l10n()->localeName(), QStringLiteral("ru"));

    QSignalSpy spy(app.scope(), &AppScope::localeChanged);
    app.setLocale(QStringLiteral("en"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(top->l10n()->localeName(), QStringLiteral("en"));
    EXPECT_EQ(app.scope()->localizations()->cancel(), QStringLiteral("Cancel"));
    // The toolkit's own texts must switch too; they are looked up under the QPlatformTheme context
    // and not in the app's catalogue.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    app.setLocale(QStringLiteral("ky"));
    EXPECT_EQ(top->l10n()->localeName(), QStringLiteral("ky"));
    // The two sources part here: the page reports Kyrgyz, while toolkit texts fall back to
    // Russian.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

TEST_F(ShellRootTest, NewerVersionIsOnlyAnnounced)
{
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    UpdateChecker checker(QStringLiteral("1.0.0"));
    MyApp app(*container, startup, theme, &checker);
    app.start();
    // Empties the record, so that boxes from earlier tests are not counted.
    MessageBox::takeAskedTitles();
    // The answer is set beforehand because the box is asked while the signal is being delivered.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    Q_EMIT checker.updateAvailable(UpdateInfo {QStringLiteral("1.3.2"), QStringLiteral("Spring release"),
        QUrl(QStringLiteral("https://tarvik.app/download"))});
    const QStringList asked = MessageBox::takeAskedTitles();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), app.scope()->localizations()->version() + QStringLiteral(" 1.3.2"));
}

TEST_F(ShellRootTest, UpdateNoticeShowsVersionAndTitleInTheInterfaceLanguage)
{
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    UpdateChecker checker(QStringLiteral("1.0.0"));
    MyApp app(*container, startup, theme, &checker);
    app.start();
    // Starts from an empty record, since each case below expects exactly one box.
    MessageBox::takeAsked();
    struct Case {
        QUrl page;
        QString text;
        QStringList buttons;
    };
    // With a page the text gains a third line holding the address, and the box offers two buttons.
    // An empty URL leaves two lines and a single OK.
    for (const Case& c :
        {Case {QUrl(QStringLiteral("https://tarvik.app/download")),
             QStringLiteral("Доступна новая версия: 1.3.2\nSpring release\nhttps://tarvik.app/download"),
             {QStringLiteral("Открыть"), QStringLiteral("Закрыть")}},
            Case {QUrl(), QStringLiteral("Доступна новая версия: 1.3.2\nSpring release"), {QStringLiteral("OK")}}}) {
        Q_EMIT checker.updateAvailable(UpdateInfo {QStringLiteral("1.3.2"), QStringLiteral("Spring release"), c.page});
        const auto asked = MessageBox::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.front().title, QStringLiteral("Версия 1.3.2"));
        EXPECT_EQ(asked.front().text, c.text);
        EXPECT_EQ(asked.front().buttons, c.buttons);
    }
}

TEST_F(ShellRootTest, NewerVersionFoundBeforeTheWindowIsAnnouncedOnceItOpens)
{
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    UpdateChecker checker(QStringLiteral("1.0.0"));
    MessageBox::takeAskedTitles();
    // Set before the app exists, because the box may already be asked during start().
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    // Nothing is connected to the checker yet, so a plain signal would be lost. The announcement
    // has to be remembered until the app can show it.
    checker.announce(UpdateInfo {
        QStringLiteral("1.4.0"), QStringLiteral("Version 1.4.0"), QUrl(QStringLiteral("https://tarvik.app/download"))});
    MyApp app(*container, startup, theme, &checker);
    app.start();
    QStringList asked;
    // Taking the titles empties the record, so the condition stores what it took; reading again
    // after the wait would find nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(asked = MessageBox::takeAskedTitles()).isEmpty(); }, 5000));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), app.scope()->localizations()->version() + QStringLiteral(" 1.4.0"));
}

TEST_F(ShellRootTest, LanguageSwitchReachesPagesNumbersAndAmountsInWords)
{
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    MyApp app(*container, startup, theme);
    app.start();
    auto* page = new CancelPage;
    app.window()->navigator()->push(page);
    // Fills the label before the first language is checked.
    page->ensureTranslated();

    struct Case {
        QString language, cancel, sum, words;
    };
    // Russian groups thousands with a no-break space, which a plain space in the expected text
    // would not match.
    const QString nbsp(QChar(0x00A0));
    const Case russian {QStringLiteral("ru"), QStringLiteral("Отмена"),
        QStringLiteral("1") + nbsp + QStringLiteral("500,50"),
        QStringLiteral("1") + nbsp + QStringLiteral("501,00 (Одна тысяча пятьсот один)")};
    const Case english {QStringLiteral("en"), QStringLiteral("Cancel"), QStringLiteral("1,500.50"),
        QStringLiteral("1,501.00 (One thousand five hundred one)")};
    // Russian comes round again at the end to show that nothing of the English formatting stays
    // behind.
    for (const Case& c : {russian, english, russian}) {
        app.setLocale(c.language);
        EXPECT_EQ(languageShortening(), c.language);
        EXPECT_EQ(page->label->text(), c.cancel) << c.language.toStdString();
        EXPECT_EQ(NumberHelper::formatter().format(1500.5), c.sum) << c.language.toStdString();
        // The amount in words is rounded to whole units first: 1500.5 becomes 1501 both in figures
        // and in words, while the plain formatter above keeps 500,50.
        const QString words = CurrencyWordsHelper::formatAmountInWords(*app.scope()->localizations(), 1500.5);
        // Only the beginning is compared; whatever follows the closing bracket is left open.
        EXPECT_TRUE(words.startsWith(c.words)) << words.toStdString();
    }
}

// The notice of edits kept as copies stays over the pages until the user closes it,
// whatever the sync does meanwhile; copies made while it is open join it.
TEST_F(ShellRootTest, KeptCopiesNoticeStaysUntilClosed)
{
    auto sync = std::make_shared<RecordingSync>();
    // The factory returns the one shared object, so statuses set by the test reach the app. It is
    // registered before the app is built, so that the app does not pick up another sync.
    container->locator().registerFactory<SyncEngine>([sync](ServiceLocator&) { return sync; });
    StartupResult startup;
    ThemeNotifier theme(prefs.storage(), [] { return 12; });
    MyApp app(*container, startup, theme);
    app.start();
    const QString kitchen = QStringLiteral("Кухня — копия с устройства «ноутбук», 09.03.2024");
    const QString bath = QStringLiteral("Ванная — копия с устройства «ноутбук», 09.03.2024");
    SyncStatus merged;
    merged.name = QStringLiteral("SyncProjectState");
    merged.kind = QStringLiteral("projects");
    merged.complete = true;
    merged.keptCopies = {kitchen};
    sync->setStatus(merged);
    // Searches afresh at each call, because the label may be replaced when the notice changes.
    const auto notices = [&] { return app.window()->findChildren<QLabel*>(QStringLiteral("snackBarText")); };
    ASSERT_EQ(notices().size(), 1);
    QPointer<QLabel> notice = notices().front();
    EXPECT_EQ(notice->text(),
        QStringLiteral("Правки с этого устройства, перезаписанные с другого устройства, сохранены как новые проекты: ")
            + kitchen);
    EXPECT_TRUE(notice->isVisible());
    // The sync goes on, and time passes well beyond the eight seconds it once stayed.
    sync->setStatus(SyncStatus {QStringLiteral("SyncLoadingState"), QStringLiteral("…"), QStringLiteral("all")});
    sync->setStatus(SyncStatus {QStringLiteral("SyncCompleteState"), {}, QStringLiteral("all"), true});
    // The wait is expected to fail, so a passing run spends the full nine seconds here.
    EXPECT_FALSE(QTest::qWaitFor([&] { return notice.isNull() || !notice->isVisible(); }, 9000));
    // A copy made meanwhile joins the open notice.
    merged.keptCopies = {bath};
    // This status names only the second copy; the first must come from the notice already open.
    sync->setStatus(merged);
    ASSERT_EQ(notices().size(), 1);
    EXPECT_TRUE(notices().front()->text().endsWith(kitchen + QStringLiteral(", ") + bath));
    // Its button closes it; a later copy is told alone.
    auto* close = app.window()->findChild<QPushButton*>(QStringLiteral("snackBarClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Закрыть"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices().isEmpty(); }, 2000));
    // A completed sync without copies comes in between, so the status after it is a new one and
    // not a repeat.
    sync->setStatus(SyncStatus {QStringLiteral("SyncCompleteState"), {}, QStringLiteral("all"), true});
    sync->setStatus(merged);
    ASSERT_EQ(notices().size(), 1);
    // The colon directly before the name shows that closing also forgot the first copy.
    EXPECT_TRUE(notices().front()->text().endsWith(QStringLiteral(": ") + bath));
}
