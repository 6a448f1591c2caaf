/*
 * Checks the two clients that talk to the retailer, the city and store lookup and the catalogue
 * search, against a fake HTTP server. A test scripts an answer or a transport fault for a path,
 * awaits a client call, and then looks at the result and at the requests the server recorded. The
 * tests also fix which failures stay silent: defineBaseStoreForCity() and getSearch() turn a
 * dropped connection or a late answer into an empty result, while getMaterial() raises both and
 * defineBaseStore() raises the dropped connection.
 */
#include "data/internet_storage_impl/catalog_search_repository_impl.h"
#include "data/internet_storage_impl/city_search_repository_impl.h"
#include "domain/internet_storage/tarvik_repository.h"

#include "await_task.h"
#include "fake_server.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TestAwait::await;

namespace {

const QString kSearchCity = QStringLiteral("/occ/v2/kb/geo/search_city");
const QString kDefineStore = QStringLiteral("/occ/v2/kb/geo/define_base_store");
const QString kProductSearch = QStringLiteral("/occ/v2/kb/products/search");

// The retailer's two APIs on one fake server: the commerce API and the catalogue API
// under the same path, as their addresses are build settings.
struct Retailer {
    // Members are initialised in the order they are declared: `base` needs the server's address,
    // and both clients need `base`. Moving the server down would break the two below it.
    FakeServer fake;
    QString base = fake.url() + QStringLiteral("/occ/v2/kb/");
    CitySearchRepositoryImpl cities {base, QStringLiteral("https://shop.example"), nullptr, {}, {}, 2000};
    CatalogSearchRepositoryImpl catalog {base, {}, 2000};

    // Compares the path alone, as the server keeps the query string in a field of its own. The
    // requests come back in the order they arrived.
    QList<FakeServer::Request> callsTo(const QString& path) const
    {
        QList<FakeServer::Request> found;
        for (const auto& request : fake.requests)
            if (request.path == path)
                found << request;
        return found;
    }
    void answer(const QString& path, int status, QByteArray body, int delayMs = 0)
    {
        // The lambda holds copies, because it runs later, when a request comes in. The answer
        // serves every request to the path until it is replaced or `scripted` is cleared.
        fake.scripted[path] = [status, body, delayMs](const FakeServer::Request&) {
            return FakeServer::Reply {status, body, "application/json", delayMs};
        };
    }
};

// The chosen city has the id "g-1", so an expected id such as "1" or "2" can come from the remote
// list alone.
CityEntity city(const QString& name, const QString& region = {}, Coords coords = {})
{
    return CityEntity {QStringLiteral("g-1"), name, region, coords};
}

// A complete and valid answer. The failure table also pairs it with bad searches, so a store
// coming back there would show that the search result was not checked.
const QByteArray kStoreAnswer
    = R"({"data":{"clientCity":{"id":"c7","name":"Тверь","region":"Тверская обл.",)"
      R"("coords":{"lat":56.86,"lon":35.9}},"clientPoint":{"baseStoreId":"s1","name":"Store",)"
      R"("polygonKey":"p","slug":"tver","coords":{"lat":56.8,"lon":35.8}},"inDeliveryZone":true}})";

// The space in the slug shows whether the baseStore parameter is encoded properly.
BaseStoreResultEntity tverStore()
{
    BaseStoreResultEntity store;
    store.point.slug = QStringLiteral("tver store");
    return store;
}

} // namespace

