// The price refresh's progress page over the real estimate holder, with a retailer
// that answers when the test opens its gate.
#include "projects_window.h"
#include "seam_fakes.h"
#include "test_shots.h"

#include "bloc/estimate/estimate_bloc.h"
#include "core/services/clock.h"
#include "core/services/interface_language.h"
#include "core/services/wake_lock.h"
#include "data/repository/material_repository.h"
#include "data/repository/setting_material_repository.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/screens/refresh_prices/refresh_prices_screen.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <QCoroSignal>

#include <gtest/gtest.h>

namespace {

// Records how the refresh page uses the wake lock, so a test can check that it was taken once and
// given back once.
struct CountingWakeLock : WakeLock {
    int enables = 0;
    int disables = 0;
    bool on = false;
    void enable() override
    {
        ++enables;
        on = true;
    }
    void disable() override
    {
        // Only a change from on to off counts: enable, disable, disable leaves disables at 1. In
        // contrast, enables grows with each call.
        if (on)
            ++disables;
        on = false;
    }
    bool isEnabled() const override { return on; }
};

// Answers every lookup with the price 42 once the test starts `gate`.
struct GatedRetailer : FakeCatalogSearch {
    // Lookups that arrive before open() wait for this timer's timeout. It is single-shot, so one
    // start gives one timeout.
    std::shared_ptr<QTimer> gate = [] {
        auto timer = std::make_shared<QTimer>();
        timer->setSingleShot(true);
        return timer;
    }();
    QCoro::Task<std::optional<SettingMaterialEntity>> getMaterial(
        BaseStoreResultEntity, SettingMaterialEntity asked) override
    {
        // Local copies of the shared pointers live in the coroutine's frame, so the timer and the
        // flag stay valid while the lookup is suspended, whatever happens to the retailer
        // meanwhile.
        std::shared_ptr<QTimer> wait = gate;
        std::shared_ptr<bool> through = opened;
        // A lookup that starts after the gate was opened must not wait: the single shot may
        // already have fired, and no second timeout would come to resume it.
        if (!*through)
            co_await qCoro(wait.get(), &QTimer::timeout);
        asked.price = 42.0;
        co_return asked;
    }
    // Stays true once open() has run, which lets later lookups through without the timer.
    std::shared_ptr<bool> opened = std::make_shared<bool>(false);
    void open()
    {
        *opened = true;
        // A zero interval fires from the event loop, not inside this call, so waiting lookups
        // resume only when the test next processes events. Calling open() again just fires the
        // timer once more.
        gate->start(0);
    }
};

// A window over a real estimate holder and a database with one project, one room and one material
// priced 10. The holder, the retailer and the wake lock stay reachable as members, so a test
// steers and inspects the very objects that the pages work with.
struct RefreshWindow : ProjectsWindow {
    std::shared_ptr<EstimateBloc> estimate;
    std::shared_ptr<GatedRetailer> retailer = std::make_shared<GatedRetailer>();
    std::shared_ptr<CountingWakeLock> wakeLock = std::make_shared<CountingWakeLock>();
    std::shared_ptr<PreferenceStorage> storage = prefs.storage();
    qint64 projectId = 0;

