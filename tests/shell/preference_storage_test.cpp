/*
 * Pins down what PreferenceStorageImpl and the PreferenceStore under it keep on disk and what they
 * give back. Most tests write through one layer and read through the other, so both the stored
 * text and the typed value are checked. User tokens take a separate path into a credential store,
 * and the tests follow them there. Others cover starting from missing, partial, older or damaged
 * data, and the rules SettingsEntity uses for logo paths and synced copies.
 */
#include "fresh_preferences.h"

#include "await_task.h"
#include "constants/stored_settings.h"
#include "data/models/stored_json.h"
#include "domain/entities/http_entities/sync_settings_entity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

using TestAwait::await;

TEST(PreferenceStorageTest, FreshStoreGivesDefaults)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    const SettingsEntity settings = await(storage->getSettings());
    // Counts texts that are present but empty, which differ from absent ones. The 24 here and the
    // two absent fields, city and specialization, add up to the 26 keys of the saved record.
    int emptyTexts = 0;
    for (const auto& [key, member] : SettingsFields::fields())
        if (settings.*member && (settings.*member)->isEmpty())
            ++emptyTexts;
    EXPECT_EQ(emptyTexts, 24);
    EXPECT_FALSE(settings.city.has_value());
    EXPECT_FALSE(settings.specialization.has_value());
    // With nothing stored the night theme comes back as a full set of defaults, while the values
    // checked with has_value() come back as absent.
    EXPECT_EQ(await(storage->getNightTheme()), NightThemeEntity::defaults());
    EXPECT_FALSE(await(storage->getLanguage()).has_value());
    EXPECT_FALSE(await(storage->getCurrency()).has_value());
    EXPECT_FALSE(await(storage->getWelcome()).has_value());
    EXPECT_FALSE(await(storage->getWizardShown()).has_value());
    EXPECT_FALSE(await(storage->getSurveyorMode())) << "the row's fallback: off";
    EXPECT_FALSE(await(storage->getTutorialDrawerShown()).has_value());
    EXPECT_FALSE(await(storage->getTutorialRoomsShown()).has_value());
    EXPECT_FALSE(await(storage->getUser()).has_value());
    EXPECT_FALSE(await(storage->getCity()).has_value());
    EXPECT_FALSE(await(storage->getBaseStore()).has_value());
    EXPECT_FALSE(await(storage->getScale()).has_value());
}

// Each "shown once" flag is stored as true under its own key, and reads back.
TEST(PreferenceStorageTest, ShownFlagsUseTheirOwnKeys)
{
    using Getter = QCoro::Task<std::optional<bool>> (PreferenceStorageImpl::*)();
    using Setter = QCoro::Task<> (PreferenceStorageImpl::*)();
    // One row ties a stored key to its getter and setter, so a new flag needs only a new row.
    struct Flag {
        const char* key;
        Getter get;
        Setter set;
    };
    const Flag flags[] = {
        {"wizardShown", &PreferenceStorageImpl::getWizardShown, &PreferenceStorageImpl::setWizardShown},
        {"welcome", &PreferenceStorageImpl::getWelcome, &PreferenceStorageImpl::setWelcome},
        {"tutorialDrawerShown", &PreferenceStorageImpl::getTutorialDrawerShown,
            &PreferenceStorageImpl::setTutorialDrawerShown},
        {"tutorialProjectsShown", &PreferenceStorageImpl::getTutorialProjectsShown,
            &PreferenceStorageImpl::setTutorialProjectsShown},
        {"tutorialMaterialsShown", &PreferenceStorageImpl::getTutorialMaterialsShown,
            &PreferenceStorageImpl::setTutorialMaterialsShown},
        {"tutorialApplicabilitiesShown", &PreferenceStorageImpl::getTutorialApplicabilitiesShown,
            &PreferenceStorageImpl::setTutorialApplicabilitiesShown},
        {"tutorialStepsShown", &PreferenceStorageImpl::getTutorialStepsShown,
            &PreferenceStorageImpl::setTutorialStepsShown},
        {"tutorialWorksShown", &PreferenceStorageImpl::getTutorialWorksShown,
            &PreferenceStorageImpl::setTutorialWorksShown},
        {"tutorialSettingsShown", &PreferenceStorageImpl::getTutorialSettingsShown,
            &PreferenceStorageImpl::setTutorialSettingsShown},
        {"tutorialAccountShown", &PreferenceStorageImpl::getTutorialAccountShown,
            &PreferenceStorageImpl::setTutorialAccountShown},
        {"tutorialRoomsShown", &PreferenceStorageImpl::getTutorialRoomsShown,
            &PreferenceStorageImpl::setTutorialRoomsShown},
    };
    FreshPreferences prefs;
    auto storage = prefs.storage();
    for (const Flag& flag : flags) {
        const QString key = QString::fromLatin1(flag.key);
        // The flags share one store, so a setter that wrote the key of a later flag is caught here
        // when that flag's turn comes. Writing an earlier flag's key instead shows up in the next
        // check, as its own key is still missing.
        EXPECT_FALSE(prefs.store->getBool(key).has_value()) << flag.key << " set by an earlier flag";
        // The outer parentheses are required: a call binds tighter than .*, so without them the
        // member pointer itself would be called.
        await(((*storage).*flag.set)());
        EXPECT_EQ(prefs.store->getBool(key), true) << flag.key;
        EXPECT_EQ(await(((*storage).*flag.get)()), true) << flag.key;
    }
}

