/*
 * Reads and writes the settings through the preference storage and signals changes to listeners.
 * The three save methods take the same lock and pass the whole record to store(), which emits
 * changed() and writes it. saveCompany and saveDetails each replace only their own fields in a
 * freshly read record, then mark it for upload.
 */
#include "domain/repositories/main_data_provider.h"

#include "domain/repositories/preference_storage/preference_storage.h"

#include <stdexcept>

#include <QPointer>

MainDataProvider::MainDataProvider(std::shared_ptr<PreferenceStorage> storage, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
{
    if (!m_storage)
        throw std::invalid_argument("MainDataProvider needs a preference storage");
}

MainDataProvider::~MainDataProvider() = default;

QCoro::Task<SettingsEntity> MainDataProvider::getSettings()
{
    // The local copy of the shared pointer lives in the coroutine frame, so the storage outlasts
    // the suspension even if this object is destroyed meanwhile.
    auto storage = m_storage;
    co_return co_await storage->getSettings();
}

// Takes no lock itself: the save methods call it with m_saveLock held.
QCoro::Task<> MainDataProvider::store(SettingsEntity settings)
{
    Q_EMIT changed();
    auto storage = m_storage;
    co_await storage->setSettings(std::move(settings));
}

QCoro::Task<> MainDataProvider::saveSettings(SettingsEntity settings)
{
    auto guard = co_await m_saveLock.lock();
    co_await store(std::move(settings));
}

QCoro::Task<> MainDataProvider::saveCompany(CompanyValues v)
{
    // Held from the read to the last write; otherwise two saves could read the same record and the
    // later write would undo the earlier one's fields.
    auto guard = co_await m_saveLock.lock();
    auto storage = m_storage;
    SettingsEntity settings = co_await storage->getSettings();
    settings.about = v.about;
    settings.address = v.address;
    settings.email = v.email;
    settings.format = v.format;
    settings.instagram = v.instagram;
    settings.logo = v.logo;
    settings.phone = v.phone;
    settings.responsiblePerson = v.responsiblePerson;
    settings.telegram = v.telegram;
    settings.title = v.title;
    settings.vkontakte = v.vkontakte;
    settings.whatsapp = v.whatsapp;
    settings.years = v.years;
    co_await store(std::move(settings));
    co_await markForUpload();
}

QCoro::Task<> MainDataProvider::saveDetails(DetailsValues v)
{
    auto guard = co_await m_saveLock.lock();
    auto storage = m_storage;
    SettingsEntity settings = co_await storage->getSettings();
    settings.bank = v.bank;
    settings.bik = v.bik;
    settings.corr = v.corr;
    settings.estimateSubTitle = v.estimateSubTitle;
    settings.estimateTitle = v.estimateTitle;
    settings.inn = v.inn;
    settings.kpp = v.kpp;
    settings.ogrn = v.ogrn;
    settings.payment = v.payment;
    co_await store(std::move(settings));
    // Comes after the write, so a store() that throws leaves the upload flag as it was.
    co_await markForUpload();
}

QCoro::Task<> MainDataProvider::markForUpload()
{
    auto storage = m_storage;
    co_await storage->set(PreferenceKeys::settingsUploadPending, true);
}
