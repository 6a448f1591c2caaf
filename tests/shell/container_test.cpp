/*
 * Checks how ServiceLocator builds and shares objects, and how AppContainer sets one up from the
 * platform services. The locator tests use makeContainer, a small graph where Engine needs a Repo
 * and an Account, and Account needs a Repo too; comparing pointers shows which objects are new and
 * which are shared. The AppContainer tests start from fake services, leave out one at a time to
 * see the constructor refuse, then compare containers living side by side. The last test covers
 * Scope, which reuses what it made while it lives.
 */
#include "bloc/sync/utils/sync_mutex.h"
#include "data/repository/project_repository.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/preference_store.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "state_holder/state_holder.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace {

struct Repo {
    // Taken from the counter given to makeContainer: the first Repo built gets 1, the second 2.
    int serial;
};
struct Account : StateHolder {
    explicit Account(std::shared_ptr<Repo> r)
        : repo(std::move(r))
    {
    }
    // Kept public, as in Engine, so that tests can compare the pointers that were injected.
    std::shared_ptr<Repo> repo;
};
struct Engine : StateHolder {
    Engine(std::shared_ptr<Repo> r, std::shared_ptr<Account> a)
        : repo(std::move(r))
        , account(std::move(a))
    {
    }
    std::shared_ptr<Repo> repo;
    std::shared_ptr<Account> account;
};

// The Repo factory keeps the raw pointer and raises the counter at each build, so the int must
// outlive the container and its copies.
ServiceLocator makeContainer(int* serial)
{
    ServiceLocator c;
    c.registerFactory<Repo>([serial](ServiceLocator&) { return std::make_shared<Repo>(Repo {++*serial}); });
    // The factories use the locator passed to them rather than capturing c, which is a local
    // returned by value and could leave a captured reference dangling.
    c.registerLazySingleton<Account>([](ServiceLocator& l) { return makeStateHolder<Account>(l.get<Repo>()); });
    // The two lookups are function arguments, so their order is not fixed, and neither is the
    // serial the Engine's own Repo gets. Tests should compare pointers, not serials. Two engines
    // use three Repos: one each, and one inside the shared Account.
    c.registerFactory<Engine>(
        [](ServiceLocator& l) { return makeStateHolder<Engine>(l.get<Repo>(), l.get<Account>()); });
    return c;
}

} // namespace

TEST(ContainerTest, FactoryGivesNewInstancesSingletonGivesOne)
{
    int serial = 0;
    ServiceLocator c = makeContainer(&serial);
    auto r1 = c.get<Repo>();
    auto r2 = c.get<Repo>();
    // Both pointers are still held, so different addresses do mean two objects; a released one
    // could have its address reused.
    EXPECT_NE(r1, r2);

    auto a1 = c.get<Account>();
    auto a2 = c.get<Account>();
    EXPECT_EQ(a1, a2);
    EXPECT_TRUE(c.isLazySingleton<Account>());
    EXPECT_FALSE(c.isLazySingleton<Engine>());
}

TEST(ContainerTest, EachEngineGetsItsOwnDependenciesButSharesTheSingleton)
{
    int serial = 0;
    ServiceLocator c = makeContainer(&serial);
    auto e1 = c.get<Engine>();
    auto e2 = c.get<Engine>();
    EXPECT_NE(e1, e2);
    EXPECT_NE(e1->repo, e2->repo) << "a factory dependency is new for every object built";
    EXPECT_EQ(e1->account, e2->account);
    // A direct lookup must reach the same Account that was injected into the engines.
    EXPECT_EQ(e1->account, c.get<Account>());
}

TEST(ContainerTest, UnregisteredLookupThrows)
{
    ServiceLocator c;
    EXPECT_THROW(c.get<Repo>(), ServiceNotRegistered);
}

TEST(ContainerTest, StartupRegistrationsAreFactories)
{
    AppContainer container(TestEnvironment::fakeServices());
    ServiceLocator& c = container.locator();
    ASSERT_TRUE(c.isRegistered<PreferenceStorage>());
    EXPECT_NE(c.get<PreferenceStorage>(), c.get<PreferenceStorage>());
    EXPECT_FALSE(c.isLazySingleton<PreferenceStorage>());
    // Storage is reached through the holders, which make their repositories over the
    // container's provider: no repository is registered on its own.
    EXPECT_FALSE(c.isRegistered<ProjectRepository>());
}

TEST(ContainerTest, EveryProcessWideObjectIsRequiredAndOwnedByItsContainer)
{
    // The limit must match the case labels below, 0 to 8. A further required service needs a new
    // case and a higher limit, or its absence goes untested.
    for (int missing = 0; missing < 9; ++missing) {
        // Built anew on each pass, because the set is moved into the container and exactly one
        // member may be missing.
        PlatformServices services = TestEnvironment::fakeServices();
        switch (missing) {
        case 0:
            services.preferences.reset();
            break;
        case 1:
            services.credentials.reset();
            break;
        case 2:
            services.analyticsSink.reset();
            break;
        case 3:
            services.saveDialog.reset();
            break;
        case 4:
            services.clock.reset();
            break;
        case 5:
            services.database.reset();
            break;
        case 6:
            services.sleeper.reset();
            break;
        case 7:
            services.random.reset();
            break;
        case 8:
            services.networkProbe.reset();
            break;
        }
        EXPECT_THROW(AppContainer {std::move(services)}, std::invalid_argument) << missing;
    }
    AppContainer first(TestEnvironment::fakeServices());
    AppContainer second(TestEnvironment::fakeServices());
    EXPECT_NE(&first.preferences(), &second.preferences());
    // The locator and the accessor must lead to one object; otherwise code using one path would
    // miss changes made through the other.
    EXPECT_EQ(first.get<PreferenceStore>().get(), &first.preferences());
    EXPECT_NE(&first.analytics(), &second.analytics());
    // Every engine of one container shares its sync lock; two containers (two
    // devices in one test process) do not.
    EXPECT_EQ(first.get<SyncMutex>().get(), &first.syncMutex());
    EXPECT_NE(&first.syncMutex(), &second.syncMutex());
    // The database provider is the one handed in, and the one its registrations use.
    PlatformServices services = TestEnvironment::fakeServices();
    // The address has to be taken before the move below hands the services over.
    DatabaseProvider* handedIn = services.database.get();
    AppContainer third(std::move(services));
    EXPECT_EQ(&third.database(), handedIn);
    EXPECT_EQ(third.get<DatabaseProvider>().get(), handedIn);
}

TEST(ContainerTest, AScopeSharesWhatItMadeUntilItEnds)
{
    int serial = 0;
    ServiceLocator c = makeContainer(&serial);
    // Holds the first Repo beyond the end of its scope, so the last comparison is made against a
    // live object and not a reused address.
    std::shared_ptr<Repo> kept;
    {
        ServiceLocator::Scope scope(c);
        kept = scope.get<Repo>();
        EXPECT_EQ(scope.get<Repo>(), kept);
        EXPECT_NE(c.get<Repo>(), kept) << "outside the scope a factory still makes new ones";
    }
    // A new scope starts with nothing made, so it builds its own Repo even though the earlier one
    // still exists.
    ServiceLocator::Scope next(c);
    EXPECT_NE(next.get<Repo>(), kept);
}
