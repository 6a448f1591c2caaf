#pragma once

#include "domain/entities/settings_entity.h"
#include "ground/async_mutex.h"

#include <QObject>

#include <QCoroTask>

#include <memory>

class PreferenceStorage;

// The company details as entered on the company screen.
struct CompanyValues {
    QString about;
    QString address;
    QString email;
    QString format;
    QString instagram;
    QString logo;
    QString phone;
    QString responsiblePerson;
    QString telegram;
    QString title;
    QString vkontakte;
    QString whatsapp;
    QString years;
};

// The requisites as entered on the company details screen.
struct DetailsValues {
    QString bank;
    QString bik;
    QString corr;
    QString estimateSubTitle;
    QString estimateTitle;
    QString inn;
    QString kpp;
    QString ogrn;
    QString payment;
};

// The root change notifier through which the company screens read and store the
// company record ("settings"). It keeps no copy: every call reads the store afresh.
//
// Saves are serialised: a save reads, changes and writes the record while holding
// the provider's lock, so two overlapping saves both land (the company fields of
// one and the requisites of the other), rather than the later write dropping the
// fields of the earlier one.
class MainDataProvider : public QObject {
    Q_OBJECT
public:
    // The storage is required (std::invalid_argument otherwise).
    explicit MainDataProvider(std::shared_ptr<PreferenceStorage> storage, QObject* parent = nullptr);
    ~MainDataProvider() override;

    QCoro::Task<SettingsEntity> getSettings();
    // Notifies the listeners, then stores the record; completes when the store has it.
    QCoro::Task<> saveSettings(SettingsEntity settings);
    // Replaces the thirteen company fields of the stored record; the rest stay.
    QCoro::Task<> saveCompany(CompanyValues values);
    // Replaces the nine requisite fields of the stored record; the rest stay.
    QCoro::Task<> saveDetails(DetailsValues values);
    // These two are the user's changes: each marks the details for the next upload
    // once they are stored (saveSettings, the sync's own write, does not).

Q_SIGNALS:
    // The listeners' notification: a record is about to be stored.
    void changed();

private:
    QCoro::Task<> store(SettingsEntity settings);
    QCoro::Task<> markForUpload();

    std::shared_ptr<PreferenceStorage> m_storage;
    AsyncMutex m_saveLock;
};
