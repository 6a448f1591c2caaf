// A settings file the program cannot read whole is kept aside and the store starts
// from the defaults; a file it keeps reads whole. Checked over damaged copies of a
// file the program wrote itself, made by a seeded generator (flipped bits, replaced,
// dropped and added bytes, cut ends), and over damage shaped by hand.
#include "fresh_preferences.h"

#include "await_task.h"
#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"
#include "domain/entities/user_entity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <random>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A settings file as the program writes it, with every kind of key.
QByteArray soundSettingsFile()
{
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
    {
        auto store = std::make_shared<PreferenceStore>(path);
        InMemoryCredentialStore credentials;
        PreferenceStorageImpl storage(*store, credentials);
        UserEntity user;
        user.id = 42;
        user.name = QStringLiteral("Иван Петров");
        user.email = QStringLiteral("ivan@example.org");
        user.phone = QStringLiteral("+79990001122");
        user.api_token = QStringLiteral("token");
        user.type = 1;
        user.created_at = DateTimeValue::fromMillis(1700000000000);
        TestAwait::await(storage.setUser(user));
        SettingsEntity settings;
        settings.title = QStringLiteral("ООО «Ремонт»");
        settings.address = QStringLiteral("Москва, ул. Ленина, 1");
        TestAwait::await(storage.setSettings(settings));
        CityEntity city;
        city.guid = QStringLiteral("c-1");
        city.name = QStringLiteral("Казань");
        TestAwait::await(storage.setCity(city));
        TestAwait::await(storage.setLanguage({QStringLiteral("ru"), QStringLiteral("Русский")}));
        TestAwait::await(storage.setCurrency(
            {QStringLiteral("RUB"), QStringLiteral("₽"), QStringLiteral("руб."), QStringLiteral("коп.")}));
        TestAwait::await(storage.setNightTheme(NightThemeEntity {true, false, 21, 7}));
        TestAwait::await(storage.set(PreferenceKeys::welcome, true));
        TestAwait::await(storage.set(PreferenceKeys::surveyorMode, false));
        TestAwait::await(storage.set(PreferenceKeys::complexScale, 1.25));
        TestAwait::await(storage.set(PreferenceKeys::specialization, QStringLiteral("Отделка")));
    }
    return readAll(path);
}

// What of a kept file the program would not read: empty when every record, list and
// value of the preference table reads as the program reads it.
std::string unreadable(const QString& path)
{
    auto store = std::make_shared<PreferenceStore>(path);
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl storage(*store, credentials);
    for (const QString& key : store->keys())
        if (key.contains(QLatin1Char('/')))
            return "a key in a section: " + key.toStdString();
    try {
        (void)TestAwait::await(storage.getUser());
        (void)TestAwait::await(storage.getSettings());
        (void)TestAwait::await(storage.getCity());
        (void)TestAwait::await(storage.getLanguage());
        (void)TestAwait::await(storage.getCurrency());
        (void)TestAwait::await(storage.getNightTheme());
    } catch (const std::exception& e) {
        return e.what();
    }
    for (const auto* key : {&PreferenceKeys::welcome, &PreferenceKeys::surveyorMode})
        if (store->containsKey(key->storedName()) && !store->getBool(key->storedName()))
            return std::string(key->name) + ": not a flag";
    if (store->containsKey(PreferenceKeys::complexScale.storedName())
        && !store->getDouble(PreferenceKeys::complexScale.storedName()))
        return "complexScale: not a number";
    return {};
}

struct Damaged {
    std::string name;
    QByteArray bytes;
};

// How many damaged copies the seeded generator makes: TARVIK_DAMAGED_SETTINGS raises
// the count for a longer run by hand.
int damagedCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TARVIK_DAMAGED_SETTINGS", &ok);
    return ok && asked > 0 ? asked : 400;
}

std::vector<Damaged> damagedCopies(const QByteArray& original, int count)
{
    std::vector<Damaged> set;
    std::mt19937 random(1165);
    const auto at = [&](qsizetype size) { return qsizetype(random() % quint32(size)); };
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = original;
        const qsizetype place = at(bytes.size());
        std::string name;
        switch (i % 5) {
        case 0:
            bytes[place] = char(bytes[place] ^ (1 << (random() % 8)));
            name = "bit flipped at ";
            break;
        case 1:
            bytes[place] = char(random() & 0xff);
            name = "byte replaced at ";
            break;
        case 2:
            bytes.remove(place, 1 + at(8));
            name = "bytes dropped at ";
            break;
        case 3:
            bytes.insert(place, char(0x20 + random() % 0x5f));
            name = "byte added at ";
            break;
        case 4:
            bytes.truncate(place);
            name = "cut at ";
            break;
        }
        set.push_back({name + std::to_string(place), bytes});
    }
    return set;
}

} // namespace

