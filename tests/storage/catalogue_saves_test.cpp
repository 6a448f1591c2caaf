// A stage or catalogue section counts its saves here (its version), as a catalogue
// work does: each write the user makes that changes what travels raises it, a write
// that changes nothing that travels (a section's works count) leaves it, and no write
// of a stale copy of the fields lowers it.
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_step_repository.h"

#include "await_task.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

// Reads the table directly, past the repository under test, and gives one line such as "a:1 b:1
// c:1 d:1". Sorting by place makes the line show a move as well as the versions. The uuid prefix
// keeps out any stage the test did not insert.
QString stageSaves(DatabaseProvider& provider)
{
    QStringList saves;
    for (const SqlRow& row : TestDatabase::query(provider,
             QStringLiteral("SELECT title, version FROM Steps WHERE uuid LIKE 'saves-%' "
                            "ORDER BY sort")))
        saves << row.value(QStringLiteral("title")).toString() + QLatin1Char(':')
                + row.value(QStringLiteral("version")).toString();
    return saves.join(QLatin1Char(' '));
}

// The same line for sections; the test below inserts one, so it holds a single pair such as
// "Стены:1".
QString sectionSaves(DatabaseProvider& provider)
{
    QStringList saves;
    for (const SqlRow& row : TestDatabase::query(provider,
             QStringLiteral("SELECT title, version FROM SettingApplicability WHERE uuid LIKE 'saves-%' ORDER BY sort")))
        saves << row.value(QStringLiteral("title")).toString() + QLatin1Char(':')
                + row.value(QStringLiteral("version")).toString();
    return saves.join(QLatin1Char(' '));
}

} // namespace

TEST(CatalogueSavesTest, AStageCountsTheSavesThatChangeIt)
{
    struct Case {
        const char* name;
        // The list comes by value, so a case may edit its stages without touching the list of the
        // caller.
        std::function<void(SettingStepRepository&, QList<SettingStepEntity>)> write;
        const char* saves; // title:version by sort
    };
    // In the move, a goes from place 0 to 2, so b and c each shift one place up. All three change
    // their sort and reach 2, while d keeps its place and stays at 1.
    const Case cases[] = {
        {"saved through its form",
            [](SettingStepRepository& r, QList<SettingStepEntity> stages) {
                stages[1].title = QStringLiteral("b2");
                await(r.updateSettingStep(stages[1]));
            },
            "a:1 b2:2 c:1 d:1"},
        {"a stale copy written back",
            [](SettingStepRepository& r, QList<SettingStepEntity> stages) {
                await(r.updateSettingStep(stages[1]));
                // The list was read while b stood at 1, and the first write has already made it 2.
                // The count must go on from the stored row to 3; counting from the copy would give
                // 2 again.
                await(r.updateSettingStep(stages[1]));
            },
            "a:1 b:3 c:1 d:1"},
        {"moved to a later place: the stages it passes move too",
            [](SettingStepRepository& r, QList<SettingStepEntity> stages) { await(r.moveSettingStep(stages, 0, 2)); },
            "b:2 c:2 a:2 d:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so versions raised by one case do not reach the next.
        auto provider = TestDatabase::freshProvider();
        SettingStepRepository stages(*provider);
        int sort = 0;
        for (const char* title : {"a", "b", "c", "d"}) {
            SettingStepEntity stage;
            stage.title = QString::fromLatin1(title);
            stage.uuid = QStringLiteral("saves-") + stage.title.value();
            stage.sort = sort++;
            stage.save();
            await(stages.insertSettingStep(stage));
        }
        // The expected lines count from 1, so a wrong start ends the test here.
        ASSERT_EQ(stageSaves(*provider), QStringLiteral("a:1 b:1 c:1 d:1")) << "a new stage is its first save";
        // The cases pick stages by index, so this list must hold only a to d, in their order: a
        // foreign stage in front would make index 1 something other than b.
        QList<SettingStepEntity> mine;
        for (const SettingStepEntity& stage : await(stages.getAllSettingSteps()))
            if (stage.uuid.value_or(QString()).startsWith(QStringLiteral("saves-")))
                mine << stage;
        c.write(stages, mine);
        EXPECT_EQ(stageSaves(*provider), QString::fromLatin1(c.saves));
    }
}

TEST(CatalogueSavesTest, ASectionCountsTheSavesThatChangeWhatTravels)
{
    struct Case {
        const char* name;
        std::function<void(SettingApplicabilityEntity&)> change;
        const char* saves;
    };
    // Title, place and quantity kinds each raise the version to 2. The works count is saved by the
    // same call but leaves it at 1.
    const Case cases[] = {
        {"its title", [](SettingApplicabilityEntity& s) { s.title = QStringLiteral("Стены и потолки"); },
            "Стены и потолки:2"},
        {"its place", [](SettingApplicabilityEntity& s) { s.sort = 7; }, "Стены:2"},
        {"its quantity kinds", [](SettingApplicabilityEntity& s) { s.calc = QStringLiteral(R"({"1":"floor_area"})"); },
            "Стены:2"},
        {"its works count alone", [](SettingApplicabilityEntity& s) { s.count = 12; }, "Стены:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto provider = TestDatabase::freshProvider();
        SettingApplicabilityRepository sections(*provider);
        // The starting values differ from those the cases set, wall_area against floor_area for
        // instance, so each case makes a real change.
        SettingApplicabilityEntity section(QStringLiteral("Стены"), std::nullopt, 3, QStringLiteral("saves-1"),
            QStringLiteral(R"({"1":"wall_area"})"), 0);
        await(sections.createSettingsApplicability(section));
        ASSERT_EQ(sectionSaves(*provider), QStringLiteral("Стены:1")) << "a new section is its first save";
        c.change(section);
        // The entity that was inserted is changed and saved again without being read back from the
        // database.
        await(sections.updateSettingsApplicability(section));
        // The expected titles are Cyrillic, so they must be decoded as UTF-8; the Latin-1 reading
        // used for the stages would garble them.
        EXPECT_EQ(sectionSaves(*provider), QString::fromUtf8(c.saves));
    }
}
