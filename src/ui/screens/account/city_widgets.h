#pragma once

#include "domain/entities/base_store_result_entity.h"
#include "domain/entities/city_entity.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class CitySearchRepository;
class QComboBox;
class QLabel;
class QLineEdit;
class TypeAheadField;

// The city field of the city pages: places suggested as the user types (the name
// with its location under it), "Select city" under the field while it is empty.
class CityTypeAhead : public QWidget {
    Q_OBJECT
public:
    explicit CityTypeAhead(QWidget* parent = nullptr);

    void setSearch(std::shared_ptr<CitySearchRepository> search);
    // Called with the place the user picks from the list.
    void setOnChosen(std::function<void(const CityEntity&)> onChosen);
    void retranslate(const AppLocalizations& l10n);

    void setCityName(const QString& name);
    QString text() const;
    // While busy the field takes no input.
    void setBusy(bool busy);

    TypeAheadField* typeAhead() const { return m_field; }
    QLabel* error() const { return m_error; }

private:
    void showError();

    std::shared_ptr<CitySearchRepository> m_search;
    std::function<void(const CityEntity&)> m_onChosen;
    QHash<QString, CityEntity> m_suggested;
    QString m_errorText;
    TypeAheadField* m_field = nullptr;
    QLabel* m_error = nullptr;
};

// The specialisation choice: the 18 titles of the language in use, and for "other"
// a field of the user's own text.
class SpecializationBlock : public QWidget {
    Q_OBJECT
public:
    explicit SpecializationBlock(QWidget* parent = nullptr);

    void retranslate(const AppLocalizations& l10n);
    // Selects the stored value: a title of the list, or "other" with the text in
    // its field (a text of the user's own, or a title saved in another language).
    void load(const std::optional<QString>& stored, const AppLocalizations& l10n);
    // The value to store: the selected title, or the "other" text; nothing when
    // "other" is left empty or nothing is selected.
    std::optional<QString> value() const;

    // Called when a title other than "other" is chosen, and when the "other" text
    // is finished.
    void setOnChanged(std::function<void()> onChanged);

    QComboBox* list() const { return m_list; }
    QLineEdit* otherField() const { return m_other; }

private:
    void choose(int index);

    std::function<void()> m_onChanged;
    QString m_selected;
    bool m_isOther = false;
    QLabel* m_title = nullptr;
    QComboBox* m_list = nullptr;
    QLineEdit* m_other = nullptr;
};

// The line under a city field that tells whose prices will be shown: a spinner with
// "loading" while the store is looked up, nothing without a store, the store's name in
// green inside its delivery zone and in orange with a warning outside it.
class CityStoreLine : public QWidget {
    Q_OBJECT
public:
    explicit CityStoreLine(QWidget* parent = nullptr);

    void showLoading(const QString& loadingText);
    // `prices` is the sentence naming the store; `outsideZoneNote`, when not empty,
    // stands before it outside the delivery zone.
    void showStore(
        const std::optional<BaseStoreResultEntity>& store, const QString& prices, const QString& outsideZoneNote = {});
    // Why no store is shown for the chosen city.
    void showNoStore(const QString& why);

    QLabel* label() const { return m_text; }

private:
    void setColour(const QColor& colour);

    QWidget* m_spinner = nullptr;
    QLabel* m_text = nullptr;
};
