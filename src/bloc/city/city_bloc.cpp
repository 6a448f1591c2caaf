/*
 * Answers the init event by reading the stored city, then the stored base store, and emitting both
 * in one state. Either may be empty. It also folds city names for comparison.
 */
#include "bloc/city/city_bloc.h"

#include "domain/internet_storage/city_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"

CityBloc::CityBloc(
    std::shared_ptr<CitySearchRepository> search, std::shared_ptr<PreferenceStorage> preferences, QObject* parent)
    : Bloc(CityInitial {}, parent)
    , m_search(std::move(search))
    , m_preferences(std::move(preferences))
{
}

QString CityBloc::foldName(const QString& name)
{
    QString folded = name.trimmed().toLower();
    // Lowercasing first turns "Ё" into "ё", so one replacement covers both: " Орёл " becomes
    // "орел".
    folded.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    return folded;
}

QCoro::Task<> CityBloc::onEvent(CityEvent event)
{
    return dispatchEvent(this, std::move(event));
}

QCoro::Task<> CityBloc::on(CitySelectedInitEvent)
{
    std::optional<CityEntity> city = co_await m_preferences->getCity();
    std::optional<BaseStoreResultEntity> store = co_await m_preferences->getBaseStore();
    emitState(CitySelectedInitState {city, store});
}
