#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"
#include "ui/widgets/page.h"

#include <memory>
#include <optional>

class CityBloc;
class CityStoreLine;
class CityTypeAhead;
class CountryService;
class MyButton;
class QLabel;
class QStackedLayout;
class QWidget;
class SpecializationBlock;

// The last step of the first start ("city_first_time_choice"). In Russia the
// contractor chooses a specialisation and a city, whose retailer store fixes the
// prices; the three are stored before the login screen. Elsewhere a short notice
// gives way to the login screen and nothing is stored.
class CityFirstTimeChoicePage : public Page {
    Q_OBJECT
public:
    enum class Step { Determining, International, Choice };

    // Without a service the container's CountryService answers.
    explicit CityFirstTimeChoicePage(std::shared_ptr<CountryService> countries = {}, QWidget* parent = nullptr);
    ~CityFirstTimeChoicePage() override;
    void retranslate() override;

    Step step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    CityTypeAhead* cityField() const { return m_city; }
    SpecializationBlock* specialization() const { return m_specialization; }
    QLabel* storeLine() const;
    MyButton* startButton() const { return m_start; }

    // A place chosen from the suggestions: its store is looked up.
    QCoro::Task<> onCityChosen(CityEntity city);
    // Stores the choices and opens the login screen.
    QCoro::Task<> onStart();

private:
    void start();
    QCoro::Task<> checkCountry();
    void showStep(Step step);
    void showStore();
    bool canStart() const;
    void refreshStart();
    void openLogin();
    QWidget* buildDetermining();
    QWidget* buildInternational();
    QWidget* buildChoice();

    std::shared_ptr<CountryService> m_countries;
    std::shared_ptr<CityBloc> m_bloc;
    bool m_started = false;
    Step m_step = Step::Determining;
    bool m_busy = false;
    std::optional<CityEntity> m_selected;
    std::optional<BaseStoreResultEntity> m_storeResult;
    // The last lookup could not ask the retailer (as against: no store for the city).
    bool m_storeLookupFailed = false;

    QStackedLayout* m_stack = nullptr;
    QLabel* m_determining = nullptr;
    QLabel* m_internationalTitle = nullptr;
    QLabel* m_internationalLine = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_cityLabel = nullptr;
    SpecializationBlock* m_specialization = nullptr;
    CityTypeAhead* m_city = nullptr;
    CityStoreLine* m_store = nullptr;
    MyButton* m_start = nullptr;
};
