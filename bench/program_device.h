/*
 * Builds a complete syncing device and lets a driver steer it. The constructor creates the
 * database, signs the user in and wires the sync clients into one SyncBloc; send() then passes it
 * an event, ended() tells how the run stopped, and exec() and query() reach the device's database
 * directly. Devices in one process share the HOME variable, so a driver that works on one without
 * send() has to call enter() first.
 */
#pragma once

// One device of an account for the drivers that sync against the tarvik-server program:
// its own database, preference file and home folder under `root`, signed in with the
// account's token, running the program's own sync engine in this process (real sync
// clients and operations, a fixed clock, an instant sleeper).
#include "bench_fixtures.h"
#include "seam_fakes.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "core/services/clock.h"
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/sql_row.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <variant>

// The folder stands before the provider and the store because their initialisers use its path;
// members are built in the order declared here, whatever the order in the constructor's list.
struct ProgramDevice {
    QString id;
    QString folder;
    std::unique_ptr<DatabaseProvider> provider;
    PreferenceStore store;
    InMemoryCredentialStore credentials;
    std::shared_ptr<PreferenceStorageImpl> preferences;
    TransactionManager transactions;
    FakeUserSession user;
    SyncMutex mutex;
    FixedClock clock {QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)};
    RecordingSleeper sleeper;
    FixedRandom random;
    FakeProbe probe;
    std::shared_ptr<SyncProjectsApiImpl> projectsApi; // for a driver that sends projects itself
    std::shared_ptr<SyncBloc> bloc;

    // The comma expression in the provider's initialiser makes the folders before the database is
    // opened there: root /tmp/x and device A give /tmp/x/A/home/Documents, with its parents.
    ProgramDevice(const QString& root, const QString& deviceId, const QString& url, const QString& token)
        : id(deviceId)
        , folder(root + QLatin1Char('/') + deviceId)
        , provider((QDir().mkpath(folder + QStringLiteral("/home/Documents")), makeProvider(folder)))
        , store(folder + QStringLiteral("/preferences.ini"))
        , preferences(std::make_shared<PreferenceStorageImpl>(store, credentials))
    {
        // The same user goes to the stored preferences and to the session object, so both carry
        // one token, and this is done before the engine exists.
        UserEntity signedIn;
        signedIn.id = 7;
        signedIn.api_token = token;
        TestAwait::await(preferences->setUser(signedIn));
        user.user = signedIn;
        user.verified = true;
        // Captures the id by value, because the clients keep being used after the constructor's
        // arguments are gone.
        const auto facts = [deviceId] { return DeviceFacts {{QStringLiteral("deviceId"), DeviceFactValue(deviceId)}}; };
        projectsApi = std::make_shared<SyncProjectsApiImpl>(url, facts);
        // The engine gets the same projectsApi object that the member holds, so a driver sending
        // projects itself goes through the engine's own client.
        SyncOperationsImpl::Services services {*provider, preferences, transactions, projectsApi,
            std::make_shared<SyncWorksApiImpl>(url, facts), std::make_shared<SyncStepsApiImpl>(url, facts),
            std::make_shared<SyncMaterialsApiImpl>(url, facts), std::make_shared<SyncApplicabilitiesImpl>(url, facts),
            nullptr, std::make_shared<SyncSettingsApiImpl>(url, facts)};
        bloc = makeStateHolder<SyncBloc>(
            SyncBloc::Services {user, std::make_shared<SyncOperationsImpl>(std::move(services)), mutex, clock, sleeper,
                random, probe, QStringLiteral("sync.example.org")});
    }
    // Deleting the copies also rules out implicit moves, so a device stays at the address where it
    // was built. Hold it in place or through a pointer.
    ProgramDevice(const ProgramDevice&) = delete;
    ProgramDevice& operator=(const ProgramDevice&) = delete;
    ~ProgramDevice()
    {
        // The order matters: the device lets go of its engine first, then one pass of the event
        // loop delivers what is still pending, and the database closes after that.
        bloc.reset();
        QCoreApplication::processEvents();
        TestAwait::await(provider->close());
    }

    static std::unique_ptr<DatabaseProvider> makeProvider(const QString& folder)
    {
        {
            // The inner block ends this connection before a provider is made for the same file.
            auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
            Schema::create(*c);
            // A new SQLite file has user version 0; this marks it with the version of the schema
            // just created.
            c->setUserVersion(Schema::kVersion);
        }
        return std::make_unique<DatabaseProvider>(DatabasePaths {folder, QString(), QString()});
    }

    // Makes this device's home the program's: its pictures are written and read there.
    void enter() { qputenv("HOME", (folder + QStringLiteral("/home")).toUtf8()); }

    // Enters first, since HOME belongs to the whole process: after a send to device A, an event
    // for B would otherwise run with A's home.
    void send(SyncEvent event)
    {
        enter();
        bloc->add(std::move(event));
        settle(*bloc);
    }

    // How the engine's last run ended: "complete", "error (its message)" or the name of
    // the state it stopped in.
    QString ended() const
    {
        const SyncState& state = bloc->state();
        if (std::holds_alternative<SyncCompleteState>(state))
            return QStringLiteral("complete");
        if (const auto* error = std::get_if<SyncErrorState>(&state))
            return QStringLiteral("error (") + error->message + QLatin1Char(')');
        return syncStateName(state);
    }

    void exec(const QString& sql, const QVariantList& args = {})
    {
        // The task holds its own copies of the statement and its arguments, and the call waits for
        // it, so a following query() sees the change.
        TestAwait::await(provider->run([sql, args](Connection& c) { c.execute(sql, args); }));
    }
    SqlRows query(const QString& sql, const QVariantList& args = {})
    {
        return TestAwait::await(provider->run([sql, args](Connection& c) { return c.query(sql, args); }));
    }
};
