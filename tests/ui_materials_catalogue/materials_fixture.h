#pragma once

#include "../ui_works_catalogue/screens_fixture.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_room/setting_room_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "bloc/setting_step/setting_step_bloc.h"
#include "constants/system_locale.h"
#include "ui/screens/settings_materials/catalogue_screen_holders.h"

// The works catalogue fixture with the holders of the materials, stages and presets
// screens added, sharing its works holder and sync engine.
class MaterialScreens : public CatalogueScreens {
protected:
    void SetUp() override
    {
        CatalogueScreens::SetUp();
        setSystemPreferredLocales(QStringList {QStringLiteral("en-US")});
        exec(QStringLiteral("DELETE FROM Steps"));
        exec(QStringLiteral("DELETE FROM SettingRoom"));
        all.materials = makeStateHolder<SettingMaterialBloc>(*provider);
        all.materialEdit = makeStateHolder<SettingMaterialEditBloc>(*provider);
        all.rubrics = makeStateHolder<SettingRubricBloc>(*provider);
        all.steps = makeStateHolder<SettingStepBloc>(*provider);
        all.rooms = makeStateHolder<SettingRoomBloc>(*provider);
        all.works = holders.works;
        all.sync = sync;
    }
    void TearDown() override
    {
        navigator.reset();
        (void)QTest::qWaitFor(
            [&] {
                return all.materials->runningHandlers() == 0 && all.materialEdit->runningHandlers() == 0
                    && all.rubrics->runningHandlers() == 0 && all.steps->runningHandlers() == 0
                    && all.rooms->runningHandlers() == 0;
            },
            5000);
        all = {};
        setSystemPreferredLocales(std::nullopt);
        CatalogueScreens::TearDown();
    }
    qint64 addMaterialRow(const QString& title, const QString& unit, double price, qint64 rubricId = 0)
    {
        exec(QStringLiteral("INSERT INTO SettingMaterial (title, unit, price, rubricId, measurement, code, uri, uuid) "
                            "VALUES (?, ?, ?, ?, 0, '', '', lower(hex(randomblob(16))))"),
            {title, unit, price, n(rubricId)});
        return value(QStringLiteral("SELECT max(id) FROM SettingMaterial")).toLongLong();
    }

    CatalogueScreenHolders all;
};