TEST(CitySearchRepositoryTest, ACityWithCoordinatesAsksForItsStoreWithTheBrowserHeaders)
{
    Retailer r;
    r.answer(kDefineStore, 200, kStoreAnswer);
    // A longitude of 0 is still a usable position because the latitude is away from zero. The
    // store is therefore asked for directly, and the single request counted below proves that no
    // city search came first.
    const auto store = await(r.cities.defineBaseStoreForCity(city(QStringLiteral("Тверь"), {}, {10.5, 0})));

    ASSERT_TRUE(store);
    EXPECT_EQ(store->point.slug, QStringLiteral("tver"));
    EXPECT_EQ(store->city.region, QStringLiteral("Тверская обл."));
    EXPECT_TRUE(store->inDeliveryZone);
    ASSERT_EQ(r.fake.requests.size(), 1);
    const auto& request = r.fake.last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kDefineStore);
    // The body is compared byte for byte, so a whole number must keep its decimal part: 0 goes out
    // as 0.0.
    EXPECT_EQ(request.body, R"({"lat":10.5,"lon":0.0})");
    // The headers are looked up by name, so further ones added by the network layer do not fail
    // the test.
    const QList<QPair<QByteArray, QByteArray>> expected {{"Accept", "application/json, text/plain, */*"},
        {"Accept-Language", "ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7"}, {"Content-Type", "application/json; charset=UTF-8"},
        {"Origin", "https://shop.example"}, {"Referer", "https://shop.example/"},
        {"User-Agent",
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/131.0.0.0 Safari/537.36"},
        {"sec-ch-ua", R"("Google Chrome";v="131", "Chromium";v="131", "Not_A Brand";v="24")"},
        {"sec-ch-ua-mobile", "?0"}, {"sec-ch-ua-platform", R"("macOS")"}, {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"}, {"sec-fetch-site", "same-site"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(request.header(name), value) << name.constData();
}

TEST(CitySearchRepositoryTest, ACityWithoutCoordinatesIsLookedUpByItsEncodedName)
{
    Retailer r;
    r.answer(kSearchCity, 200,
        R"({"data":{"items":[{"id":"1","name":"Ростов-на-Дону","region":"Ростовская обл.",)"
        R"("coords":{"lat":47.2,"lon":39}}]}})");
    r.answer(kDefineStore, 200, kStoreAnswer);
    // Both coordinates are too close to zero to count, which sends the lookup through the city
    // search. The spaces around the name must be gone from the query.
    const CityEntity chosen = city(QStringLiteral(" Ростов-на-Дону "), {}, {0.00005, 0.00005});
    ASSERT_TRUE(await(r.cities.defineBaseStoreForCity(chosen)));

    const auto searches = r.callsTo(kSearchCity);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].method, "GET");
    // Decoding first lets the Cyrillic name be compared as plain text.
    EXPECT_EQ(QUrlQuery(searches[0].query).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
        QStringLiteral("Ростов-на-Дону"));
    ASSERT_EQ(r.callsTo(kDefineStore).size(), 1);
    // The position comes from the city that was found, not from the chosen one; its longitude 39
    // is sent as 39.0.
    EXPECT_EQ(r.callsTo(kDefineStore)[0].body, R"({"lat":47.2,"lon":39.0})");
}

// Every way the resolution can fail gives no store; `requests` is what reached the retailer.
TEST(CitySearchRepositoryTest, FailuresGiveNoStore)
{
    const QByteArray remoteTver
        = R"({"data":{"items":[{"id":"1","name":"Тверь","region":"Тверская","coords":{"lat":56.8,"lon":35.9}}]}})";
    struct Case {
        const char* what;
        QString name;
        int searchStatus;
        QByteArray searchBody;
        int storeStatus;
        QByteArray storeBody;
        int requests;
    };
    // The request count shows where the lookup stopped: 0 before the search, 1 when the search
    // gave no usable city, 2 when the store answer was refused. A match at (0, 0) counts as a city
    // without a position, so no store is asked for.
    const Case cases[] = {
        {"blank name", QStringLiteral("  "), 200, remoteTver, 200, kStoreAnswer, 0},
        {"no remote match", QStringLiteral("Тула"), 200, remoteTver, 200, kStoreAnswer, 1},
        {"match at (0, 0)", QStringLiteral("Тверь"), 200,
            R"({"data":{"items":[{"name":"Тверь","coords":{"lat":0,"lon":0}}]}})", 200, kStoreAnswer, 1},
        {"search status 500", QStringLiteral("Тверь"), 500, remoteTver, 200, kStoreAnswer, 1},
        {"search not JSON", QStringLiteral("Тверь"), 200, R"({"data":)", 200, kStoreAnswer, 1},
        {"search without data", QStringLiteral("Тверь"), 200, R"({"items":[]})", 200, kStoreAnswer, 1},
        {"remote city without coords", QStringLiteral("Тверь"), 200, R"({"data":{"items":[{"name":"Тверь"}]}})", 200,
            kStoreAnswer, 1},
        {"coords as text", QStringLiteral("Тверь"), 200,
            R"({"data":{"items":[{"name":"Тверь","coords":{"lat":"56","lon":"35"}}]}})", 200, kStoreAnswer, 1},
        {"store status 500", QStringLiteral("Тверь"), 200, remoteTver, 500, kStoreAnswer, 2},
        {"store not JSON", QStringLiteral("Тверь"), 200, remoteTver, 200, "<html>", 2},
        {"store without inDeliveryZone", QStringLiteral("Тверь"), 200, remoteTver, 200,
            R"({"data":{"clientCity":null,"clientPoint":null}})", 2},
        {"store without data", QStringLiteral("Тверь"), 200, remoteTver, 200, R"({"inDeliveryZone":true})", 2},
    };
    for (const Case& c : cases) {
        // A new server for each row starts the request count at zero.
        Retailer r;
        r.answer(kSearchCity, c.searchStatus, c.searchBody);
        r.answer(kDefineStore, c.storeStatus, c.storeBody);
        // The city is built without coordinates, so each row with a name has to pass through the
        // search first.
        EXPECT_FALSE(await(r.cities.defineBaseStoreForCity(city(c.name)))) << c.what;
        EXPECT_EQ(r.fake.requests.size(), c.requests) << c.what;
    }
}

