/*
 * Asks a store's catalogue for products in two ways: by free text for a list, and by code to
 * refresh one stored material. Both methods build their path with a static helper, wrap it with
 * request and treat a status other than 200 as no result. They differ on errors: getSearch logs
 * them and returns nothing, while getMaterial lets them reach the caller. The members set by the
 * constructor are all the state they share.
 */
#include "data/internet_storage_impl/catalog_search_repository_impl.h"

#include "domain/internet_storage/tarvik_repository.h"
#include "ground/dev_log.h"
#include "ground/json_keys.h"
#include "ground/outside_json.h"

#include <QUrl>

#include <cmath>

#include <nlohmann/json.hpp>

namespace {
const QString kCatalogSearchRepositoryTag = QStringLiteral("CatalogSearchRepository");

// Percent-encoding yields plain ASCII, so reading it as Latin-1 loses nothing. A space becomes
// %20, and a slash becomes %2F unless keep names it.
QString encoded(const QString& text, const QByteArray& keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

// Ends both paths and has no leading ampersand, so the text before it must close with one.
QString storeQuery(const BaseStoreResultEntity& store)
{
    return QStringLiteral("lang=ru&curr=RUB&deviceType=desktop&baseStore=") + encoded(store.point.slug);
}
} // namespace

CatalogSearchRepositoryImpl::CatalogSearchRepositoryImpl(
    const QString& catalogUrl, ItemsSearchMapper mapper, int productTimeoutMs)
    : m_exchange(catalogUrl, ServerExchange::Root::asGiven)
    , m_mapper(std::move(mapper))
    , m_productTimeoutMs(productTimeoutMs)
{
}

ServerExchange::Request CatalogSearchRepositoryImpl::request(QString path) const
{
    ServerExchange::Request request;
    request.method = "GET";
    request.path = std::move(path);
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}};
    request.totalTimeoutMs = m_productTimeoutMs;
    return request;
}

// The field list is written already encoded, with %2C for each comma; only the query and the slug
// still go through encoded.
QString CatalogSearchRepositoryImpl::searchPath(const BaseStoreResultEntity& store, const QString& text)
{
    // The query is encoded as a URI component: letters, digits and -_.!~*'() stay.
    return QStringLiteral(
               "products/search?fields=algorithmsForAddingRelatedProducts%2CcategoryCode%2Cproducts(code%2Cslug%2C"
               "dealType%2Cname%2Cunit%2Cunits(FULL)%2CunitPrices(FULL)%2CavailableInStores(FULL)%2Cbadges(DEFAULT)"
               "%2Cmultiunit%2Cprice(FULL)%2CcrossedPrice(FULL)%2CtransitPrice(FULL)%2CpersonalPrice(FULL)%2C"
               "images(DEFAULT)%2Cstock(FULL)%2CmarketingAttributes%2CisArchive%2Ccategories(FULL))%2Cfacets%2C"
               "breadcrumbs%2Cpagination(DEFAULT)%2Csorts(DEFAULT)%2Cbanners(FULL)%2CfreeTextSearch%2CcurrentQuery"
               "%2CkeywordRedirectUrl&query=")
        + encoded(text, "!*'()") + QStringLiteral("&currentPage=0&pageSize=18&enrich=10&referenceType=SIMILAR&")
        + storeQuery(store);
}

QString CatalogSearchRepositoryImpl::materialPath(const BaseStoreResultEntity& store, const QString& code)
{
    // No extra characters are kept here, so a slash in the code cannot split the path into another
    // segment.
    return QStringLiteral("products/") + encoded(code)
        + QStringLiteral(
            "?fields=dealType,name,slug,averageRating,badges(DEFAULT),stock(DEFAULT),unitPrices(FULL),"
            "availableForPickup,code,unit,multiunit,url,price(FULL),crossedPrice(FULL),transitPrice(FULL),"
            "personalPrice(FULL),transitUnit(FULL),numberOfReviews,manufacturer,categories(FULL),priceRange,"
            "multidimensional,configuratorType,configurable,tags,images(FULL),marketingAttributes,certificates,"
            "isArchive&")
        + storeQuery(store);
}

QCoro::Task<std::optional<ItemsSearchEntity>> CatalogSearchRepositoryImpl::getSearch(
    BaseStoreResultEntity store, QString text)
{
    // The length is counted in UTF-16 units: "ab" is turned away without a request and "abc" is
    // sent.
    if (text.size() < kMinQueryLength)
        co_return std::nullopt;
    // The block covers sending, parsing and mapping, so to the caller a failed search looks like
    // one without a result. A thrown error leaves a log line; a refused status does not.
    try {
        ServerExchange::Request search = request(searchPath(store, text));
        const ServerExchange::Answer answer = co_await m_exchange.send(std::move(search));
        if (answer.status != 200)
            co_return std::nullopt;
        const ItemsSearchModel model = ItemsSearchModel::fromJson(OutsideJson::parse(answer.body));
        std::optional<ItemsSearchEntity> items = m_mapper.map(model);
        co_return items;
    } catch (const std::exception& error) {
        devLog(kCatalogSearchRepositoryTag, QStringLiteral("getSearch error: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

// The material is taken by value and changed only after every check has passed, so the caller
// never gets one that is half updated.
QCoro::Task<std::optional<SettingMaterialEntity>> CatalogSearchRepositoryImpl::getMaterial(
    BaseStoreResultEntity store, SettingMaterialEntity material)
{
    const QString code = material.code.value_or(QString()).trimmed();
    // Both a code and a uri are required, though the request itself is built from the code alone.
    if (code.isEmpty() || material.uri.value_or(QString()).isEmpty())
        co_return std::nullopt;
    ServerExchange::Request product = request(materialPath(store, code));
    const ServerExchange::Answer answer = co_await m_exchange.send(std::move(product));
    if (answer.status != 200)
        co_return std::nullopt;
    std::optional<QString> name;
    std::optional<QString> slug;
    std::optional<double> price;
    try {
        const OutsideJson::Json json = OutsideJson::parse(answer.body);
        constexpr char kRecord[] = "product";
        WireJson::requireObject(json, kRecord);
        // A missing or null price leaves the value unset, so the call ends below without a result
        // and not with an exception.
        auto priceObject = json.find("price");
        if (priceObject != json.end() && !priceObject->is_null()) {
            WireJson::requireObject(*priceObject, "product.price");
            price = WireJson::readReal(*priceObject, "value", "product.price");
        }
        name = WireJson::readText(json, "name", kRecord);
        slug = WireJson::readText(json, "slug", kRecord);
    } catch (const std::exception& error) {
        throw ClientError(QStringLiteral("Unreadable product answer: ") + QString::fromUtf8(error.what()));
    }
    // Zero is accepted as a price; with a negative, infinite or missing one nothing is returned,
    // not even a new name.
    if (!price || !std::isfinite(*price) || *price < 0.0)
        co_return std::nullopt;
    // A value the answer lacks never blanks the stored one.
    material.price = *price;
    if (name && !name->isEmpty())
        material.title = *name;
    if (slug && !slug->isEmpty())
        material.uri = *slug;
    co_return material;
}