// Damage that leaves INI text with the keys' kinds, but that the program cannot read
// whole: a record its reader refuses, a list that is not one, a key in a section, a
// section line left without its keys.
TEST(DamagedSettings, FilesTheProgramCannotReadWholeAreKeptAside)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases {
        {"a user whose id is a word", "[General]\nuser=\"{\\\"id\\\":\\\"сорок\\\",\\\"name\\\":\\\"И\\\"}\"\n"},
        {"a user whose id is above the 64-bit range", "[General]\nuser=\"{\\\"id\\\":1e22}\"\n"},
        {"a user whose date is not a date", "[General]\nuser=\"{\\\"id\\\":1,\\\"created_at\\\":\\\"вчера\\\"}\"\n"},
        {"a user that is a list", "[General]\nuser=\"[1]\"\n"},
        {"company details with a number", "[General]\nsettings=\"{\\\"title\\\":5}\"\n"},
        {"a city without its coordinates", "[General]\ncity=\"{\\\"name\\\":\\\"Казань\\\"}\"\n"},
        {"a language list that is not encoded twice", "[General]\nlanguageList=ru\n"},
        {"a night theme whose hour is a word", "[General]\nnightThemeKey=\"{\\\"from\\\":\\\"nine\\\"}\"\n"},
        {"keys under a damaged section line", "[Genxral]\nwelcome=true\nuser=\"{\\\"id\\\":1}\"\n"},
        {"a text key in the toolkit's own form", "[General]\nspecialization=@Variant(\\0\\0\\0\\x7f)\n"},
        {"a file cut after its section line", "[General]\n"},
        {"a section line without its line end", "[General]"},
        {"a section line among blank lines", "\n[General]\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
        writeAll(path, c.bytes);
        {
            PreferenceStore store(path);
            ASSERT_FALSE(store.damagedFileCopy().isEmpty());
            EXPECT_EQ(readAll(store.damagedFileCopy()), c.bytes);
            EXPECT_TRUE(store.keys().isEmpty());
        }
        // Said once: the next start finds the fresh file.
        PreferenceStore again(path);
        EXPECT_TRUE(again.damagedFileCopy().isEmpty());
    }

    // A file the store emptied of its keys (signed out, nothing else set) is no cut one.
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
    {
        PreferenceStore store(path);
        ASSERT_TRUE(store.writeBool(QStringLiteral("welcome"), true));
        ASSERT_TRUE(store.removeKey(QStringLiteral("welcome")));
    }
    ASSERT_FALSE(readAll(path).isEmpty());
    PreferenceStore emptied(path);
    EXPECT_TRUE(emptied.damagedFileCopy().isEmpty());
}

// Damage that leaves a file of valid lines, each of its kind, but not the keys the
// program wrote: lines lost at the end, a key's name changed, a user record emptied.
// A file an earlier version wrote (without the list of written keys) and that lacks
// keys added since is read as it is, and gets its list.
TEST(DamagedSettings, AFileWithoutTheKeysTheProgramWroteIsKeptAside)
{
    const QByteArray original = soundSettingsFile();
    const QList<QByteArray> lines = original.split('\n');
    ASSERT_TRUE(lines.value(1).startsWith(PreferenceStore::kWrittenKeys.toLatin1() + '='))
        << "the list comes first, so a cut loses the other lines before it";
    struct Case {
        std::string name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    // Cut at every line end that leaves the list and loses a line after it.
    qsizetype end = 0;
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) {
        end += lines[i].size() + 1;
        if (i >= 1)
            cases.push_back({"cut after line " + std::to_string(i + 1), original.left(end)});
    }
    QByteArray renamed = original;
    renamed.replace("\nuser=", "\nuWer=");
    cases.push_back({"the user key renamed by one byte", renamed});
    QByteArray emptied = original;
    const qsizetype user = emptied.indexOf("\nuser=") + 6;
    emptied.remove(user, emptied.indexOf('\n', user) - user);
    cases.push_back({"an empty user", emptied});
    ASSERT_GT(cases.size(), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bytes, original);
        const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
        writeAll(path, c.bytes);
        {
            PreferenceStore store(path);
            ASSERT_FALSE(store.damagedFileCopy().isEmpty()) << c.bytes.toStdString();
            EXPECT_EQ(readAll(store.damagedFileCopy()), c.bytes);
            EXPECT_TRUE(store.keys().isEmpty());
        }
        PreferenceStore again(path);
        EXPECT_TRUE(again.damagedFileCopy().isEmpty());
    }

    // An earlier version's file: no list, and only some of the keys.
    const QByteArray earlier = "[General]\nUnit=\\x43c\nwelcome=true\nuser=\"{\\\"id\\\":7}\"\n";
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
    writeAll(path, earlier);
    {
        PreferenceStore store(path);
        EXPECT_TRUE(store.damagedFileCopy().isEmpty());
        EXPECT_EQ(store.getBool(QStringLiteral("welcome")), true);
        EXPECT_EQ(store.keys().size(), 3);
    }
    EXPECT_TRUE(readAll(path).contains(PreferenceStore::kWrittenKeys.toLatin1()));
    // From now on a line it loses is seen.
    QByteArray listed = readAll(path);
    listed.replace("welcome=true\n", "");
    writeAll(path, listed);
    PreferenceStore cut(path);
    EXPECT_FALSE(cut.damagedFileCopy().isEmpty());
}

