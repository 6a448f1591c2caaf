#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"
#include "state_holder/bloc.h"

#include <memory>
#include <optional>
#include <variant>

class CitySearchRepository;
class PreferenceStorage;

struct CitySelectedInitEvent { };
using CityEvent = std::variant<CitySelectedInitEvent>;

struct CityInitial { };
struct CitySelectedInitState {
    std::optional<CityEntity> city;
    std::optional<BaseStoreResultEntity> store;
};
using CityBlocState = std::variant<CityInitial, CitySelectedInitState>;

// The stored city and retailer store of the city settings; screens reach the city
// search and the preferences through it.
class CityBloc : public Bloc<CityEvent, CityBlocState> {
    Q_OBJECT
public:
    CityBloc(std::shared_ptr<CitySearchRepository> search, std::shared_ptr<PreferenceStorage> preferences,
        QObject* parent = nullptr);

    CitySearchRepository& search() const { return *m_search; }
    PreferenceStorage& preferences() const { return *m_preferences; }

    // Trimmed, lower case, "ё" as "е": two names are one city when these agree.
    static QString foldName(const QString& name);

protected:
    QCoro::Task<> onEvent(CityEvent event) override;

private:
    friend class Bloc<CityEvent, CityBlocState>;
    QCoro::Task<> on(CitySelectedInitEvent e);

    std::shared_ptr<CitySearchRepository> m_search;
    std::shared_ptr<PreferenceStorage> m_preferences;
};