TEST(CitySearchRepositoryTest, AStoreWithoutItsCityGivesTheEmptyCity)
{
    Retailer r;
    // A null city is accepted as long as the delivery flag is present, and a false flag is an
    // answer, not a failure. The point may also lack its name and id.
    r.answer(kDefineStore, 200,
        R"({"data":{"clientCity":null,"clientPoint":{"slug":"s","coords":{"lat":1,"lon":2}},"inDeliveryZone":false}})");
    // This call takes a position directly, so just the store path needs a scripted answer.
    const auto store = await(r.cities.defineBaseStore({55.7, 37.6}));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->city, CityEntity {});
    EXPECT_EQ(store->point.slug, QStringLiteral("s"));
    EXPECT_EQ(store->point.coords, (Coords {1, 2}));
}

TEST(CitySearchRepositoryTest, TheResolutionEndsAtItsTimeLimitAndATransportErrorGivesNoStore)
{
    Retailer r;
    // The body is valid and merely held back for 8000 ms, so the delay is the one possible cause
    // of a missing store.
    r.answer(kDefineStore, 200, kStoreAnswer, 8000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(await(r.cities.defineBaseStoreForCity(city(QStringLiteral("Тверь"), {}, {56.8, 35.9}))));
    // Less than the 8000 ms delay proves that the answer was not waited for, with room left for a
    // slow machine.
    EXPECT_LT(clock.elapsed(), 6000);

    // The delayed answer is removed first, so that the dropped connection is the only thing under
    // test.
    r.fake.scripted.clear();
    r.fake.faults[kDefineStore] = {FakeServer::Fault::Kind::Drop};
    EXPECT_FALSE(await(r.cities.defineBaseStoreForCity(city(QStringLiteral("Тверь"), {}, {56.8, 35.9}))));
    // Without the limit the transport error reaches the caller.
    EXPECT_THROW(await(r.cities.defineBaseStore({56.8, 35.9})), NetworkError);
}

TEST(CitySearchRepositoryTest, TheRemoteCityIsMatchedByFoldedNameThenRegion)
{
    // The three names differ in case and in ё or е, and are equal once both are folded. Only the
    // region can tell these cities apart.
    const CityEntity first {QStringLiteral("1"), QStringLiteral("ЁЛКИ"), QStringLiteral("Московская обл."), {}};
    const CityEntity second {QStringLiteral("2"), QStringLiteral("елки"), QStringLiteral("Тверская обл."), {}};
    const CityEntity noRegion {QStringLiteral("3"), QStringLiteral("Ёлки"), QString(), {}};
    struct Case {
        const char* what;
        std::vector<CityEntity> remote;
        CityEntity chosen;
        std::optional<QString> expected;
    };
    // A region matches when either text contains the other, ignoring case: "тверская" lies in
    // "Тверская обл.", and that lies in "Район, Тверская обл., Россия". Empty remote regions must
    // be passed over, because an empty text is contained in every text and the third city would
    // always win. When no region matches, the first city of the same name is taken.
    const Case cases[] = {
        {"region contained in the second", {first, second}, city(QStringLiteral(" Ёлки "), QStringLiteral("тверская")),
            QStringLiteral("2")},
        {"remote region contained in the chosen", {first, second},
            city(QStringLiteral("Елки"), QStringLiteral("Район, Тверская обл., Россия")), QStringLiteral("2")},
        {"no region: the first", {first, second}, city(QStringLiteral("ёлки")), QStringLiteral("1")},
        {"empty remote regions are skipped", {noRegion, second},
            city(QStringLiteral("ёлки"), QStringLiteral("Тверская")), QStringLiteral("2")},
        {"no region matches: the first", {first, second}, city(QStringLiteral("ёлки"), QStringLiteral("Тульская")),
            QStringLiteral("1")},
        {"one candidate whatever its region", {first}, city(QStringLiteral("ёлки"), QStringLiteral("Тульская")),
            QStringLiteral("1")},
        {"no candidate", {first, second}, city(QStringLiteral("Ели")), std::nullopt},
        {"blank name", {first, second}, city(QStringLiteral(" ")), std::nullopt},
    };
    for (const Case& c : cases) {
        // The matching is a static function of its two arguments, so no server is needed here.
        const std::optional<CityEntity> match = CitySearchRepositoryImpl::matchRemoteCity(c.remote, c.chosen);
        EXPECT_EQ(match ? std::optional<QString>(match->guid) : std::nullopt, c.expected) << c.what;
    }
}

TEST(CitySearchRepositoryTest, CoordinatesAreUsableAwayFromZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One part away from zero is enough, whatever its sign: -0.0002 counts and 0.00005 does not,
    // so the threshold lies between them. A NaN does not count as away from zero, so {nan, 0} is
    // refused, while {nan, 20} passes on its longitude.
    const std::pair<Coords, bool> cases[] = {{{10.5, 0}, true}, {{0, -0.0002}, true}, {{0.00005, 0.00005}, false},
        {{0, 0}, false}, {{nan, 0}, false}, {{nan, 20}, true}};
    for (const auto& [coords, usable] : cases)
        EXPECT_EQ(CitySearchRepositoryImpl::hasCoords(coords), usable) << coords.lat << ", " << coords.lon;
}

TEST(CatalogSearchRepositoryTest, ASearchAsksForTheFirstPageOfTheStoreWithTheEncodedQuery)
{
    Retailer r;
    r.answer(kProductSearch, 200, R"({"products":[]})");
    // Two letters are too few for a search, and nothing is sent to the server. The later tests
    // search for "клей", which has four.
    EXPECT_FALSE(await(r.catalog.getSearch(tverStore(), QStringLiteral("кл"))));
    EXPECT_TRUE(r.fake.requests.isEmpty());

    // An unescaped & would end the parameter, and an unescaped + may be read as a space. The outer
    // spaces belong to the test too, as they must arrive unchanged.
    const QString text = QStringLiteral(" клей & k+1/2 ");
    const auto found = await(r.catalog.getSearch(tverStore(), text));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->products.isEmpty());
    ASSERT_EQ(r.fake.requests.size(), 1);
    const auto& request = r.fake.last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, kProductSearch);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
    const QUrlQuery query(request.query);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), text);
    // The decoded value above cannot show how the text was written, so the raw query is checked as
    // well: %20 for a space, %26 for &, %2B for + and %2F for the slash.
    EXPECT_TRUE(request.query.contains(QStringLiteral("query=%20%D0%BA%D0%BB%D0%B5%D0%B9%20%26%20k%2B1%2F2%20&")));
    // The commas inside the field list are escaped as %2C. Just the start of the list is compared.
    EXPECT_TRUE(
        request.query.startsWith(QStringLiteral("fields=algorithmsForAddingRelatedProducts%2CcategoryCode%2C")));
    // Pages count from 0, so the first page is "0". baseStore is the slug of the store's point,
    // with its space restored by the decoding.
    for (const auto& [key, value] :
        {std::pair {"currentPage", "0"}, {"pageSize", "18"}, {"enrich", "10"}, {"referenceType", "SIMILAR"},
            {"lang", "ru"}, {"curr", "RUB"}, {"deviceType", "desktop"}, {"baseStore", "tver store"}})
        EXPECT_EQ(query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded), QString::fromLatin1(value))
            << key;
}