// The city inside the settings record is not what a read returns. "Moscow" is saved with the
// record but reads back as empty text until setCity stores "Kazan", which then shows up as the
// company city without the record being saved again. The title shows that the rest of the record
// is untouched.
TEST(PreferenceStorageTest, CompanyCityFollowsTheChosenCity)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    SettingsEntity saved = await(storage->getSettings());
    saved.title = QStringLiteral("Ремонт+");
    saved.city = QStringLiteral("Moscow");
    await(storage->setSettings(saved));
    EXPECT_EQ(await(storage->getSettings()).city, QString());

    await(storage->setCity(
        CityEntity {QStringLiteral("g1"), QStringLiteral("Kazan"), QStringLiteral("Tatarstan"), {55.8, 49.1}}));
    const SettingsEntity read = await(storage->getSettings());
    EXPECT_EQ(read.city, QStringLiteral("Kazan"));
    EXPECT_EQ(read.title, QStringLiteral("Ремонт+"));
}

// The specialisation has two homes: the settings record and an entry of its own. The separate
// entry overrides the record, but an empty one counts as not chosen, so "Плиточник" from the
// record survives setSpecialization with an empty string and gives way only to "Электрик".
TEST(PreferenceStorageTest, StoredSpecialisationWinsOnlyWhenNotEmpty)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    SettingsEntity saved = await(storage->getSettings());
    saved.specialization = QStringLiteral("Плиточник");
    await(storage->setSettings(saved));
    await(storage->setSpecialization(QString()));
    EXPECT_EQ(await(storage->getSettings()).specialization, QStringLiteral("Плиточник"));
    await(storage->setSpecialization(QStringLiteral("Электрик")));
    EXPECT_EQ(await(storage->getSettings()).specialization, QStringLiteral("Электрик"));
}

TEST(PreferenceStorageTest, SettingsRecordKeepsAll26KeysAndReadsNullAsEmpty)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    SettingsEntity saved = await(storage->getSettings());
    // An absent field keeps its key in the stored text with a null value, so the record has 26
    // keys whatever is filled in. The null then reads back as empty text, so absent and empty are
    // not told apart after a round trip.
    saved.telegram.reset();
    await(storage->setSettings(saved));
    const QString text = *prefs.store->getString(QStringLiteral("settings"));
    const auto json = StoredJson::parse(text, "test");
    ASSERT_EQ(json.size(), 26u);
    // The order of the keys is part of the stored form, and this fixes which one comes first.
    EXPECT_EQ(json.begin().key(), "logo");
    // The parsed record is const, and the const operator[] of nlohmann does not insert a missing
    // key: the key has to be there already.
    EXPECT_TRUE(json["telegram"].is_null());
    EXPECT_EQ(await(storage->getSettings()).telegram, QString());
}