// Every damaged copy of a file the program wrote is kept aside, or reads whole.
TEST(DamagedSettings, SeededDamageIsKeptAsideOrReadsWhole)
{
    const QByteArray original = soundSettingsFile();
    ASSERT_TRUE(unreadable(TestEnvironment::freshFolder() + QStringLiteral("/none.ini")).empty());
    {
        const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
        writeAll(path, original);
        PreferenceStore store(path);
        ASSERT_TRUE(store.damagedFileCopy().isEmpty()) << original.toStdString();
    }
    const std::vector<Damaged> set = damagedCopies(original, damagedCount());
    int keptAside = 0;
    int whole = 0;
    int signedOut = 0;
    int keysLost = 0;
    QStringList originalKeys;
    {
        const QString path = TestEnvironment::freshFolder() + QStringLiteral("/preferences.ini");
        writeAll(path, original);
        originalKeys = PreferenceStore(path).keys();
        originalKeys.sort();
    }
    const QString folder = TestEnvironment::freshFolder();
    for (const Damaged& damaged : set) {
        SCOPED_TRACE(damaged.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/preferences.ini");
        writeAll(path, damaged.bytes);
        QString copy;
        {
            PreferenceStore store(path);
            copy = store.damagedFileCopy();
        }
        if (!copy.isEmpty()) {
            ++keptAside;
            EXPECT_EQ(readAll(copy), damaged.bytes);
            continue;
        }
        const std::string problem = unreadable(path);
        if (!problem.empty()) {
            ADD_FAILURE() << "read in part: " << damaged.name << ": " << problem;
            continue;
        }
        ++whole;
        auto store = std::make_shared<PreferenceStore>(path);
        InMemoryCredentialStore credentials;
        QStringList keys = store->keys();
        keys.sort();
        if (keys != originalKeys) {
            ++keysLost;
            ADD_FAILURE() << "read without keys it had: " << damaged.name << ": " << keys.join(',').toStdString();
        }
        if (!TestAwait::await(PreferenceStorageImpl(*store, credentials).getUser()))
            ++signedOut;
    }
    std::cout << "damaged settings files: " << set.size() << ", kept aside " << keptAside << ", read whole " << whole
              << " (of those, " << signedOut << " without the user and " << keysLost << " without a key it had)"
              << std::endl;
    EXPECT_GT(keptAside, 0);
    EXPECT_GT(whole, 0);
    EXPECT_EQ(signedOut, 0);
}

// The settings file holds the account and the company's details: its owner's alone,
// its folder too, also after writes, and an older file readable by all is mended.
TEST(DamagedSettings, TheFileAndItsFolderAreTheOwnersAlone)
{
    const QString folder = TestEnvironment::freshFolder() + QStringLiteral("/config");
    const QString path = folder + QStringLiteral("/preferences.ini");
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
    {
        PreferenceStore store(path);
        ASSERT_TRUE(store.writeString(QStringLiteral("userPhone"), QStringLiteral("+79990001122")));
        ASSERT_TRUE(store.writeBool(QStringLiteral("welcome"), true));
    }
    EXPECT_EQ(QFile::permissions(path) & (owner | others), owner);
    EXPECT_EQ(QFile::permissions(folder) & others, QFileDevice::Permissions());
    // An older file, open to all.
    ASSERT_TRUE(QFile::setPermissions(path, owner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(folder, owner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    {
        PreferenceStore store(path);
        EXPECT_EQ(store.getString(QStringLiteral("userPhone")), QStringLiteral("+79990001122"));
        ASSERT_TRUE(store.writeString(QStringLiteral("userPhone"), QStringLiteral("+79990003344")));
    }
    EXPECT_EQ(QFile::permissions(path) & (owner | others), owner);
    EXPECT_EQ(QFile::permissions(folder) & others, QFileDevice::Permissions());
}