TEST(CatalogSearchRepositoryTest, SearchAnswersAreReadOrGiveNothing)
{
    // The null among the categories is deliberate: it has to become an empty category in the
    // result and not spoil the product.
    const QByteArray product
        = R"({"code":"101","name":"Клей","slug":"klej-101","categories":[{"code":"c1","name":"Клеи"},)"
          R"(null],"unit":{"code":"pc","name":"шт"},"price":{"value":120}})";
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        // No value means that the search failed; an empty list means that it worked and found
        // nothing.
        std::optional<QList<ItemEntity>> expected;
    };
    // Some gaps are filled: a null product or unit becomes an empty one, a null price value
    // becomes 0.0, and a missing products key gives an empty list. Others spoil the whole answer:
    // a product without categories or without a price object, a price given as text, or products
    // that are not a list.
    const Case cases[] = {
        {"a product", 200, "{\"products\":[" + product + "]}",
            QList<ItemEntity> {{QStringLiteral("101"), QStringLiteral("Клей"), QStringLiteral("klej-101"), 120.0,
                {QStringLiteral("pc"), QStringLiteral("шт")}, {{QStringLiteral("c1"), QStringLiteral("Клеи")}, {}}}}},
        {"null unit, no price value, null product", 200,
            R"({"products":[{"code":"7","categories":[],"unit":null,"price":{"value":null}},null]})",
            QList<ItemEntity> {{QStringLiteral("7"), {}, {}, 0.0, {}, {}}, {}}},
        {"no products", 200, R"({"total":0})", QList<ItemEntity> {}},
        {"status 404", 404, "{\"products\":[" + product + "]}", std::nullopt},
        {"not JSON", 200, R"({"products":[)", std::nullopt},
        {"a product without categories", 200, R"({"products":[{"code":"7","price":{"value":1}}]})", std::nullopt},
        {"a product without a price object", 200, R"({"products":[{"code":"7","categories":[]}]})", std::nullopt},
        {"a price that is text", 200, R"({"products":[{"categories":[],"price":{"value":"1"}}]})", std::nullopt},
        {"products that are not a list", 200, R"({"products":{}})", std::nullopt},
    };
    for (const Case& c : cases) {
        Retailer r;
        r.answer(kProductSearch, c.status, c.body);
        const auto found = await(r.catalog.getSearch(tverStore(), QStringLiteral("клей")));
        EXPECT_EQ(found ? std::optional<QList<ItemEntity>>(found->products) : std::nullopt, c.expected) << c.what;
    }
}

