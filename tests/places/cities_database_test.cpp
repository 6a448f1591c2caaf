/*
 * Exercises the places directory from text rules up to searches over real SQLite files. A test
 * builds a small asset, hands it to CitiesDatabase with a documents folder, and reads the search
 * results in order. The search works on a copy of the asset kept in that folder, with a
 * fingerprint file beside it that tells whether the copy is current. Later tests damage, remove or
 * delay these files to see when the copy is made again and when opening is retried.
 */
#include "await_task.h"
#include "data/sqlite/cities_database.h"
#include "data/sqlite/connection.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

// The tests fill this by position, so the order of the fields matters. The strings are borrowed
// pointers, and their bytes must live until makeAsset() has run.
struct Place {
    const char* name;
    const char* placeType;
    const char* region;
    int isCity;
    int regionCapital;
    int districtCenter;
    int level;
};

// A places asset of the test's own.
QString makeAsset(const std::vector<Place>& places)
{
    // Rows get the guids g1, g2 and so on in list order. The key column goes through the same
    // normalize() that the tests check, and the district columns stay empty.
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/asset.sqlite");
    auto c = Connection::open(path);
    c->exec(QStringLiteral("CREATE TABLE places (guid TEXT, name TEXT, name_key TEXT, place_type TEXT, region_name "
                           "TEXT, district_type TEXT, district_name TEXT, is_city INTEGER, is_region_capital INTEGER, "
                           "is_district_center INTEGER, level INTEGER)"));
    int n = 0;
    for (const Place& p : places) {
        const QString name = QString::fromUtf8(p.name);
        c->execute(QStringLiteral("INSERT INTO places VALUES (?, ?, ?, ?, ?, '', '', ?, ?, ?, ?)"),
            {QStringLiteral("g%1").arg(++n), name, CitiesDatabase::normalize(name), QString::fromUtf8(p.placeType),
                QString::fromUtf8(p.region), p.isCity, p.regionCapital, p.districtCenter, p.level});
    }
    return path;
}

