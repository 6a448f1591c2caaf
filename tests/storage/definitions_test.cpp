// Every table that a record reads, checked from its one definition.
#include "record_checks.h"

#include "domain/entities/account_entity.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/delete_entity.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/rework_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/setting_work_group_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_entity.h"

#include <functional>

namespace {

// The list is kept by hand: a new record's table is covered once its definition is added here.
TEST(TableDefinitions, EveryTableMatchesTheSchemaRoundTripsFillsDefaultsAndRefusesWrongKinds)
{
    // Wrapping each check in a lambda lets definitions of different types share one list, and no
    // definition is asked for until its check runs.
    const std::vector<std::function<void()>> tables = {
        [] { checkTableDefinition(ProjectFields::definition()); },
        [] { checkTableDefinition(RoomFields::definition()); },
        [] { checkTableDefinition(WorkFields::definition()); },
        [] { checkTableDefinition(MaterialFields::definition()); },
        [] { checkTableDefinition(HoleFields::definition()); },
        [] { checkTableDefinition(ComplexFields::definition()); },
        [] { checkTableDefinition(ApplicabilityFields::definition()); },
        [] { checkTableDefinition(AccountFields::definition()); },
        [] { checkTableDefinition(ReportFields::definition()); },
        [] { checkTableDefinition(ReworkFields::definition()); },
        [] { checkTableDefinition(IncomeFields::definition()); },
        [] { checkTableDefinition(ExpenseFields::definition()); },
        [] { checkTableDefinition(SettingMaterialFields::definition()); },
        [] { checkTableDefinition(SettingStepFields::definition()); },
        [] { checkTableDefinition(SettingRoomFields::definition()); },
        [] { checkTableDefinition(SettingRubricEntity::definition()); },
        [] { checkTableDefinition(SettingApplicabilityEntity::definition()); },
        [] { checkTableDefinition(DeleteEntity::definition()); },
        [] { checkTableDefinition(SettingWorkFields::definition()); },
        [] { checkTableDefinition(SettingWorkGroupFields::definition()); },
        [] { checkTableDefinition(SettingWorkMaterialFields::definition()); },
    };
    for (const auto& check : tables)
        check();
}

// Compares the text of the CREATE statements in the shipped seed with what the schema generates. A
// change to a table's definition therefore needs a seed made anew, even if just the wording of the
// statement differs.
TEST(TableDefinitions, EveryTableOfTheSchemaIsCreatedFromItsStatement)
{
    // The tables no record reads yet are listed by name; all the others come from a
    // definition, so the seed's statements are exactly the generated ones.
    auto seed = Connection::open(QStringLiteral(TARVIK_SEED_DB_PATH));
    for (const SchemaTable& table : Schema::tables()) {
        // SQLite keeps the text of each CREATE TABLE in sqlite_master, so the statement that made
        // the seed's table can be read back.
        const SqlRows stored = seed->query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table.name});
        // Stops the test when a table is missing from the seed, because front() below needs a row.
        ASSERT_EQ(stored.size(), 1u) << table.name.toStdString();
        // The generated statement goes through storedFormOf first, since SQLite does not keep the
        // start of a statement exactly as it was typed. Both sides are std::string, which lets a
        // failure print them as readable text.
        EXPECT_EQ(stored.front().value(QStringLiteral("sql")).toString().toStdString(),
            storedFormOf(table.createStatement()));
    }
}

} // namespace