TEST(CatalogSearchRepositoryTest, ASearchThatFailsOnTheWayGivesNothing)
{
    Retailer r;
    // A dropped connection is swallowed here, whereas the same fault in getMaterial() is raised.
    r.fake.faults[kProductSearch] = {FakeServer::Fault::Kind::Drop};
    EXPECT_FALSE(await(r.catalog.getSearch(tverStore(), QStringLiteral("клей"))));
    // The fault has to go before the late answer is scripted, or the connection would be dropped
    // again and the delay never tested.
    r.fake.faults.clear();
    r.answer(kProductSearch, 200, R"({"products":[]})", 8000);
    EXPECT_FALSE(await(r.catalog.getSearch(tverStore(), QStringLiteral("клей"))));
}

TEST(CatalogSearchRepositoryTest, AMaterialIsRefreshedByItsCodeKeepingWhatTheAnswerLacks)
{
    SettingMaterialFields fields;
    fields.id = 5;
    // The slash in the code must travel as %2F, as in the path below; sent as it is, it would
    // split the code into two path segments.
    fields.code = QStringLiteral("12/34");
    // The old title, uri and price differ from the values in the answers, so the checks can tell a
    // kept value from a new one.
    fields.title = QStringLiteral("Old title");
    fields.uri = QStringLiteral("old-slug");
    fields.price = 99.0;
    const SettingMaterialEntity material(fields);
    const QString path = QStringLiteral("/occ/v2/kb/products/12%2F34");
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        std::optional<std::tuple<QString, QString, double>> expected; // title, uri, price
    };
    // A missing name or slug keeps the old title or uri, but a price is required: null, absent or
    // negative gives no refreshed material. Whole and fractional prices are both read as a double,
    // 120 as 120.0.
    const Case cases[] = {
        {"integer price", 200, R"({"name":"New","slug":"new-slug","price":{"value":120}})",
            std::tuple {QStringLiteral("New"), QStringLiteral("new-slug"), 120.0}},
        {"real price", 200, R"({"name":"New","slug":"new-slug","price":{"value":120.5}})",
            std::tuple {QStringLiteral("New"), QStringLiteral("new-slug"), 120.5}},
        {"no name or slug", 200, R"({"name":null,"price":{"value":7}})",
            std::tuple {QStringLiteral("Old title"), QStringLiteral("old-slug"), 7.0}},
        {"null price", 200, R"({"name":"New","price":null})", std::nullopt},
        {"no price value", 200, R"({"name":"New","price":{}})", std::nullopt},
        {"negative price", 200, R"({"name":"New","price":{"value":-1}})", std::nullopt},
        {"status 404", 404, R"({"name":"New","price":{"value":1}})", std::nullopt},
    };
    for (const Case& c : cases) {
        Retailer r;
        r.answer(path, c.status, c.body);
        const auto refreshed = await(r.catalog.getMaterial(tverStore(), material));
        // Exactly one request is expected for the failing rows too, so a refused answer is not
        // asked for again.
        ASSERT_EQ(r.fake.requests.size(), 1) << c.what;
        EXPECT_EQ(QUrlQuery(r.fake.last().query).queryItemValue(QStringLiteral("baseStore"), QUrl::FullyDecoded),
            QStringLiteral("tver store"));
        if (!c.expected) {
            EXPECT_FALSE(refreshed) << c.what;
            // The checks below read the refreshed material, which this row does not have.
            continue;
        }
        ASSERT_TRUE(refreshed) << c.what;
        EXPECT_EQ(refreshed->title, std::get<0>(*c.expected)) << c.what;
        EXPECT_EQ(refreshed->uri, std::get<1>(*c.expected)) << c.what;
        EXPECT_EQ(refreshed->price, std::get<2>(*c.expected)) << c.what;
        // The answers carry neither id nor code, so both must be taken over from the old material.
        EXPECT_EQ(refreshed->id, material.id) << c.what;
        EXPECT_EQ(refreshed->code, material.code) << c.what;
    }
}

