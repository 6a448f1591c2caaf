/*
 * Finds cities by text and works out which base store serves a city or a point. Text search uses
 * the local directory, while store lookups go over HTTP: resolveStore takes the city's own
 * coordinates or first asks the server for a city of the same name, and requestBaseStore turns
 * coordinates into a store. One deadline, set in lookUpBaseStoreForCity, is handed through these
 * steps so that both requests share it. Exceptions on that path end as a flag in the lookup;
 * citySearch and defineBaseStore pass theirs on.
 */
#include "data/internet_storage_impl/city_search_repository_impl.h"

#include "data/models/base_store_result_model.h"
#include "data/sqlite/cities_database.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "ground/dev_log.h"
#include "ground/json_keys.h"
#include "ground/outside_json.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {
const QString kCitySearchRepositoryTag = QStringLiteral("CitySearchRepository");

// The time a request may still take: none when the resolution has no limit; a
// limit already passed is a time-out.
int remainingMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return 0;
    // With a limit of 15000 ms of which 4000 are used, the next request gets 11000. A spent limit
    // must throw, because passing on 0 would mean no limit at all.
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        throw NetworkError(QStringLiteral("The store lookup took too long"), NetworkError::Kind::timeOut);
    return static_cast<int>(left);
}

QString headersText(const ServerExchange::Headers& headers)
{
    QStringList lines;
    for (const auto& [name, value] : headers)
        lines << QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value);
    return lines.join(QStringLiteral(", "));
}
} // namespace

CitySearchRepositoryImpl::CitySearchRepositoryImpl(const QString& commerceUrl, const QString& siteOrigin,
    std::shared_ptr<CitiesDatabase> places, CitySearchResultMapper citySearchMapper,
    BaseStoreResultMapper baseStoreMapper, int storeTimeoutMs)
    : m_exchange(commerceUrl, ServerExchange::Root::asGiven)
    , m_siteOrigin(siteOrigin)
    , m_places(std::move(places))
    , m_citySearchMapper(std::move(citySearchMapper))
    , m_baseStoreMapper(std::move(baseStoreMapper))
    , m_storeTimeoutMs(storeTimeoutMs)
{
}