// A preferences file that cannot be written (its folder is a plain file) fails the
// settings save instead of passing for one.
TEST(PreferenceStorageTest, SettingsSaveThatCannotBeWrittenFails)
{
    const QString blocker = TestEnvironment::freshFolder() + QStringLiteral("/not_a_folder");
    QFile file(blocker);
    // Opening for writing creates the file. With a plain file where a folder is expected, the path
    // below it cannot be created, whatever rights the tests run with.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PreferenceStore store(blocker + QStringLiteral("/preferences.ini"));
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl storage(store, credentials);
    EXPECT_THROW(await(storage.setSettings(SettingsEntity {})), std::runtime_error);
}

// A value the file already holds is not written again: the welcome screen sets its
// flag on every start, and each write of the file waits for the disk.
TEST(PreferenceStorageTest, AValueAlreadyStoredIsNotWrittenAgain)
{
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
    PreferenceStore store(path);
    ASSERT_TRUE(store.writeBool(QStringLiteral("welcome"), true));
    ASSERT_TRUE(store.writeString(QStringLiteral("language"), QStringLiteral("ru")));
    ASSERT_TRUE(store.writeDouble(QStringLiteral("scale"), 1.5));
    // Removing the file makes a write visible: the three repeated calls must return true, yet the
    // file must not come back. The store therefore has to compare with the values it holds in
    // memory.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(store.writeBool(QStringLiteral("welcome"), true));
    EXPECT_TRUE(store.writeString(QStringLiteral("language"), QStringLiteral("ru")));
    EXPECT_TRUE(store.writeDouble(QStringLiteral("scale"), 1.5));
    EXPECT_FALSE(QFileInfo::exists(path));
    // A changed value is written.
    EXPECT_TRUE(store.writeBool(QStringLiteral("welcome"), false));
    // A second store on the same path has to load from the disk, so it proves that the changed
    // flag reached the file and not just the first store's memory.
    PreferenceStore again(path);
    EXPECT_EQ(again.getBool(QStringLiteral("welcome")), false);
}

// A settings file that cannot be read is kept beside it under a dated name, the
// store starts from the defaults, and only the start that found it reports it.
TEST(PreferenceStorageTest, ADamagedFileIsKeptAndTheStoreStartsFromDefaults)
{
    const QString folder = TestEnvironment::freshFolder();
    const QString path = folder + QStringLiteral("/preferences.ini");
    const QByteArray damaged("[General\nlanguage=ru\n\x01\xff\xfe", 20);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    {
        // The block ends this store before another opens the same path, as a restart of the
        // program would.
        PreferenceStore store(path);
        const QString copy = store.damagedFileCopy();
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("preferences.damaged-")))
            << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(path).absolutePath());
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, so that whatever was in the file can still be
        // recovered by hand.
        EXPECT_EQ(kept.readAll(), damaged);
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_TRUE(store.writeString(QStringLiteral("language"), QStringLiteral("en")));
    }
    PreferenceStore again(path);
    EXPECT_TRUE(again.damagedFileCopy().isEmpty());
    EXPECT_EQ(again.getString(QStringLiteral("language")), QStringLiteral("en"));
    // The two files are the new preferences.ini and the single copy. A third would mean that the
    // second start had put a file aside again.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

