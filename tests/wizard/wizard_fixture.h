/*
 * Builds the catalogue rows and the database that wizard tests run on. The free functions make
 * entities in memory, enough for the static calculations, while WizardDb opens a fresh database,
 * empties its catalogue tables and creates a WizardCubit over it. Its add methods write through
 * the repositories and await each task, so a row is stored when the call returns. These writes go
 * past the cubit, so a test calls initialize() afterwards to bring the sections into its state.
 */
#pragma once

#include "await_task.h"
#include "storage_fixtures.h"

#include "fresh_preferences.h"

#include "cubit/wizard/wizard_cubit.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "state_holder/state_holder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace WizardFixture {

using TestAwait::await;

inline SettingApplicabilityEntity section(const QString& uuid, std::optional<QString> calc, qint64 sort = 0)
{
    return SettingApplicabilityEntity(QStringLiteral("Раздел ") + uuid, DateTimeValue::now(), sort, uuid, calc, 0);
}

// The optional priceExec stands before sill, so a caller that sets sill has to pass nullopt or a
// price for it.
inline SettingWorkEntity work(std::optional<qint64> id, std::optional<QString> uuid, qint64 measurement,
    std::optional<double> price, std::optional<double> priceExec = std::nullopt, qint64 sill = 0)
{
    SettingWorkFields f;
    f.id = id;
    f.uuid = uuid;
    f.title = QStringLiteral("Работа ") + uuid.value_or(QStringLiteral("?"));
    f.type = 0;
    f.measurement = measurement;
    f.price = price;
    f.priceExec = priceExec;
    f.sill = sill;
    f.isGroup = 0;
    return SettingWorkEntity(f);
}

// A wizard over a fresh database whose catalogue the test writes itself.
struct WizardDb {
    // Members are built in this order and destroyed in reverse. The cubit is made from the
    // provider and the storage, so it has to stay below both.
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    FreshPreferences prefs;
    std::shared_ptr<PreferenceStorageImpl> storage = prefs.storage();
    std::shared_ptr<WizardCubit> cubit = makeStateHolder<WizardCubit>(*provider, storage);

    WizardDb()
    {
        // Rows that point at others go first: norms before works and materials, works before
        // sections.
        for (const char* table :
            {"SettingWorkMaterial", "SettingWorkGroup", "SettingWork", "SettingMaterial", "SettingApplicability"})
            TestDatabase::exec(*provider, QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromLatin1(table)));
    }

    void addSection(const SettingApplicabilityEntity& s)
    {
        await(SettingApplicabilityRepository(*provider).createSettingsApplicability(s));
    }
    // The work as stored (with its row id).
    SettingWorkEntity addWork(const QString& sectionUuid, SettingWorkEntity w)
    {
        // A work belongs to its section by the section's uuid, not by a row id.
        w.applicability_uuid = sectionUuid;
        w = await(SettingWorkRepository(*provider).saveSettingWork(w));
        return w;
    }
    qint64 addMaterial(const QString& title, double price, const QString& unit = QStringLiteral("кг"))
    {
        SettingMaterialFields f;
        f.title = title;
        f.price = price;
        f.unit = unit;
        f.measurement = 1;
        f.uuid = QStringLiteral("mat-") + title;
        return *await(SettingMaterialRepository(*provider).saveSettingMaterial(SettingMaterialEntity(f))).id;
    }
    void addNorm(qint64 workId, qint64 materialId, std::optional<double> consumption, std::optional<double> unit)
    {
        SettingWorkMaterialFields f;
        f.settingWork = workId;
        f.settingMaterial = materialId;
        f.consumption = consumption;
        f.unit = unit;
        await(SettingWorkMaterialRepository(*provider).insertSettingWorkMaterial(SettingWorkMaterialEntity(f)));
    }
    qint64 count(const QString& table)
    {
        return TestDatabase::query(*provider, QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table))
            .front()
            .value(QStringLiteral("n"))
            .toLongLong();
    }
};

} // namespace WizardFixture