    RefreshWindow()
    {
        EstimateBloc::ExportServices services;
        services.preferences = storage;
        services.retailer = retailer;
        services.clock = std::make_shared<SystemClock>();
        estimate = makeStateHolder<EstimateBloc>(*provider, std::move(services));
        auto made = estimate;
        // Despite being a factory it hands out the same holder on each call, so a page that asks
        // the locator shares its state with the one the destructor waits for. The lambda keeps its
        // own shared pointer and does not depend on this window.
        container->locator().registerFactory<EstimateBloc>([made](ServiceLocator&) { return made; });
        container->locator().registerInstance<WakeLock>(wakeLock);
        window->resize(420, 800);

        projectId = addProject(QStringLiteral("Flat"));
        const qint64 roomId = addRoom(projectId, QStringLiteral("Kitchen"), 12.0);
        SettingMaterialFields catalogue;
        catalogue.code = QStringLiteral("A1");
        catalogue.uri = QStringLiteral("a1");
        catalogue.title = QStringLiteral("Плиточный клей");
        // The catalogue row is saved first because the material below needs its id for the link.
        const qint64 linked = *TestAwait::await(
            SettingMaterialRepository(*provider).saveSettingMaterial(SettingMaterialEntity(catalogue)))
                                   .id;
        MaterialEntity material;
        material.project = projectId;
        material.room = roomId;
        // Longer than the catalogue title on purpose of the check: the page is expected to show
        // the project's own material title, not the catalogue's.
        material.title = QStringLiteral("Плиточный клей Kelbrun 25 кг");
        material.price = 10.0;
        material.count = 2.0;
        material.settingMaterial = linked;
        TestAwait::await(MaterialRepository(*provider).insertMaterial(material));
    }
    // Runs before the members and the base are destroyed. A test may end with a lookup still
    // waiting at the gate, and the holder could not become idle until it is let through.
    ~RefreshWindow() override
    {
        retailer->open();
        EXPECT_TRUE(TestAwait::idle(estimate));
    }
    // Must run before the refresh starts; without a stored shop the page closes at once with the
    // no-store message.
    void chooseStore()
    {
        BaseStoreResultEntity store;
        store.point.slug = QStringLiteral("tver");
        TestAwait::await(storage->setBaseStore(store));
    }
    // Starts on the wizard so that the refresh page has a page beneath it to return to. The work
    // to do travels in the arguments as an event, and the result is null if the route gives
    // another kind of page.
    RefreshPricesScreen* open()
    {
        window->show();
        window->start(QStringLiteral("wizard"));
        return qobject_cast<RefreshPricesScreen*>(window->navigator()->pushNamed(QStringLiteral("refresh_prices"),
            QVariantMap {{QStringLiteral("estimateRefreshEvent"),
                             QVariant::fromValue(EstimateEvent {EstimateUpdatePricesEvent {projectId}})},
                {QStringLiteral("projectId"), projectId}, {QStringLiteral("type"), 0}}));
    }
    // The last snack bar label found in the window, or null when there is none, so callers check
    // it before reading the text.
    QLabel* lastSnack() const
    {
        const auto bars = window->findChildren<QLabel*>(QStringLiteral("snackBar"));
        return bars.isEmpty() ? nullptr : bars.last();
    }
};

TEST(RefreshPricesScreenTest, ShowsTheMaterialAndClosesWithTheGreenMessageReleasingTheWakeLock)
{
    RefreshWindow w;
    w.chooseStore();
    // A QPointer becomes null when its object is deleted, which is how the tests notice that the
    // page has closed.
    QPointer<RefreshPricesScreen> page = w.open();
    ASSERT_TRUE(page);
    // The gate is still shut, so the refresh is held at this material and the wake lock can be
    // looked at in the middle of the run.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page->currentTitle() == QStringLiteral("Плиточный клей Kelbrun 25 кг"); }, 5000));
    EXPECT_TRUE(w.wakeLock->isEnabled());

    w.retailer->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page; }, 5000));
    ASSERT_NE(w.lastSnack(), nullptr);
    EXPECT_EQ(w.lastSnack()->text(), w.scope->localizations()->success_prices_updated());
    // One enable and one counted disable: the lock was taken a single time and was released by the
    // time the page had gone.
    EXPECT_EQ(w.wakeLock->enables, 1);
    EXPECT_EQ(w.wakeLock->disables, 1);
    const auto stored = TestAwait::await(MaterialRepository(*w.provider).getListByProjectId(w.projectId));
    // The stored price went from the 10 of the fixture to the retailer's 42, so the result reached
    // the database and not just the page.
    EXPECT_EQ(stored.first().price, 42.0);
}

// No shop is chosen and the gate stays shut, so the page can close here only without waiting for
// the retailer.
TEST(RefreshPricesScreenTest, WithoutAStoreItClosesAtOnceWithTheErrorInRed)
{
    RefreshWindow w;
    QPointer<RefreshPricesScreen> page = w.open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page; }, 5000));
    ASSERT_NE(w.lastSnack(), nullptr);
    EXPECT_EQ(w.lastSnack()->text(), w.scope->localizations()->prices_no_store());
    EXPECT_FALSE(w.wakeLock->isEnabled());
}

// Here the page is reached through the estimate's menu instead of a hand-made event, so the
// changed price at the end shows that the menu passed on the right project.
TEST(RefreshPricesScreenTest, TheEstimateMenuOpensTheRefreshOfItsProject)
{
    RefreshWindow w;
    w.chooseStore();
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    auto* estimate = qobject_cast<ProjectEstimateScreen*>(w.window->navigator()->pushNamed(
        QStringLiteral("projects/detail/estimate"), QVariantMap {{QStringLiteral("projectId"), w.projectId}}));
    ASSERT_NE(estimate, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !estimate->isLoading(); }, 5000));
    ASSERT_TRUE(estimate->mainMenuValues().contains(QStringLiteral("refresh_prices")));
    estimate->chooseMainMenu(QStringLiteral("refresh_prices"));
    // The page is found through the navigator, since choosing a menu entry gives the test no
    // pointer to it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<RefreshPricesScreen*>(w.window->navigator()->currentPage()) != nullptr; }, 5000));
    w.retailer->open();
    // Compares with the earlier pointer: the same estimate page must come back, not a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->currentPage() == estimate; }, 5000));
    const auto stored = TestAwait::await(MaterialRepository(*w.provider).getListByProjectId(w.projectId));
    EXPECT_EQ(stored.first().price, 42.0);
}

// Takes two shots for each look: the page held at a material, and the window after the page has
// closed.
TEST(RefreshPricesScreenshots, RenderThePage)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        RefreshWindow w;
        // Theme and language are set before the page is opened, so it is built in the look being
        // shot.
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->language().setLanguage(look.languageCode());
        w.chooseStore();
        QPointer<RefreshPricesScreen> page = w.open();
        ASSERT_TRUE(page);
        // The shut gate keeps the page on its material for as long as the grab takes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->currentTitle().isEmpty(); }, 5000));
        QApplication::processEvents();
        EXPECT_TRUE(w.window->grab().save(TestShots::folder() + QStringLiteral("/refresh_prices") + look.suffix()));
        w.retailer->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page; }, 5000));
        QApplication::processEvents();
        EXPECT_TRUE(
            w.window->grab().save(TestShots::folder() + QStringLiteral("/refresh_prices_done") + look.suffix()));
    });
}

} // namespace