ServerExchange::Headers CitySearchRepositoryImpl::headers() const
{
    // The referer is the origin plus a slash, so the origin has to be given without one.
    const QByteArray origin = m_siteOrigin.toUtf8();
    return {{"Accept", "application/json, text/plain, */*"}, {"Accept-Language", "ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7"},
        {"Content-Type", "application/json; charset=UTF-8"}, {"Origin", origin}, {"Referer", origin + "/"},
        {"User-Agent",
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/131.0.0.0 Safari/537.36"},
        {"sec-ch-ua", R"("Google Chrome";v="131", "Chromium";v="131", "Not_A Brand";v="24")"},
        {"sec-ch-ua-mobile", "?0"}, {"sec-ch-ua-platform", R"("macOS")"}, {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"}, {"sec-fetch-site", "same-site"}};
}

QCoro::Task<std::vector<CityEntity>> CitySearchRepositoryImpl::citySearch(QString text)
{
    // The directory is kept alive by this task, whatever happens to the repository.
    std::shared_ptr<CitiesDatabase> places = m_places;
    try {
        std::vector<CityEntity> cities = co_await places->search(text);
        co_return cities;
    } catch (const std::exception& error) {
        devLog(kCitySearchRepositoryTag, QStringLiteral("local citySearch error: ") + QString::fromUtf8(error.what()));
        // Rethrown so that a failed search is not mistaken for one that found no city.
        throw;
    }
}

// Drops the failed flag, so no store and a failed lookup look the same here. Call
// lookUpBaseStoreForCity when the difference matters.
QCoro::Task<std::optional<BaseStoreResultEntity>> CitySearchRepositoryImpl::defineBaseStoreForCity(CityEntity city)
{
    const BaseStoreLookup lookup = co_await lookUpBaseStoreForCity(std::move(city));
    co_return lookup.store;
}

QCoro::Task<BaseStoreLookup> CitySearchRepositoryImpl::lookUpBaseStoreForCity(CityEntity city)
{
    BaseStoreLookup lookup;
    try {
        // The clock starts once, before the first request, so a slow city lookup leaves less time
        // for the store request.
        const QDeadlineTimer deadline(m_storeTimeoutMs);
        lookup.store = co_await resolveStore(std::move(city), deadline);
    } catch (const std::exception& error) {
        devLog(kCitySearchRepositoryTag,
            QStringLiteral("defineBaseStoreForCity error: ") + QString::fromUtf8(error.what()));
        // Set for time-outs, network errors and an unreadable city answer. A status other than 200
        // and an unreadable store answer come back as no store without an exception, so they do
        // not set it.
        lookup.failed = true;
    }
    co_return lookup;
}

QCoro::Task<std::optional<BaseStoreResultEntity>> CitySearchRepositoryImpl::defineBaseStore(Coords coords)
{
    // This request has no deadline, and an error while sending it reaches the caller.
    const QDeadlineTimer noLimit(QDeadlineTimer::Forever);
    std::optional<BaseStoreResultEntity> store = co_await requestBaseStore(coords, noLimit);
    co_return store;
}

bool CitySearchRepositoryImpl::hasCoords(const Coords& coords)
{
    // Values within 0.0001 of zero count as unset, as do NaN and infinity. One usable value is
    // enough: (0, 37.6) has coordinates, (0, 0) has not.
    const auto away = [](double value) { return std::isfinite(value) && std::abs(value) > 0.0001; };
    return away(coords.lat) || away(coords.lon);
}

QString CitySearchRepositoryImpl::fold(const QString& text)
{
    // Lower case comes first, so that a capital Ё is replaced as well: " Орёл " and "ОРЕЛ" both
    // become "орел".
    return text.trimmed().toLower().replace(QStringLiteral("ё"), QStringLiteral("е"));
}

// Names must be equal after folding; the region only chooses between several cities of one name.
// The result is a copy, so the pointers into remote do not outlive the call.
std::optional<CityEntity> CitySearchRepositoryImpl::matchRemoteCity(
    const std::vector<CityEntity>& remote, const CityEntity& city)
{
    const QString name = fold(city.name);
    if (name.isEmpty())
        return std::nullopt;
    std::vector<const CityEntity*> candidates;
    for (const CityEntity& candidate : remote)
        if (fold(candidate.name) == name)
            candidates.push_back(&candidate);
    if (candidates.empty())
        return std::nullopt;
    const QString region = fold(city.region);
    if (candidates.size() > 1 && !region.isEmpty()) {
        for (const CityEntity* candidate : candidates) {
            const QString candidateRegion = fold(candidate->region);
            // Every string contains the empty one, so a candidate without a region would match any
            // region if it were not skipped.
            if (candidateRegion.isEmpty())
                continue;
            // Either text may be the longer: "московская" matches "московская область" and the
            // other way round.
            if (candidateRegion.contains(region) || region.contains(candidateRegion))
                return *candidate;
        }
    }
    // A single candidate is taken whatever its region; among several, the first in the given order
    // is used when no region fits.
    return *candidates.front();
}

QCoro::Task<std::optional<BaseStoreResultEntity>> CitySearchRepositoryImpl::resolveStore(
    CityEntity city, QDeadlineTimer deadline)
{
    // Known coordinates save the city lookup, which is otherwise needed only to find them.
    if (hasCoords(city.coords)) {
        std::optional<BaseStoreResultEntity> store = co_await requestBaseStore(city.coords, deadline);
        co_return store;
    }
    const QString name = city.name.trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    // The deadline is passed by value, yet it holds a fixed end point, so the copies run out at
    // the same moment.
    const std::vector<CityEntity> remote = co_await searchCitiesRemote(name, deadline);
    const std::optional<CityEntity> match = matchRemoteCity(remote, city);
    if (!match || !hasCoords(match->coords))
        co_return std::nullopt;
    std::optional<BaseStoreResultEntity> store = co_await requestBaseStore(match->coords, deadline);
    co_return store;
}

QCoro::Task<std::vector<CityEntity>> CitySearchRepositoryImpl::searchCitiesRemote(QString name, QDeadlineTimer deadline)
{
    ServerExchange::Request request;
    request.method = "GET";
    request.path = QStringLiteral("geo/search_city?query=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    request.headers = headers();
    request.totalTimeoutMs = remainingMs(deadline);
    devLog(kCitySearchRepositoryTag, QStringLiteral("remote city lookup: ") + m_exchange.apiRoot() + request.path);
    const ServerExchange::Answer answer = co_await m_exchange.send(std::move(request));
    devLog(kCitySearchRepositoryTag, QStringLiteral("remote city status: %1").arg(answer.status));
    devLog(kCitySearchRepositoryTag, QStringLiteral("remote city body: ") + QString::fromUtf8(answer.body));
    std::vector<CityEntity> cities;
    // A refused status counts as no cities found, while a body without "data" throws and so marks
    // the lookup as failed.
    if (answer.status != 200)
        co_return cities;
    const OutsideJson::Json json = OutsideJson::parse(answer.body);
    if (!json.is_object() || !json.contains("data"))
        throw WireReadError("The city search answer has no \"data\"");
    const CitySearchResultModel model = CitySearchResultModel::fromJson(json.at("data"));
    cities = m_citySearchMapper.map(model)->items;
    co_return cities;
}

QCoro::Task<std::optional<BaseStoreResultEntity>> CitySearchRepositoryImpl::requestBaseStore(
    Coords coords, QDeadlineTimer deadline)
{
    const QString body = WireJson::dump(coords.toJson());
    ServerExchange::Request request;
    request.method = "POST";
    request.path = QStringLiteral("geo/define_base_store");
    request.headers = headers();
    request.body = body.toUtf8();
    request.totalTimeoutMs = remainingMs(deadline);
    devLog(kCitySearchRepositoryTag,
        QStringLiteral("defineBaseStore request: ") + m_exchange.apiRoot() + request.path + QStringLiteral(" body=")
            + body);
    const ServerExchange::Answer answer = co_await m_exchange.send(std::move(request));
    devLog(kCitySearchRepositoryTag, QStringLiteral("defineBaseStore status: %1").arg(answer.status));
    devLog(kCitySearchRepositoryTag, QStringLiteral("defineBaseStore headers: ") + headersText(answer.headers));
    devLog(kCitySearchRepositoryTag, QStringLiteral("defineBaseStore body: ") + QString::fromUtf8(answer.body));
    if (answer.status != 200)
        co_return std::nullopt;
    // Only reading the answer is guarded here. Time-outs and network errors from the steps above
    // leave the method, whereas an unreadable body is logged and counts as no store.
    try {
        const OutsideJson::Json json = OutsideJson::parse(answer.body);
        if (!json.is_object() || !json.contains("data"))
            throw WireReadError("The base-store answer has no \"data\"");
        std::optional<BaseStoreResultEntity> store
            = m_baseStoreMapper.map(BaseStoreResultModel::fromJson(json.at("data")));
        co_return store;
    } catch (const std::exception& error) {
        devLog(kCitySearchRepositoryTag,
            QStringLiteral("defineBaseStore parse error: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}
