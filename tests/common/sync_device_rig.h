#pragma once

// One device of an account against an application server (the tarvik-server program,
// server_program.h, or the in-process one of fake_server.h): its own database,
// preference file, credential store, documents folder and device id, the real sync clients and
// operations under a real engine, a clock the test moves, an instant sleeper and a
// probe that answers at once. Several devices may share one server.
#include "await_task.h"
#include "fake_server.h"
#include "fresh_preferences.h"
#include "loop_check.h"
#include "seam_fakes.h"
#include "storage_fixtures.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "core/services/clock.h"
#include "core/services/storage_space.h"
#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"
#include "domain/internet_storage/repositories_sync/sync_push_channel.h"
#include "ground/own_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A push channel that only counts its downloads.
struct CountingPushChannel : SyncPushChannel {
    int downloads = 0;
    QCoro::Task<std::shared_ptr<Downloaded>> syncPushGet(QString) override
    {
        ++downloads;
        co_return std::shared_ptr<Downloaded>();
    }
    QCoro::Task<QStringList> sync(std::shared_ptr<Downloaded>) override { co_return QStringList(); }
    QCoro::Task<> markOlderThanLatestAsRead() override { co_return; }
    void pushReceived(QString, QString) override { }
};

// The device's free space as the test sets it; unknown (none) unless set.
struct FakeStorageSpace : StorageSpace {
    std::optional<qint64> available;
    mutable QStringList asked;
    std::optional<qint64> bytesAvailable(const QString& path) const override
    {
        asked << path;
        return available;
    }
};

// What a device with this id tells the server about itself.
inline DeviceFacts deviceFacts(const QString& id)
{
    return {{QStringLiteral("deviceId"), DeviceFactValue(id)}};
}

struct SyncDevice {
    static constexpr qint64 kUserId = 7;

    QString url;
    QString token;
    QString deviceId;
    // The program finds its own folder (its pictures) under the home folder; the rig
    // points the home at its own while it works (see enter()) and gives the process's
    // back at its end.
    QTemporaryDir home;
    QByteArray processHome = qgetenv("HOME");
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    FreshPreferences preferences;
    std::shared_ptr<PreferenceStorage> storage = preferences.storage();
    SyncClientTimeouts timeouts {10000, 10000};
    SyncApiClient::DeviceFactsSource facts;
    std::shared_ptr<CountingPushChannel> push = std::make_shared<CountingPushChannel>();
    std::shared_ptr<FakeStorageSpace> space = std::make_shared<FakeStorageSpace>();
    std::shared_ptr<SyncProjectsApiImpl> projectsApi;
    TransactionManager transactions;
    FakeUserSession user;
    SyncMutex mutex;
    FixedClock clock {QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)};
    RecordingSleeper sleeper;
    FixedRandom random;
    FakeProbe probe;
    std::shared_ptr<SyncOperationsImpl> operations;
    std::shared_ptr<SyncBloc> bloc;
    QList<SyncState> states;

    SyncDevice(QString serverUrl, QString accountToken, QString device, int restoreTimeoutMs = 10000)
        : url(std::move(serverUrl))
        , token(std::move(accountToken))
        , deviceId(std::move(device))
    {
        QDir().mkpath(documents());
        facts = [id = deviceId] { return deviceFacts(id); };
        UserEntity signedIn;
        signedIn.id = kUserId;
        signedIn.api_token = token;
        TestAwait::await(storage->setUser(signedIn));
        user.user = signedIn;
        user.verified = true;
        projectsApi = std::make_shared<SyncProjectsApiImpl>(url, facts, timeouts);
        SyncOperationsImpl::Services services {*provider, storage, transactions, projectsApi,
            std::make_shared<SyncWorksApiImpl>(url, facts, timeouts),
            std::make_shared<SyncStepsApiImpl>(url, facts, timeouts),
            std::make_shared<SyncMaterialsApiImpl>(url, facts, timeouts),
            std::make_shared<SyncApplicabilitiesImpl>(url, facts, timeouts), push,
            std::make_shared<SyncSettingsApiImpl>(url, facts, timeouts)};
        services.restoreStore = preferences.store.get();
        services.space = space;
        services.restoreSender = RestoreUpload::httpSender(
            url, [this] { return encodeDeviceInfoHeader(facts()); }, restoreTimeoutMs);
        operations = std::make_shared<SyncOperationsImpl>(std::move(services));
        bloc = makeStateHolder<SyncBloc>(SyncBloc::Services {
            user, operations, mutex, clock, sleeper, random, probe, QStringLiteral("sync.example.org")});
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { states << bloc->state(); });
    }

    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;
    ~SyncDevice() { qputenv("HOME", processHome); }

    // Makes this device's folder the program's: every step of the rig does it first,
    // so pictures written or read belong to this device alone.
    void enter() { qputenv("HOME", home.path().toUtf8()); }
    // The program's own folder under this device's home, where its pictures live.
    QString documents() const
    {
        const QByteArray current = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        const QString folder = OwnFolder::path();
        qputenv("HOME", current);
        return folder;
    }

    // Sends the event and waits until the engine is idle again.
    [[nodiscard]] bool run(SyncEvent event)
    {
        enter();
        bloc->add(std::move(event));
        return TestAwait::idle(bloc);
    }
    [[nodiscard]] bool fullSync() { return run(SyncAllEvent {}); }

    void exec(const QString& sql, const QVariantList& args = {})
    {
        enter();
        TestDatabase::exec(*provider, sql, args);
    }
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        enter();
        const SqlRows rows = TestDatabase::query(*provider, sql, args);
        return rows.empty() ? QVariant() : rows.front().values().front().second;
    }
};

// A device against the in-process server, whose requests, faults and store the test
// reaches (rows that inject a failure).
struct DeviceRig : SyncDevice {
    FakeServer& server;

    DeviceRig(FakeServer& fake, QString accountToken, QString device, int restoreTimeoutMs = 10000)
        : SyncDevice(fake.url(), std::move(accountToken), std::move(device), restoreTimeoutMs)
        , server(fake)
    {
    }

    // The server's requests from `from` on, as "METHOD path" below "/api/".
    QStringList requestsFrom(qsizetype from) const
    {
        QStringList list;
        for (qsizetype i = from; i < server.requests.size(); ++i) {
            QString path = server.requests[i].path;
            path.remove(0, path.indexOf(QLatin1String("/api/")) + 5);
            list << QString::fromLatin1(server.requests[i].method) + QLatin1Char(' ') + path;
        }
        return list;
    }
};
