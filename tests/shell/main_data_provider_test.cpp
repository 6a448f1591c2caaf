/*
 * Checks how company and details values reach the stored settings record through MainDataProvider,
 * and how PreferencesCubit fills in a default unit. Each test builds its own FreshPreferences, so
 * no stored value passes from one to the next. The provider tests save one group of fields, read
 * the whole record back and look for the other group, both in sequence and with two saves under
 * way at once.
 */
#include "fresh_preferences.h"

#include "await_task.h"
#include "cubit/preferences/preferences_cubit.h"
#include "domain/repositories/main_data_provider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
CompanyValues company()
{
    CompanyValues v;
    v.title = QStringLiteral("Ремонт+");
    v.address = QStringLiteral("Казань");
    v.logo = QStringLiteral("logo.png");
    v.phone = QStringLiteral("+7");
    return v;
}
DetailsValues details()
{
    DetailsValues v;
    v.inn = QStringLiteral("7700000000");
    v.bank = QStringLiteral("Банк");
    return v;
}

// QCoro tasks start running when called, so the second save begins before the first is awaited.
// Awaiting each call on its own line would run them in turn and lose the overlap.
QCoro::Task<> both(MainDataProvider* provider)
{
    auto first = provider->saveCompany(company());
    auto second = provider->saveDetails(details());
    co_await std::move(first);
    co_await std::move(second);
}
} // namespace

TEST(MainDataProviderTest, SavesKeepTheOtherFields)
{
    FreshPreferences prefs;
    MainDataProvider provider(prefs.storage());
    await(provider.saveCompany(company()));
    await(provider.saveDetails(details()));
    SettingsEntity s = await(provider.getSettings());
    EXPECT_EQ(s.title, QStringLiteral("Ремонт+"));
    EXPECT_EQ(s.address, QStringLiteral("Казань"));
    EXPECT_EQ(s.logo, QStringLiteral("logo.png"));
    EXPECT_EQ(s.inn, QStringLiteral("7700000000"));

    // This save meets a record that already holds details: the title changes, while inn and bank
    // must come from what is stored.
    CompanyValues changed = company();
    changed.title = QStringLiteral("Новое");
    await(provider.saveCompany(changed));
    s = await(provider.getSettings());
    EXPECT_EQ(s.title, QStringLiteral("Новое"));
    EXPECT_EQ(s.inn, QStringLiteral("7700000000"));
    EXPECT_EQ(s.bank, QStringLiteral("Банк"));
}

TEST(MainDataProviderTest, OverlappingSavesBothLand)
{
    FreshPreferences prefs;
    MainDataProvider provider(prefs.storage());
    // Attached before the saves start, so the expected count of 2 means one signal per save, with
    // none merged.
    QSignalSpy spy(&provider, &MainDataProvider::changed);
    await(both(&provider));
    const SettingsEntity s = await(provider.getSettings());
    EXPECT_EQ(s.title, QStringLiteral("Ремонт+"));
    EXPECT_EQ(s.inn, QStringLiteral("7700000000"));
    EXPECT_EQ(spy.count(), 2);
}

TEST(MainDataProviderTest, ListenersHearBeforeTheRecordIsStored)
{
    FreshPreferences prefs;
    MainDataProvider provider(prefs.storage());
    // Starts as true so that the test also fails if the signal never fires.
    bool storedAtNotification = true;
    QObject::connect(&provider, &MainDataProvider::changed,
        [&] { storedAtNotification = prefs.store->containsKey(QStringLiteral("settings")); });
    await(provider.saveCompany(company()));
    EXPECT_FALSE(storedAtNotification);
    EXPECT_TRUE(prefs.store->containsKey(QStringLiteral("settings")));
}

TEST(PreferencesCubitTest, WritesTheDefaultUnitOnlyWhenMissing)
{
    FreshPreferences prefs;
    auto cubit = makeStateHolder<PreferencesCubit>(*prefs.store);
    EXPECT_EQ(cubit->state(), prefs.store.get());
    EXPECT_EQ(*prefs.store->getString(QStringLiteral("Unit")),
        QStringLiteral("{\"Unit\": \"Метры\", \"ShortName\": \"м.\", \"Multiplier\" : 1}"));

    // A separate store is needed, because the first one now holds the default unit.
    FreshPreferences other;
    const QString mm = QStringLiteral("{\"Unit\": \"Миллиметры\", \"ShortName\": \"мм.\", \"Multiplier\" : 1000}");
    other.store->writeString(QStringLiteral("Unit"), mm);
    auto second = makeStateHolder<PreferencesCubit>(*other.store);
    EXPECT_EQ(*other.store->getString(QStringLiteral("Unit")), mm);
}
