// One full sync (the process's first, so the company details and the sections run
// too) of a device holding 100 projects of 3 rooms (each 20 works, 10 materials and 2
// openings, small pictures), 10 of them edited here (one version above the server's),
// against the fake application server holding the same 100 as another device wrote
// them: the download and merge of the 100, the upload of the 10 and the second
// download.
#include "bench_fixtures.h"
#include "fake_server.h"
#include "seam_fakes.h"
#include "sync_bench_fixtures.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "core/services/clock.h"
#include "data/dao/project_wire_dao.h"
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/repository/project_repository.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

namespace {

using namespace SyncBench;

constexpr int kProjects = 100;
constexpr int kEdited = 10;

DeviceFacts device(const QString& id)
{
    return {{QStringLiteral("deviceId"), DeviceFactValue(id)}};
}

// The device: its database, preferences and engine, signed in to the server's account.
struct Device {
    BenchDatabase db {[](Connection& t) {
        insertCatalogue(t);
        for (int p = 1; p <= kProjects; ++p)
            insertProject(t, p, 3);
        // An edit made here raises the project above the version the server holds.
        t.execute(QStringLiteral("UPDATE Project SET isEdited = CASE WHEN id <= ? THEN 1 ELSE 0 END, version = CASE "
                                 "WHEN id <= ? THEN 2 ELSE 1 END"),
            {kEdited, kEdited});
    }};
    PreferenceStore store {db.dir.path() + QStringLiteral("/preferences.ini")};
    InMemoryCredentialStore credentials;
    std::shared_ptr<PreferenceStorageImpl> preferences = std::make_shared<PreferenceStorageImpl>(store, credentials);
    TransactionManager transactions;
    FakeUserSession user;
    SyncMutex mutex;
    FixedClock clock {QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)};
    RecordingSleeper sleeper;
    FixedRandom random;
    FakeProbe probe;
    std::shared_ptr<SyncBloc> bloc;

    Device(const QString& url, const QString& token)
    {
        UserEntity signedIn;
        signedIn.id = 7;
        signedIn.api_token = token;
        TestAwait::await(preferences->setUser(signedIn));
        user.user = signedIn;
        user.verified = true;
        const auto facts = [] { return device(QStringLiteral("bench")); };
        SyncOperationsImpl::Services services {*db.provider, preferences, transactions,
            std::make_shared<SyncProjectsApiImpl>(url, facts), std::make_shared<SyncWorksApiImpl>(url, facts),
            std::make_shared<SyncStepsApiImpl>(url, facts), std::make_shared<SyncMaterialsApiImpl>(url, facts),
            std::make_shared<SyncApplicabilitiesImpl>(url, facts), nullptr,
            std::make_shared<SyncSettingsApiImpl>(url, facts)};
        bloc = makeStateHolder<SyncBloc>(
            SyncBloc::Services {user, std::make_shared<SyncOperationsImpl>(std::move(services)), mutex, clock, sleeper,
                random, probe, QStringLiteral("sync.example.org")});
    }

    // The device's 100 projects as the server's records, each at version 1 (the
    // server's copy from before the edits made here).
    SyncProjectRequestEntity records()
    {
        ProjectWireDao wire(*db.provider);
        SyncProjectRequestEntity request;
        for (int p = 1; p <= kProjects; ++p) {
            const ProjectEntity project = *TestAwait::await(ProjectRepository(*db.provider).getProject(p));
            request.projects.push_back(TestAwait::await(wire.read(project)).record);
            request.projects.back().version = 1;
        }
        return request;
    }
};

void BM_FullSyncOf100Projects10Edited(benchmark::State& state)
{
    writePictures();
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<FakeServer>();
        const QString token = server->addAccount(QStringLiteral("a@example.com"));
        auto here = std::make_unique<Device>(server->url(), token);
        SyncProjectsApiImpl other(server->url(), [] { return device(QStringLiteral("other")); });
        if (!TestAwait::await(other.syncProject(token, here->records(), false)))
            state.SkipWithError("the server did not take the projects");
        state.ResumeTiming();
        here->bloc->add(SyncAllEvent {});
        settle(*here->bloc);
        state.PauseTiming();
        if (!std::holds_alternative<SyncCompleteState>(here->bloc->state()))
            state.SkipWithError("the full sync did not complete");
        if (!TestAwait::await(ProjectRepository(*here->db.provider).getIsEditedProjects()).isEmpty())
            state.SkipWithError("an edited project was not sent");
        here->db.close(here->bloc);
        here.reset();
        server.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullSyncOf100Projects10Edited)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
