/*
 * Prepares a set of state holders over the test database and a fake retailer search before each
 * test, and takes them apart afterwards. Tests pass the holder set to the screens they open,
 * insert materials with direct SQL, and fill the fake with products built by a helper. The base
 * fixture supplies the database, the navigator and the sync engine, so its set-up runs first and
 * its tear-down last.
 */
#pragma once

#include "catalogue_screens.h"
#include "loop_check.h"
#include "seam_fakes.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_room/setting_room_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "bloc/setting_step/setting_step_bloc.h"
#include "l10n/system_locale.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"

// The works catalogue fixture with the holders of the materials, stages and presets
// screens added, sharing its works holder and sync engine.
class MaterialScreens : public CatalogueScreens {
protected:
    void SetUp() override
    {
        CatalogueScreens::SetUp();
        // Pins the language so that texts don't depend on the machine. The setting outlives the
        // fixture object, so TearDown clears it.
        setSystemPreferredLocales(QStringList {QStringLiteral("en-US")});
        exec(QStringLiteral("DELETE FROM Steps"));
        exec(QStringLiteral("DELETE FROM SettingRoom"));
        all.materials = makeStateHolder<SettingMaterialBloc>(*provider);
        // Kept as a shared pointer so that a test can change the fake's items after the edit
        // holder has received it.
        retailer = std::make_shared<FakeCatalogSearch>();
        all.materialEdit = makeStateHolder<SettingMaterialEditBloc>(*provider, retailer);
        all.rubrics = makeStateHolder<SettingRubricBloc>(*provider);
        all.steps = makeStateHolder<SettingStepBloc>(*provider);
        all.rooms = makeStateHolder<SettingRoomBloc>(*provider);
        all.works = holders.works;
        all.sync = sync;
    }
    void TearDown() override
    {
        // Pages go first, while the holders they were given still exist. Pending work is then
        // waited for before the holders are let go and the base takes down the rest.
        navigator.reset();
        (void)TestAwait::idle(all.materials, all.materialEdit, all.rubrics, all.steps, all.rooms);
        all = {};
        setSystemPreferredLocales(std::nullopt);
        CatalogueScreens::TearDown();
    }
    // Returns the highest id as that of the new row, which holds while ids ascend and nothing else
    // inserts in between. The uuid is 16 random bytes, written as 32 hex digits.
    qint64 addMaterialRow(const QString& title, const QString& unit, double price, qint64 rubricId = 0)
    {
        exec(QStringLiteral("INSERT INTO SettingMaterial (title, unit, price, rubricId, measurement, code, uri, uuid) "
                            "VALUES (?, ?, ?, ?, 0, '', '', lower(hex(randomblob(16))))"),
            {title, unit, price, n(rubricId)});
        return value(QStringLiteral("SELECT max(id) FROM SettingMaterial")).toLongLong();
    }

    // Code and slug are derived from the name so that tests can predict them: "X" gives "c-X" and
    // "p/X".
    static ItemEntity product(const QString& name, const QString& unit, double price, QStringList categories = {})
    {
        ItemEntity item;
        item.code = QStringLiteral("c-") + name;
        item.name = name;
        item.slug = QStringLiteral("p/") + name;
        item.price = price;
        item.unit = {QStringLiteral("u"), unit};
        for (const QString& code : categories)
            item.categories << ItemModelCategory {code, code};
        return item;
    }
    static BaseStoreResultEntity store()
    {
        BaseStoreResultEntity s;
        s.point.baseStoreId = QStringLiteral("17");
        return s;
    }

    CatalogueScreenHolders all;
    std::shared_ptr<FakeCatalogSearch> retailer;
};
