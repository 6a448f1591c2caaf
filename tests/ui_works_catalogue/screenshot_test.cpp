// Renders the catalogue screens to PNG files for a look by eye, in both themes and
// in Russian and English. Runs only when TARVIK_SHOT_DIR names a folder.
#include "catalogue_screens.h"
#include "test_shots.h"

#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_work_repository.h"
#include "ui/screens/settings_works/setting_applicability_edit_screen.h"
#include "ui/screens/settings_works/settings_work_group_screen.h"
#include "ui/screens/settings_works/settings_works_applicabilities_screen.h"
#include "ui/screens/settings_works/settings_works_list_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/speed_dial.h"
#include "ui/widgets/type_ahead_field.h"
#include <QLineEdit>
#include <QListWidget>

#include <QCoreApplication>
#include <QDir>

namespace {

// Runs the layout passes that showing rows has queued (each pass may queue another)
// so the picture holds every row where it will be drawn.
void settleLayouts()
{
    // The null receiver delivers the pending layout requests of every widget, and processEvents()
    // then handles what those layouts caused, such as show and paint events.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Adds nothing to the fixture; it gives the pictures a test suite name of their own, by which they
// can be filtered.
class CatalogueShots : public CatalogueScreens { };

// Fills the database once, then walks through the screens again for every look. Nothing is saved
// on the way, so the looks show the same data.
TEST_F(CatalogueShots, RenderScreens)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    addSection(QStringLiteral("a"), 1, QStringLiteral("Штукатурные работы по стенам и потолкам"));
    addSection(QStringLiteral("b"), 2, QStringLiteral("Floor"));
    // Together the sections cover a long Cyrillic title, a short one and an empty one.
    addSection(QStringLiteral("c"), 3, QString());
    addWork(QStringLiteral("Plaster"), QStringLiteral("a"), 0, 0, 1, 450.0);
    const qint64 g = addWork(QStringLiteral("Bathroom set"), QStringLiteral("a"), 0, 1, 0, 12500.5);
    // The member count and the unit are not among the values given to addWork() here, so they are
    // set directly in the row.
    exec(QStringLiteral("UPDATE SettingWork SET worksCount = 3, measurement = 5 WHERE id = ?"), {n(g)});
    // Links the works stored so far that are not groups, which is "Plaster" alone. The primer is
    // inserted later and stays outside the group.
    exec(QStringLiteral(
             "INSERT INTO SettingWorkGroup (groupId, settingWork) SELECT ?, id FROM SettingWork WHERE isGroup = 0"),
        {n(g)});
    addWork(QStringLiteral("Primer, two coats on a prepared surface"), QStringLiteral("a"), 0, 0, 0, 80.0);
    SettingApplicabilityRepository repository(*provider);
    SettingApplicabilityEntity section = *TestAwait::await(repository.getByUUID(QStringLiteral("a")));
    // Set only on this copy and not in the database. The screens below show it because they are
    // given this object.
    section.calc = QStringLiteral("{\"1\":\"wall_area\",\"0\":\"wall_perimeter\"}");

    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        setLanguageShortening(QString::fromLatin1(language));
        // For the dark theme in English this gives "dark_en.png", so the first picture is named
        // "sections_dark_en.png".
        const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", language);
        // Each look gets a navigator of its own, made after the language is set. It goes away at
        // the end of the lambda together with the pages still open.
        Navigator nav;
        nav.resize(420, 720);
        auto* sections = new SettingsWorksApplicabilitiesScreen(holders);
        nav.push(sections);
        nav.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sections->rows().size() == 3 && sections->rows().back()->isVisible(); }, 5000));
        EXPECT_TRUE(nav.grab().save(folder + QStringLiteral("/sections_") + suffix));
        sections->addButton()->open();
        EXPECT_TRUE(nav.grab().save(folder + QStringLiteral("/sections_dial_") + suffix));
        // Closed again so that the open dial does not stay over the sections page.
        sections->addButton()->close();

        auto* list = new SettingsWorksListScreen(section, QString(), holders);
        nav.push(list);
        // Section "a" holds three works: the plaster, the group and the primer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowTexts().size() == 3; }, 5000));
        settleLayouts(); // the rows are shown by queued layout requests
        EXPECT_TRUE(nav.grab().save(folder + QStringLiteral("/works_") + suffix));
        TestShots::saveAtDesktopSizes(&nav, QStringLiteral("works"), QLatin1Char('_') + suffix);
        nav.pop();

        // The form gets no wait for loading: it is built from the section passed in, and one pass
        // of events is enough to show it.
        nav.push(new SettingApplicabilityEditScreen(section, holders));
        QApplication::processEvents();
        EXPECT_TRUE(nav.grab().save(folder + QStringLiteral("/section_form_") + suffix));
        nav.pop();

        SettingWorkRepository works(*provider);
        // Passing the stored work opens the form on an existing group, so its members have to load
        // before the picture is taken.
        auto* group = new SettingsWorkGroupScreen(section, *TestAwait::await(works.getById(g)), holders);
        nav.push(group);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !group->isLoading(); }, 5000));
        settleLayouts();
        EXPECT_TRUE(nav.grab().save(folder + QStringLiteral("/group_") + suffix));
        group->openPicker();
        auto* picker = qobject_cast<WorkGroupDialog*>(nav.currentPage());
        ASSERT_TRUE(picker);
        picker->searchField()->field()->setFocus();
        QTest::keyClicks(picker->searchField()->field(), QStringLiteral("P"));
        // The suggestions arrive after the typing, so a grab without this wait could show an empty
        // list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchField()->suggestions()->count() > 0; }, 5000));
        settleLayouts();
        EXPECT_TRUE(nav.grab().save(folder + QStringLiteral("/picker_") + suffix));
    });
}

} // namespace