// Damage is decided by what the file must hold, not only by what the toolkit's
// lenient reader refuses: random bytes, or a key of the table holding a value of
// another kind, are kept aside like any other damage; files the store writes (and
// hand-edited ones with comments) are read as they are.
TEST(PreferenceStorageTest, AFileThatDoesNotHoldPreferencesIsKeptAsDamaged)
{
    // The fixed seed gives the same noise on every run and platform, since the standard defines
    // the output of mt19937. A failure can then be repeated.
    std::mt19937 random(9);
    QByteArray noise(4096, '\0');
    for (char& byte : noise)
        byte = char(random() & 0xff);
    // The name labels failures, the bytes become the whole file, and the flag tells whether the
    // store must put that file aside.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool damaged;
    };
    // The zeros and the noise are built with an explicit size, because a QByteArray made from a
    // plain C string ends at the first zero byte. In the case with keys of every kind, the doubled
    // backslash leaves \x43c in the file, which is the QSettings escape for the letter "м", so
    // escapes must not count as damage.
    const std::vector<Case> cases {
        {"random bytes", noise, true},
        {"zeros", QByteArray(512, '\0'), true},
        {"text without keys", "Список покупок\nобои, клей\n", true},
        {"a user record that is not JSON", "[General]\nuser=signed in\nwelcome=true\n", true},
        {"a flag that is not a flag", "[General]\nwelcome=maybe\n", true},
        {"a number that is not a number", "[General]\ncomplexScale=big\n", true},
        {"keys of every kind",
            "[General]\nuser=\"{\\\"id\\\":1}\"\nwelcome=true\ncomplexScale=1.5\n"
            "Unit=\\x43c\nrestore.upload.v1.ab12=true\n",
            false},
        // An earlier version wrote only keys this one knows; a later one lists its own.
        {"a key the program never writes", "[General]\nwelcome=true\nother.key=anything\n", true},
        {"a later version's key that it listed",
            "[General]\n.writtenKeys=\"[\\\"later.key\\\",\\\"welcome\\\"]\"\nlater.key=anything\nwelcome=true\n",
            false},
        {"comments and blank lines", "; written by hand\n\n[General]\nwelcome=false\n\n", false},
        {"an empty file", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps a copy made by one case from being seen by the next.
        const QString folder = TestEnvironment::freshFolder();
        const QString path = folder + QStringLiteral("/preferences.ini");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        PreferenceStore store(path);
        // An empty copy path means that the file was accepted. The check runs both ways: damage
        // must be noticed, and a good file must not be put aside.
        EXPECT_EQ(!store.damagedFileCopy().isEmpty(), c.damaged);
        if (!c.damaged)
            continue;
        QFile kept(store.damagedFileCopy());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_TRUE(store.keys().isEmpty());
    }
    // What the store writes itself reads back without a mend.
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
    {
        // These values test the file format's escaping: quotes and backslashes inside JSON, then a
        // tab and a line break inside a unit. If the damage check misread any of them, the store
        // would put aside its own file at the next start and lose every setting.
        PreferenceStore store(path);
        ASSERT_TRUE(store.writeString(QStringLiteral("user"), QStringLiteral("{\"name\":\"Иван \\\"Мастер\\\"\"}")));
        ASSERT_TRUE(store.writeString(QStringLiteral("settings"), QStringLiteral("{}")));
        ASSERT_TRUE(store.writeBool(QStringLiteral("welcome"), true));
        ASSERT_TRUE(store.writeDouble(QStringLiteral("complexScale"), 0.25));
        ASSERT_TRUE(store.writeString(QStringLiteral("Unit"), QStringLiteral("м\tм\n")));
    }
    PreferenceStore again(path);
    EXPECT_TRUE(again.damagedFileCopy().isEmpty());
    // 0.25 has an exact binary form, so plain equality is enough here.
    EXPECT_EQ(again.getDouble(QStringLiteral("complexScale")), 0.25);
}

