/*
 * Covers small services of the shell: choosing a save path, the vibration switch, server
 * addresses, the web view folder, masking for the log, and the credential file. Collaborators are
 * replaced where an answer or a failure has to be forced, as with the save dialog and the failing
 * storage. The other tests work with real files, folders and environment variables, so they set up
 * and reset that shared state themselves.
 */
#include "fresh_preferences.h"

#include "await_task.h"
#include "core/helpers/file_save_helper.h"
#include "ground/dev_log.h"
#include "seam_fakes.h"
#include "test_environment.h"

#include "core/services/app_config.h"
#include "core/services/haptic_service.h"
#include "core/services/save_dialog.h"
#include "core/services/web_view_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
struct FailingStorage : PreferenceStorageImpl {
    using PreferenceStorageImpl::PreferenceStorageImpl;
    // The co_return only turns this into a coroutine, so the error comes out when the task is
    // awaited, as a failing read would.
    QCoro::Task<bool> getVibrationEnabled() override
    {
        throw std::runtime_error("store unavailable");
        co_return false;
    }
};
} // namespace

TEST(FileSaveHelperTest, CancelGivesNothingAndAChosenFileKeepsItsContent)
{
    auto dialog = std::make_shared<FakeSaveDialog>();

    // With no answer set, the fake dialog acts as if the user had cancelled.
    EXPECT_FALSE(await(pickSavePath(*dialog, QStringLiteral("Save"), QStringLiteral("estimate.pdf"))).has_value());
    EXPECT_EQ(dialog->titles.last(), QStringLiteral("Save"));
    EXPECT_EQ(dialog->names.last(), QStringLiteral("estimate.pdf"));

    const QString folder = TestEnvironment::freshFolder();
    const QString existing = folder + QStringLiteral("/old.pdf");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous export");
    }
    // A dialog may answer with a file URL, while callers need a plain path, so the prefix has to
    // be gone from the result.
    dialog->answer = QStringLiteral("file://") + existing;
    EXPECT_EQ(await(pickSavePath(*dialog, QStringLiteral("Save"), QStringLiteral("old.pdf"))), existing);
    // Choosing an existing file must not empty it: replacing the content is left to the code that
    // writes the export.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous export"));

    const QString fresh = folder + QStringLiteral("/new.xlsx");
    dialog->answer = fresh;
    EXPECT_EQ(await(pickSavePath(*dialog, QStringLiteral("Save"), QStringLiteral("new.xlsx"))), fresh);
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "the helper never creates the file";
}

TEST(HapticServiceTest, StoredSwitchAndFailures)
{
    struct Case {
        std::optional<bool> stored;
        bool expected;
    };
    // A switch that was never stored counts as on, and a stored value is followed as it is.
    for (const Case& c : {Case {std::nullopt, true}, Case {false, false}, Case {true, true}}) {
        FreshPreferences prefs;
        if (c.stored)
            prefs.store->writeBool(QStringLiteral("vibrationEnabled"), *c.stored);
        HapticService haptics;
        await(haptics.init(prefs.storage()));
        EXPECT_EQ(haptics.isEnabled(), c.expected);
    }

    FreshPreferences prefs;
    // The stored value is off, so an enabled service afterwards can only come from the failed
    // read.
    prefs.store->writeBool(QStringLiteral("vibrationEnabled"), false);
    HapticService haptics;
    await(haptics.init(std::make_shared<FailingStorage>(*prefs.store, *prefs.credentials)));
    EXPECT_TRUE(haptics.isEnabled()) << "a failed read means on";

    haptics.snap();
    haptics.buttonTap();
    haptics.longPress();
    EXPECT_EQ(haptics.playedCount(), 0);
}

TEST(AppConfigTest, EnvironmentOverridesTheBuiltValue)
{
    // Unset first, so that the value read next is the built one and not one inherited from the
    // environment.
    qunsetenv("TARVIK_SERVER_URL");
    const QString built = AppConfig::serverUrl();
    EXPECT_FALSE(built.isEmpty());
    qputenv("TARVIK_SERVER_URL", "http://127.0.0.1:9999");
    EXPECT_EQ(AppConfig::serverUrl(), QStringLiteral("http://127.0.0.1:9999"));
    qunsetenv("TARVIK_SERVER_URL");
    EXPECT_EQ(AppConfig::serverUrl(), built);
    // The environment is shared by the whole process. Leaving the variable unset would send later
    // tests to the built address.
    qputenv("TARVIK_SERVER_URL", TestEnvironment::kClosedAddress);

    qputenv("TARVIK_ANALYTICS_URL", "");
    EXPECT_EQ(AppConfig::analyticsUrl(), QString());
    qunsetenv("TARVIK_ANALYTICS_URL");
}

TEST(WebViewDataFolderTest, PrivateFolderOutsideTemp)
{
    const QString folder = webViewDataFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A path under the temporary folder is accepted only if it contains "qttest", the folder name
    // used by the test mode of QStandardPaths.
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + QLatin1Char('/')) && !folder.contains(QStringLiteral("qttest")))
        << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
    const auto perms = QFileInfo(folder).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther));
}

// Secrets of 9 and 15 characters are hidden whole. The one of 18 shows its first and last four,
// which leaves ten hidden.
TEST(DevLogTest, SecretsAreMaskedSoThatLittleOfThemShows)
{
    EXPECT_EQ(maskSecret(QString()), QString());
    EXPECT_EQ(maskSecret(QStringLiteral("123456789")), QStringLiteral("***"));
    EXPECT_EQ(maskSecret(QStringLiteral("abcdefghijklmno")), QStringLiteral("***"));
    EXPECT_EQ(maskSecret(QStringLiteral("abcd0123456789wxyz")), QStringLiteral("abcd…wxyz"));
}

TEST(CredentialStoreTest, FileStoreIsOwnerOnlyAndRoundTrips)
{
    // The folder "c" does not exist yet, so the first write has to create it.
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/c/credentials.json");
    FileCredentialStore store(path);
    await(store.write(QStringLiteral("k"), QStringLiteral("v1")));
    await(store.write(QStringLiteral("k2"), QStringLiteral("v2")));
    // Read after the second write, to show that adding an entry keeps the earlier one.
    EXPECT_EQ(await(store.read(QStringLiteral("k"))), QStringLiteral("v1"));
    const auto perms = QFileInfo(path).permissions();
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    await(store.remove(QStringLiteral("k")));
    EXPECT_FALSE(await(store.read(QStringLiteral("k"))).has_value());
    EXPECT_EQ(await(store.read(QStringLiteral("k2"))), QStringLiteral("v2"));
}
