/*
 * Points the process at fixed surroundings through environment variables and Qt's global settings,
 * then builds service sets that hold fakes and private files. The shared test main calls
 * prepareProcess before the QApplication exists and prepareFolders after it. Both the redirected
 * home and the fake services take their directories from freshFolder, which hands ownership to one
 * process-wide list.
 */
#include "test_environment.h"

#include "seam_fakes.h"

#include "core/services/analytics_service.h"
#include "core/services/clock.h"
#include "core/services/save_dialog.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ctime>
#include <memory>
#include <vector>

namespace {
std::vector<std::unique_ptr<QTemporaryDir>>& folders()
{
    // Built on first use and destroyed at normal process exit, when each QTemporaryDir removes its
    // folder from disk.
    static std::vector<std::unique_ptr<QTemporaryDir>> all;
    return all;
}
} // namespace

void TestEnvironment::prepareProcess()
{
    setTimeZone("UTC");
    // No test reaches a real service: every outside address points at a closed port
    // of this machine unless a test sets its own fake server's.
    for (const char* name : kOutsideAddressNames)
        qputenv(name, kClosedAddress);
}

void TestEnvironment::prepareFolders()
{
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString home = freshFolder();
    // The config, data and documents folders are set below this home as well, because an XDG
    // variable inherited from the user's session would otherwise win over HOME.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documents")).toUtf8());
}

PlatformServices TestEnvironment::fakeServices()
{
    PlatformServices services;
    // Kept until the process ends: a holder's handler may still be awaiting the
    // database after the test's window and container are gone.
    static std::vector<std::shared_ptr<DatabaseProvider>> providers;
    // A new folder per call, so two containers in one process never share a database file.
    providers.push_back(std::make_shared<DatabaseProvider>(
        DatabasePaths {freshFolder(), QStringLiteral(TARVIK_SEED_DB_PATH), QString()}));
    services.database = providers.back();
    services.preferences = std::make_shared<PreferenceStore>(freshFolder() + QStringLiteral("/preferences.ini"));
    services.credentials = std::make_shared<InMemoryCredentialStore>();
    services.analyticsSink = std::make_shared<HttpAnalyticsSink>(QString());
    services.saveDialog = std::make_shared<FakeSaveDialog>();
    services.clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC));
    services.sleeper = std::make_shared<RecordingSleeper>();
    services.random = std::make_shared<FixedRandom>();
    services.networkProbe = std::make_shared<FakeProbe>();
    return services;
}

void TestEnvironment::setTimeZone(const char* zone)
{
    qputenv("TZ", zone);
    // Makes the C library read TZ again; without it local times could still be worked out in the
    // earlier zone.
    tzset();
}

QString TestEnvironment::freshFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    // Read before the move below, which leaves dir null.
    const QString path = dir->path();
    folders().push_back(std::move(dir));
    return path;
}