TEST(PreferenceStorageTest, NightThemeRecordRoundTripAndPartialRecord)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    // The four values are in the order of the stored keys: isNight, isAutoNight, from, to. The
    // exact text is compared, so renaming or reordering a key fails the test.
    await(storage->setNightTheme(NightThemeEntity {false, true, 22, 6}));
    EXPECT_EQ(*prefs.store->getString(QStringLiteral("nightThemeKey")),
        QStringLiteral("{\"isNight\":false,\"isAutoNight\":true,\"from\":22,\"to\":6}"));
    EXPECT_EQ(await(storage->getNightTheme()), (NightThemeEntity {false, true, 22, 6}));

    // Fields missing from a stored record stay absent and are not filled from the defaults. Only a
    // missing or blank record gives the defaults as a whole, as the last check shows with a text
    // of three spaces.
    prefs.store->writeString(QStringLiteral("nightThemeKey"), QStringLiteral("{\"isNight\":true}"));
    const NightThemeEntity partial = await(storage->getNightTheme());
    EXPECT_EQ(partial.isNight, true);
    EXPECT_FALSE(partial.isAutoNight.has_value());
    EXPECT_FALSE(partial.from.has_value());
    EXPECT_FALSE(partial.to.has_value());
    // Two functions turn this entity into JSON, and they must agree on absent fields as well.
    EXPECT_EQ(nightThemeEntityToJson(partial), partial.toJson());

    prefs.store->writeString(QStringLiteral("nightThemeKey"), QStringLiteral("   "));
    EXPECT_EQ(await(storage->getNightTheme()), NightThemeEntity::defaults());
}

// A list is first written as a JSON array, and that text is then written again as a JSON string.
// The language pair becomes ["en","English"], then the same text in outer quotes with its inner
// quotes escaped. Reading has to undo both steps, and a reader that expects a bare array would
// fail on the stored value.
TEST(PreferenceStorageTest, ListsAreEncodedTwice)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    await(storage->setLanguage({QStringLiteral("en"), QStringLiteral("English")}));
    EXPECT_EQ(
        *prefs.store->getString(QStringLiteral("languageList")), QStringLiteral("\"[\\\"en\\\",\\\"English\\\"]\""));
    EXPECT_EQ(await(storage->getLanguage()), (QStringList {QStringLiteral("en"), QStringLiteral("English")}));

    // Text that is not JSON is reported as an error instead of reading as "no currency chosen".
    prefs.store->writeString(QStringLiteral("currencyList"), QStringLiteral("not json"));
    EXPECT_THROW(await(storage->getCurrency()), StoredRecordError);
}

TEST(PreferenceStorageTest, UserTokenLivesInTheCredentialStore)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    UserEntity user;
    user.id = 42;
    user.name = QStringLiteral("Иван");
    user.phone = QStringLiteral("+79990000000");
    user.api_token = QStringLiteral("secret-token");
    user.created_at = DateTimeValue::fromMillis(1700000000000);
    // One call splits the user in two: the record goes to the preferences, the token to the
    // credential store. Reading joins them again, so the caller gets back an equal entity.
    await(storage->setUser(user));

    const QString stored = *prefs.store->getString(QStringLiteral("user"));
    EXPECT_FALSE(stored.contains(QStringLiteral("secret-token")));
    // The key has to be gone too, not just its value, so the record does not carry an empty or
    // null token.
    EXPECT_FALSE(stored.contains(QStringLiteral("api_token")));
    EXPECT_EQ(
        prefs.credentials->entries().value(PreferenceStorageImpl::kUserTokenEntry), QStringLiteral("secret-token"));
    EXPECT_EQ(await(storage->getUser()), user);

    // Clearing the user must remove both halves. A token left behind would outlive the user it
    // belongs to.
    await(storage->setUser(std::nullopt));
    EXPECT_FALSE(prefs.store->containsKey(QStringLiteral("user")));
    EXPECT_TRUE(prefs.credentials->entries().isEmpty());
    EXPECT_FALSE(await(storage->getUser()).has_value());
}

namespace {

// A credential store that refuses every write.
class RefusingCredentialStore : public InMemoryCredentialStore {
public:
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is then kept in the task and rethrown where the task is awaited, instead of
    // leaving the call itself.
    QCoro::Task<> write(QString, QString) override
    {
        throw std::runtime_error("refused");
        co_return;
    }
};

// A record in the older form, with the token among its other fields.
const QString kOlderUser = QStringLiteral(
    "{\"id\":5,\"name\":\"A\",\"api_token\":\"old\",\"type\":1,\"created_at\":\"2024-01-02T03:04:05.000\"}");

} // namespace

