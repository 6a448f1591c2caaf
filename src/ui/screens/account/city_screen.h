#pragma once

#include "bloc/city/city_bloc.h"
#include "ui/widgets/page.h"

#include <memory>

class AppBar;
class CityStoreLine;
class CityTypeAhead;
class QComboBox;
class QLabel;
class QLineEdit;
class SpecializationBlock;
class TypeAheadField;

// The city (which fixes the retailer's store and prices) and the contractor's
// specialisation.
class CityScreen : public Page {
    Q_OBJECT
public:
    explicit CityScreen(QWidget* parent = nullptr);
    ~CityScreen() override;
    void retranslate() override;
    QCoro::Task<bool> willPop() override;

    TypeAheadField* cityField() const;
    QLabel* cityError() const;
    QLabel* storeMessage() const;
    QComboBox* specializations() const;
    QLineEdit* otherField() const;
    bool isBusy() const { return m_busy; }
    bool storeMessageShown() const { return m_storeMessage; }
    // Whether the stored specialisation has been read.
    bool specializationLoaded() const { return m_specializationLoaded; }

    QCoro::Task<> onCitySelected(CityEntity city);

private:
    void start();
    void onState();
    QCoro::Task<> loadSavedSpecialization();
    QCoro::Task<> persistSpecialization();
    void showStore();

    std::shared_ptr<CityBloc> m_bloc;
    bool m_started = false;
    std::optional<CityEntity> m_currentCity;
    std::optional<BaseStoreResultEntity> m_currentStore;
    bool m_storeMessage = true;
    // The last lookup could not ask the retailer (as against: no store for the city).
    bool m_storeLookupFailed = false;
    bool m_busy = false;
    bool m_specializationLoaded = false;

    AppBar* m_bar = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_hint = nullptr;
    CityTypeAhead* m_city = nullptr;
    CityStoreLine* m_store = nullptr;
    SpecializationBlock* m_specialization = nullptr;
};