// Keeps the order of the results, so comparing with a list also checks the ranking.
QStringList names(const std::vector<CityEntity>& cities)
{
    QStringList out;
    for (const CityEntity& c : cities)
        out << c.name;
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // WriteOnly empties an existing file first. A failed ASSERT leaves only this helper, so the
    // calling test carries on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    // The marker tells a file that cannot be opened from one that is empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(CitiesDatabase, FingerprintAndNormalForm)
{
    // These are the 32-bit FNV-1a values; with no bytes the hash stays at its starting value,
    // 2166136261.
    EXPECT_EQ(CitiesDatabase::fingerprint("abc"), 440920331u);
    EXPECT_EQ(CitiesDatabase::fingerprint(QByteArray()), 2166136261u);
    // Outer blanks go, inner runs of blanks become one space, letters become lower case and ё
    // becomes е.
    EXPECT_EQ(CitiesDatabase::normalize(QStringLiteral("  Ёлка \t Большая ")), QStringLiteral("елка большая"));
}

TEST(CitiesDatabase, LocationLabels)
{
    struct Case {
        const char* placeType;
        const char* districtType;
        const char* districtName;
        const char* region;
        int isCity;
        const char* label;
    };
    // A city loses its place type, a blank district name takes the district type with it, and
    // empty parts leave no stray comma.
    for (const Case c : {
             Case {"village", "district", "Istra", "Moscow region", 0, "village, Istra district, Moscow region"},
             Case {"village", "district", "Istra", "Moscow region", 1, "Istra district, Moscow region"},
             Case {"town", "district", " ", "Moscow region", 0, "town, Moscow region"},
             Case {"", "", "Istra", "", 0, "Istra"},
         }) {
        const SqlRow row {{QStringLiteral("place_type"), QString::fromUtf8(c.placeType)},
            {QStringLiteral("district_type"), QString::fromUtf8(c.districtType)},
            {QStringLiteral("district_name"), QString::fromUtf8(c.districtName)},
            {QStringLiteral("region_name"), QString::fromUtf8(c.region)},
            {QStringLiteral("is_city"), qint64(c.isCity)}};
        EXPECT_EQ(CitiesDatabase::locationLabel(row), QString::fromUtf8(c.label));
    }
}

TEST(CitiesDatabase, RanksExactThenPrefixThenContains)
{
    const QString asset = makeAsset({
        {"Новоелкино", "село", "R", 0, 0, 0, 4},
        {"Елкино", "село", "R", 0, 0, 0, 4},
        {"Елка", "посёлок", "R", 0, 0, 0, 4},
        {"Ёлкинск", "город", "R", 1, 0, 0, 3},
        {"Елкинград", "город", "R", 1, 1, 0, 1},
        {"Елкинка", "село", "R", 0, 0, 1, 4},
    });
    CitiesDatabase places(asset, TestEnvironment::freshFolder());
    // Only one of the six names contains this query once both are normalized, so a single result
    // is right here.
    EXPECT_EQ(names(await(places.search(QStringLiteral("  ЁЛКА ")))), QStringList({"Елка"}));
    // Five names begin with the query: the regional capital comes first, then the city, the
    // district centre and the two plain places. Новоелкино holds the query only inside the name
    // and comes last, though it was inserted first.
    EXPECT_EQ(names(await(places.search(QStringLiteral("елк")))),
        QStringList({"Елкинград", "Ёлкинск", "Елкинка", "Елка", "Елкино", "Новоелкино"}));
    const auto found = await(places.search(QStringLiteral("Елка")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].guid, QStringLiteral("g3"));
    // The region field carries the full location label, so the place type stands before the region
    // for a place that is not a city.
    EXPECT_EQ(found[0].region, QStringLiteral("посёлок, R"));
}

TEST(CitiesDatabase, PercentAndUnderscoreAreLiteral)
{
    // As LIKE wildcards, "a%" would match all four names and so would "_". Taken literally, each
    // query has just one match.
    const QString asset = makeAsset({{"a%b", "", "", 1, 0, 0, 1}, {"axb", "", "", 1, 0, 0, 1},
        {"a_c", "", "", 1, 0, 0, 1}, {"ayc", "", "", 1, 0, 0, 1}});
    CitiesDatabase places(asset, TestEnvironment::freshFolder());
    EXPECT_EQ(names(await(places.search(QStringLiteral("a%")))), QStringList({"a%b"}));
    EXPECT_EQ(names(await(places.search(QStringLiteral("_")))), QStringList({"a_c"}));
}

TEST(CitiesDatabase, BlankQueryOpensNothing)
{
    // The asset path does not exist, so an attempt to open it would fail; a blank query has to
    // return before that.
    CitiesDatabase places(QStringLiteral("/nonexistent/asset.sqlite"), TestEnvironment::freshFolder());
    EXPECT_TRUE(await(places.search(QStringLiteral(" \t "))).empty());
    EXPECT_FALSE(places.isOpen());
}

TEST(CitiesDatabase, CopyIsRedoneWhenMissingOrStale)
{
    const QString folder = TestEnvironment::freshFolder();
    const QString asset = folder + QStringLiteral("/asset");
    const QString target = folder + QStringLiteral("/copy/cities.sqlite");
    // Plain bytes are enough, because prepareFile() compares and copies without opening a
    // database.
    writeFile(asset, "abc");
    QDir().mkpath(folder + QStringLiteral("/copy"));
    // The right fingerprint without a copy: the copy is made.
    writeFile(target + QStringLiteral(".fingerprint"), "440920331");
    // The fingerprint already matches "abc", so the missing copy alone must trigger the copying.
    CitiesDatabase::prepareFile(asset, target);
    EXPECT_EQ(readFile(target), QByteArray("abc"));
    // A stale copy is replaced, its side files go.
    writeFile(target, "old");
    // SQLite could apply a leftover write-ahead log to the new file, so it must go together with
    // the old copy.
    writeFile(target + QStringLiteral("-wal"), "w");
    writeFile(target + QStringLiteral(".fingerprint"), "1");
    CitiesDatabase::prepareFile(asset, target);
    EXPECT_EQ(readFile(target), QByteArray("abc"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("-wal")));
    EXPECT_EQ(readFile(target + QStringLiteral(".fingerprint")), QByteArray("440920331"));
    // An up-to-date copy is left alone.
    writeFile(target, "kept");
    // The fingerprint describes the asset and not the copy, so changed bytes in the copy go
    // unnoticed here and "kept" survives.
    CitiesDatabase::prepareFile(asset, target);
    EXPECT_EQ(readFile(target), QByteArray("kept"));
}

TEST(CitiesDatabase, ConcurrentSearchesShareOneOpeningAndAFailureIsRetried)
{
    const QString asset = TestEnvironment::freshFolder() + QStringLiteral("/asset.sqlite");
    CitiesDatabase places(asset, TestEnvironment::freshFolder());
    // There is no asset at this path yet, so opening fails and the error reaches the caller.
    EXPECT_ANY_THROW(await(places.search(QStringLiteral("Тула"))));
    EXPECT_FALSE(places.isOpen());
    // The asset now appears at the path the same object already holds, so the next search can
    // succeed only if the failure was not remembered.
    ASSERT_TRUE(QFile::copy(makeAsset({{"Тула", "город", "Тульская область", 1, 1, 0, 1}}), asset));
    std::vector<CityEntity> a, b;
    // The coroutine reaches a and b through the lambda's captures, so the lambda needs a name and
    // must outlive the awaited task.
    auto both = [&]() -> QCoro::Task<> {
        // Both searches are created before either is awaited, so the second can arrive while the
        // first is still opening the database.
        auto first = places.search(QStringLiteral("тула"));
        auto second = places.search(QStringLiteral("тул"));
        a = co_await std::move(first);
        b = co_await std::move(second);
    };
    await(both());
    EXPECT_EQ(names(a), QStringList({"Тула"}));
    EXPECT_EQ(names(b), QStringList({"Тула"}));
    EXPECT_TRUE(places.isOpen());
}

// A working copy damaged on disk (its fingerprint still right) is made again from the
// installed directory instead of failing every search.
TEST(CitiesDatabase, ADamagedCopyIsReplacedFromTheInstalledOne)
{
    std::vector<Place> many;
    std::vector<QByteArray> labels;
    // 600 rows with a long region name make the file large enough to have many pages to damage;
    // the size is asserted below.
    for (int i = 0; i < 600; ++i)
        labels.push_back(QStringLiteral("Место%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    for (const QByteArray& name : labels)
        many.push_back({name.constData(), "село", "Область с длинным названием для объёма страниц", 0, 0, 0, 4});
    many.push_back({"Тула", "город", "Тульская область", 1, 1, 0, 1});
    const QString asset = makeAsset(many);
    const QString documents = TestEnvironment::freshFolder();
    {
        // The inner scope destroys the database object before its file is overwritten. The search
        // in it is what creates the copy and its fingerprint.
        CitiesDatabase places(asset, documents);
        EXPECT_EQ(names(await(places.search(QStringLiteral("тула")))), QStringList({"Тула"}));
    }
    const QString copy = documents + QStringLiteral("/cities.sqlite");
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 8 * 4096);
        // Every second 4096-byte block is overwritten from offset 8192 on. The first two blocks
        // stay whole, so the file header is still valid and the damage shows only when later pages
        // are read.
        for (qint64 page = 2; page < file.size() / 4096; page += 2) {
            file.seek(page * 4096);
            file.write(QByteArray(4096, '\x5a'));
        }
    }
    // A new object finds a matching fingerprint, so it has to notice the damage by reading the
    // database and not by comparing fingerprints.
    CitiesDatabase places(asset, documents);
    EXPECT_EQ(names(await(places.search(QStringLiteral("тула")))), QStringList({"Тула"}));
    QFile original(asset);
    QFile replaced(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && replaced.open(QIODevice::ReadOnly));
    // Equal bytes mean that the copy was replaced as a whole, not patched, and that the search
    // wrote nothing into it.
    EXPECT_EQ(replaced.readAll(), original.readAll());
}