// Reading is what moves the token. The first getUser returns it, writes it to the credential store
// and rewrites the record without that one key, leaving the other keys and their order as they
// were. The second read has to build an equal user from the two places.
TEST(PreferenceStorageTest, OlderUserRecordWithTokenIsReadWithItAndTheTokenMoved)
{
    FreshPreferences prefs;
    prefs.store->writeString(QStringLiteral("user"), kOlderUser);
    const auto user = await(prefs.storage()->getUser());
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->api_token, QStringLiteral("old"));
    // The record has no auth_type, so "api" is what a read supplies for it.
    EXPECT_EQ(user->auth_type, QStringLiteral("api"));
    EXPECT_EQ(user->id, 5);
    EXPECT_EQ(prefs.credentials->entries().value(PreferenceStorageImpl::kUserTokenEntry), QStringLiteral("old"));
    EXPECT_EQ(*prefs.store->getString(QStringLiteral("user")),
        QStringLiteral("{\"id\":5,\"name\":\"A\",\"type\":1,\"created_at\":\"2024-01-02T03:04:05.000\"}"));
    EXPECT_EQ(await(prefs.storage()->getUser()), user);
}

// When the credential store refuses the token, the record must stay exactly as it was, because it
// holds the only stored copy. The refusal does not reach the caller either: the user is still
// returned with the token, and the move can be tried at a later read.
TEST(PreferenceStorageTest, RefusedTokenMoveKeepsTheRecord)
{
    FreshPreferences prefs;
    RefusingCredentialStore refusing;
    prefs.store->writeString(QStringLiteral("user"), kOlderUser);
    PreferenceStorageImpl storage(*prefs.store, refusing);
    const auto user = await(storage.getUser());
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->api_token, QStringLiteral("old"));
    EXPECT_EQ(*prefs.store->getString(QStringLiteral("user")), kOlderUser);
}

TEST(PreferenceStorageTest, CityAndStoreNullHandling)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    // Clearing the base store writes the text "null" under its key, unlike clearing the user,
    // which removes the key. Readers have to treat that text as no store.
    await(storage->setBaseStore(std::nullopt));
    EXPECT_EQ(*prefs.store->getString(QStringLiteral("point")), QStringLiteral("null"));
    EXPECT_FALSE(await(storage->getBaseStore()).has_value());

    await(storage->setCity(std::nullopt));
    EXPECT_FALSE(await(storage->getCity()).has_value());

    BaseStoreResultEntity store {CityEntity {QStringLiteral("c"), QStringLiteral("Kazan"), QString(), {1.5, 2.5}},
        PointEntity {
            QStringLiteral("b1"), QStringLiteral("Store"), QStringLiteral("pk"), QStringLiteral("slug"), {3, 4}},
        true};
    await(storage->setBaseStore(store));
    EXPECT_EQ(await(storage->getBaseStore()), store);

    // A record that parses but has no usable city is dropped quietly, whereas the damaged currency
    // list above throws.
    prefs.store->writeString(QStringLiteral("point"), QStringLiteral("{\"clientCity\":null}"));
    EXPECT_FALSE(await(storage->getBaseStore()).has_value()) << "an unreadable record gives no store";
}

TEST(PreferenceStorageTest, FlagsAndScale)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    await(storage->setWelcome());
    await(storage->setTutorialAccountShown());
    await(storage->setSurveyorMode(false));
    await(storage->setScale(1.75));
    EXPECT_EQ(await(storage->getWelcome()), true);
    EXPECT_EQ(await(storage->getTutorialAccountShown()), true);
    EXPECT_EQ(await(storage->getSurveyorMode()), false);
    EXPECT_EQ(await(storage->getScale()), 1.75);
    // Another instance over the same store sees the same values.
    EXPECT_EQ(await(prefs.storage()->getWelcome()), true);
}