TEST(CatalogSearchRepositoryTest, AMaterialRefreshWithoutCodeOrPathAsksNothingAndRaisesFailures)
{
    Retailer r;
    // Either field being empty stops the refresh before a request is made, and a code made of
    // spaces counts as empty.
    for (const auto& [code, uri] : {std::pair {"", "slug"}, {"101", ""}, {"  ", "slug"}}) {
        SettingMaterialFields fields;
        fields.code = QString::fromUtf8(code);
        fields.uri = QString::fromUtf8(uri);
        EXPECT_FALSE(await(r.catalog.getMaterial(tverStore(), SettingMaterialEntity(fields)))) << code << uri;
    }
    EXPECT_TRUE(r.fake.requests.isEmpty());

    SettingMaterialFields fields;
    fields.code = QStringLiteral("101");
    fields.uri = QStringLiteral("slug");
    const SettingMaterialEntity material(fields);
    const QString path = QStringLiteral("/occ/v2/kb/products/101");
    // A price of the wrong type is raised as an error, unlike a missing price, which quietly gives
    // nothing in the table above.
    r.answer(path, 200, R"({"name":"New","price":{"value":"cheap"}})");
    EXPECT_THROW(await(r.catalog.getMaterial(tverStore(), material)), ClientError);
    r.answer(path, 200, R"(<html>)");
    EXPECT_THROW(await(r.catalog.getMaterial(tverStore(), material)), ClientError);
    // The scripted answer is cleared so that the fault alone decides the outcome; a broken
    // connection is a NetworkError, an unreadable answer a ClientError.
    r.fake.scripted.clear();
    r.fake.faults[path] = {FakeServer::Fault::Kind::Drop};
    EXPECT_THROW(await(r.catalog.getMaterial(tverStore(), material)), NetworkError);
    r.fake.faults.clear();
    // The price is valid, so the delay is the only thing that can make this call fail.
    r.answer(path, 200, R"({"price":{"value":1}})", 8000);
    // A try block is used instead of EXPECT_THROW because the kind of the error is checked as
    // well. ADD_FAILURE is reached only when the call returns normally.
    try {
        await(r.catalog.getMaterial(tverStore(), material));
        ADD_FAILURE() << "the time-out was not raised";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::timeOut);
    }
}
