// Renders the materials, stages, presets and work-form screens to PNG files for a
// look by eye, in both themes and in Russian and English. Runs only when
// TARVIK_SHOT_DIR names a folder.
#include "materials_fixture.h"
#include "test_shots.h"

#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "ui/screens/settings_materials/settings_materials_edit_screen.h"
#include "ui/screens/settings_materials/settings_materials_screen.h"
#include "ui/screens/settings_rooms/settings_rooms_screen.h"
#include "ui/screens/settings_steps/settings_steps_screen.h"
#include "ui/screens/settings_works/settings_work_edit_screen.h"
#include "ui/screens/settings_works/work_material_dialog.h"
#include "ui/themes/theme.h"
#include "ui/widgets/type_ahead_field.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Delivers pending layout requests first and then the remaining events, three times over, because
// a widget that gets a new size can post a further request for its children. The fixed count keeps
// a layout that goes on asking from holding the test for ever.
void settleLayouts()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

class MaterialShots : public MaterialScreens { };

TEST_F(MaterialShots, RenderScreens)
{
    // Stands before the first statement that touches the database, so a run without a folder
    // writes none of the rows below.
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    // Empties the table so that the fixed ids 1 to 3 cannot clash with rows already there. The
    // materials screen is later expected to show two rubric titles, the children of row 1, without
    // the root itself.
    exec(QStringLiteral("DELETE FROM SettingRubric"));
    exec(QStringLiteral("INSERT INTO SettingRubric (id, parentId, title, uri) VALUES (1, 0, 'root', 'r'), "
                        "(2, 1, 'Плитка и керамогранит', 'c1'), (3, 1, 'Лакокрасочные материалы', 'c2')"));
    addSection(QStringLiteral("a"), 1, QStringLiteral("Стены"));
    const qint64 glue
        = addMaterialRow(QStringLiteral("Клей плиточный усиленный для керамогранита"), QStringLiteral("кг"), 450.0);
    const qint64 paint = addMaterialRow(QStringLiteral("Краска интерьерная"), QStringLiteral("л"), 150.0);
    addMaterialRow(QStringLiteral("Primer"), QStringLiteral("l"), 80.5);
    const qint64 work = addWork(QStringLiteral("Укладка плитки на стены"), QStringLiteral("a"), 0, 0, 1, 1200.0);
    // Two norms for the one work, 5.5 of glue and 0.3 of paint for 1.0 of the work. The wait
    // before the work form picture counts exactly these two.
    exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, unit, uuid) "
                        "VALUES (?, ?, 5.5, 1.0, 'n1'), (?, ?, 0.3, 1.0, 'n2')"),
        {n(work), n(glue), n(work), n(paint)});
    exec(QStringLiteral("INSERT INTO Steps (title, sort, uuid) VALUES ('Черновые работы', 0, 's1'), "
                        "('Чистовая отделка', 1, 's2'), ('Finishing', 2, 's3')"));
    exec(QStringLiteral("INSERT INTO SettingRoom (title, uuid) VALUES ('Кухня', 'r1'), ('Санузел', 'r2'), "
                        "('Bedroom', 'r3')"));
    // The entities are read back once, after the last insert, and reused for each look. Both rows
    // must exist, as the awaited results are dereferenced directly.
    SettingApplicabilityRepository sections(*provider);
    const SettingApplicabilityEntity section = *TestAwait::await(sections.getByUUID(QStringLiteral("a")));
    SettingWorkRepository works(*provider);
    const SettingWorkEntity stored = *TestAwait::await(works.getById(work));
    SettingMaterialRepository materials(*provider);
    const SettingMaterialEntity material = *TestAwait::await(materials.getById(glue));

    // A failed ASSERT inside this lambda returns from the lambda only, so it ends the current look
    // at that point and not the test body.
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        setLanguageShortening(QString::fromLatin1(language));
        const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", language);
        // Grabs the whole navigator, so the picture shows whichever page is on top. With a dark
        // look and the language "ru", the name "steps_" becomes steps_dark_ru.png. A failed save
        // is only an EXPECT, so the remaining pictures are still taken.
        const auto shot = [&](Navigator& nav, const char* name) {
            settleLayouts();
            EXPECT_TRUE(nav.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + suffix));
        };
        Navigator nav;
        nav.resize(420, 720);
        nav.show();

        auto* list = new SettingsMaterialsScreen(std::nullopt, all);
        nav.push(list);
        // Waits for the materials and the rubrics together, as a picture taken after only one of
        // them arrived would show a half-filled list. The numbers follow from the rows inserted
        // above.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return list->materialCount() == 3 && list->rubricTitles().size() == 2; }, 5000));
        shot(nav, "materials_");

        auto* form = new SettingsMaterialsEditScreen(std::nullopt, material, all);
        nav.push(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->usedInLoaded(); }, 5000));
        shot(nav, "material_form_");
        // "abc" is no number, so the save is refused and the form stays on top with its error. The
        // single pop() below depends on that: had the form closed, the list would be popped
        // instead.
        form->countField()->setText(QStringLiteral("abc"));
        form->save();
        shot(nav, "material_form_error_");
        nav.pop();

        auto* workForm = new SettingsWorkEditScreen(section, stored, all);
        nav.push(workForm);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !workForm->isLoading() && workForm->normTexts().size() == 2; }, 5000));
        shot(nav, "work_form_");
        workForm->openNorm(0);
        shot(nav, "norm_edit_");
        nav.pop();
        // Index -1 opens the dialog for a new norm, while 0 above opened the first existing one.
        // That one had to be popped first, so that this dialog lies directly on the work form.
        workForm->openNorm(-1);
        auto* dialog = qobject_cast<WorkMaterialDialog*>(nav.currentPage());
        ASSERT_TRUE(dialog);
        dialog->materialField()->field()->setFocus();
        // Typed as key clicks because QLineEdit emits textEdited for typing but not for setText().
        // "Pr" matches the material "Primer".
        QTest::keyClicks(dialog->materialField()->field(), QStringLiteral("Pr"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->materialField()->suggestions()->count() > 0; }, 5000));
        // An amount of 0 is refused, so the dialog is still open for the picture. The two pops
        // after it close the dialog and then the work form.
        dialog->amountField()->setText(QStringLiteral("0"));
        dialog->save();
        shot(nav, "norm_add_");
        nav.pop();
        nav.pop();

        auto* steps = new SettingsStepsScreen(all);
        nav.push(steps);
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps->rowTitles().size() == 3; }, 5000));
        shot(nav, "steps_");
        nav.push(new SettingsStepsEditScreen(std::nullopt, all));
        shot(nav, "step_form_");
        nav.pop();

        auto* rooms = new SettingsRoomsScreen(all);
        nav.push(rooms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rooms->rowTitles().size() == 3; }, 5000));
        shot(nav, "rooms_");
        auto* roomForm = new SettingsRoomsEditScreen(std::nullopt, all);
        nav.push(roomForm);
        // Nothing was entered, so the picture shows how a new form answers a save right away. No
        // pop follows, because the navigator ends with this look.
        roomForm->save();
        shot(nav, "room_form_");
    });
}

} // namespace