TEST(SettingsEntityTest, LogoPathAndSyncCopy)
{
    SettingsEntity e;
    e.logo = QString();
    EXPECT_EQ(e.getLogoPath(QStringLiteral("/docs")), QString());
    e.logo = QStringLiteral("logo.png");
    EXPECT_EQ(e.getLogoPath(QStringLiteral("/docs")), QStringLiteral("/docs/logo.png"));
    // Only the last part of a stored path is used, and it is joined to the folder passed in:
    // "/old/place/logo2.png" with "/docs" gives "/docs/logo2.png". A record therefore keeps
    // working after the documents folder has moved.
    e.logo = QStringLiteral("/old/place/logo2.png");
    EXPECT_EQ(e.getLogoPath(QStringLiteral("/docs")), QStringLiteral("/docs/logo2.png"));
    // These names would point outside the folder once joined to it: the last part is "..", or a
    // backslash or a drive prefix acts as a separator on Windows. They give an empty path on every
    // platform.
    for (const char* outside : {"..", "x/..", "..\\secret.png", "C:evil.png"}) {
        e.logo = QString::fromLatin1(outside);
        EXPECT_EQ(e.getLogoPath(QStringLiteral("/docs")), QString()) << outside;
    }
    e.logo.reset();
    EXPECT_EQ(e.getLogoShortName(), QString());

    // Synced values follow different rules by field. The local logo stays even though the other
    // side names one, and an empty specialization does not erase the local one. An absent title
    // does clear the local title, and inn is simply copied.
    SettingsEntity local;
    local.logo = QStringLiteral("mine.png");
    local.specialization = QStringLiteral("Плиточник");
    local.title = QStringLiteral("Old");
    SyncSettingsEntity sync;
    sync.logo = QStringLiteral("remote.png");
    sync.specialization = QString();
    sync.title.reset();
    sync.inn = QStringLiteral("7700");
    local.updateFromSync(sync);
    EXPECT_EQ(local.logo, QStringLiteral("mine.png"));
    EXPECT_EQ(local.specialization, QStringLiteral("Плиточник"));
    EXPECT_FALSE(local.title.has_value());
    EXPECT_EQ(local.inn, QStringLiteral("7700"));
}

// A row of the preference table is all a plain value needs: get and set by the row,
// under its stored name, with the named methods reading the same entry.
TEST(PreferenceStorageTest, TableRowsKeepTheirStoredNames)
{
    FreshPreferences prefs;
    auto storage = prefs.storage();
    // The rows cover the three kinds of value: flag, number and text. The number shows that the
    // stored name and the method name can differ, since getScale reads the entry complexScale.
    await(storage->set(PreferenceKeys::surveyorMode, true));
    await(storage->set(PreferenceKeys::complexScale, 1.5));
    await(storage->set(PreferenceKeys::specialization, QStringLiteral("Плиточник")));
    EXPECT_EQ(prefs.store->getBool(QStringLiteral("surveyorMode")), true);
    EXPECT_EQ(prefs.store->getDouble(QStringLiteral("complexScale")), 1.5);
    EXPECT_EQ(prefs.store->getString(QStringLiteral("specialization")), QStringLiteral("Плиточник"));
    EXPECT_EQ(await(storage->getSurveyorMode()), true);
    EXPECT_EQ(await(storage->getScale()), 1.5);
    EXPECT_EQ(await(storage->getSpecialization()), QStringLiteral("Плиточник"));
    EXPECT_EQ(await(storage->get(PreferenceKeys::vibrationEnabled)), std::optional<bool>(true))
        << "a missing switch reads as its row's fallback: on";
    // value() answers at once, without a task to await, and has to apply the same fallback as
    // get().
    EXPECT_EQ(storage->value(PreferenceKeys::vibrationEnabled), std::optional<bool>(true));
    EXPECT_FALSE(storage->value(PreferenceKeys::userPhone).has_value()) << "a row without a fallback";
}
