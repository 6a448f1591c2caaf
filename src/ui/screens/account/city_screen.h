#pragma once

#include "bloc/city/city_bloc.h"
#include "ui/widgets/page.h"

#include <QHash>

#include <memory>

class AppBar;
class QComboBox;
class QLabel;
class QLineEdit;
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

    TypeAheadField* cityField() const { return m_city; }
    QLabel* cityError() const { return m_cityError; }
    QLabel* storeMessage() const { return m_store; }
    QComboBox* specializations() const { return m_specialization; }
    QLineEdit* otherField() const { return m_other; }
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
    void chooseSpecialization(int index);
    void showStore();
    void showCityError();

    std::shared_ptr<CityBloc> m_bloc;
    bool m_started = false;
    std::optional<CityEntity> m_currentCity;
    std::optional<BaseStoreResultEntity> m_currentStore;
    bool m_storeMessage = true;
    bool m_busy = false;
    bool m_specializationLoaded = false;
    QString m_selected;
    bool m_isOther = false;
    QHash<QString, CityEntity> m_suggested;

    AppBar* m_bar = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_hint = nullptr;
    TypeAheadField* m_city = nullptr;
    QLabel* m_cityError = nullptr;
    QWidget* m_storeRow = nullptr;
    QWidget* m_storeSpinner = nullptr;
    QLabel* m_store = nullptr;
    QLabel* m_specializationTitle = nullptr;
    QComboBox* m_specialization = nullptr;
    QLineEdit* m_other = nullptr;
};
