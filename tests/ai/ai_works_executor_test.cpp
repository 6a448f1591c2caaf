// The works mode's write tools over a small catalogue: checks and messages, the
// duplicate test, the price adjustment, the preview and the store.
#include "core/ai/ai_works_executor.h"

#include "l10n/app_localizations.h"

#include "catalogue_database.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {

// Drives AiWorksExecutor with hand-built tool calls over a catalogue of two sections and three
// works, and compares messages, preview rows and stored rows with what is expected. Errors and
// results are looked up by the id a call is given here, so the calls of one plan carry different
// ids. The fixture seeds the database before each test. Its preview and apply helpers build a new
// executor each time, so no executor state passes from a preview to the apply that follows it.
AiToolCall worksToolCall(const QString& id, const char* name, Json arguments = Json::object())
{
    AiToolCall c;
    c.id = id;
    c.name = QString::fromLatin1(name);
    c.arguments = std::move(arguments);
    return c;
}

class AiWorksExecutorTest : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        // The last argument is the section's stored count. The walls start at 2, which fits their
        // two works besides the group, and the test that stores one new work expects 3. The floor
        // has no works, which gives the scope by section a case with nothing to match.
        addSection(QStringLiteral("walls"), 1, QStringLiteral("Стены"), 2);
        addSection(QStringLiteral("floor"), 2, QStringLiteral("Пол"), 0);
        tiles = addWork(QStringLiteral("Укладка плитки"), QStringLiteral("walls"), 0, 0, 0, 1234.0);
        demolition = addWork(QStringLiteral("Демонтаж плитки"), QStringLiteral("walls"), 1, 0, 0, 5.0);
        group = addWork(QStringLiteral("Отделка"), QStringLiteral("walls"), 0, 1, 0, 100.0);
        // Gives each work, the group included, the same measurement and priceExec, so a changed
        // priceExec in a later check can only come from the call under test.
        exec(QStringLiteral("UPDATE SettingWork SET measurement = 1, priceExec = 1000"));
    }

    AiActionPlan preview(QList<AiToolCall> calls)
    {
        AiWorksExecutor e(*provider);
        return await(e.preview(std::move(calls), ru));
    }
    AiApplyResult apply(QList<AiToolCall> calls)
    {
        AiWorksExecutor e(*provider);
        return await(e.apply(std::move(calls)));
    }

    // Only the preview takes the translations, for texts such as the unit in "Пол · кв.м."; apply
    // works without them.
    std::shared_ptr<const AppLocalizations> ru = std::make_shared<AppLocalizationsRu>();
    PinnedClock clock;
    // Row ids as the database gave them. The tests build arguments and expected messages from
    // these instead of assuming numbers.
    qint64 tiles = 0;
    qint64 demolition = 0;
    qint64 group = 0;
};

} // namespace

TEST(AiWorksPrices, AdjustmentRoundsToItsStepHalvesAwayFromZero)
{
    struct Case {
        double price, percent, roundTo, expected;
    };
    // 1234 plus 10% is 1357.4, or 135.74 steps of 10, so 136 steps: 1360. 5 gives 5.5, a half, and
    // goes to 6. -5 would give -5.5 and round to -6, but it comes back unadjusted. A step far
    // larger than the price takes it to zero: 999 becomes 1098.9, about 0.01 of 100000.
    const QList<Case> cases {{1234, 10, 10, 1360}, {5, 10, 1, 6}, {0, 10, 1, 0}, {-5, 10, 1, -5}, {100, -90, 1, 10},
        {100, 500, 0.5, 600}, {999, 10, 100000, 0}, {1.25, 20, 0.5, 1.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AiWorksExecutor::adjustedPrice(c.price, c.percent, c.roundTo), c.expected)
            << c.price << " " << c.percent << " " << c.roundTo;
}

TEST_F(AiWorksExecutorTest, EveryToolRefusesBadArgumentsWithItsMessage)
{
    // A complete call that would pass. Each create case changes one key of it, so the message
    // expected can only come from that key.
    const Json good {{"title", "Грунтовка"}, {"applicability_uuid", "walls"}, {"measurement", 1}, {"price", 100}};
    const auto with = [&good](const char* key, Json value) {
        // Works on a copy, so one case can't affect the next. A null value removes the key, which
        // is how the "is required" cases are made.
        Json args = good;
        if (value.is_null())
            args.erase(key);
        else
            args[key] = std::move(value);
        return args;
    };
    struct Case {
        const char* tool;
        Json args;
        QString message;
    };
    // A percent of 0 counts as not given. In the scope by ids a group is left out without an
    // error, so a group alone ends in "no works matched", while an unknown id fails the call even
    // beside a known one. The duplicate message shows the title trimmed but in the caller's letter
    // case, although the comparison ignores case.
    const QList<Case> cases {
        {"create_setting_work", with("title", nullptr), "title is required"},
        {"create_setting_work", with("applicability_uuid", nullptr), "applicability_uuid is required"},
        {"create_setting_work", with("applicability_uuid", "nope"), "applicability nope not found"},
        {"create_setting_work", with("type", 2), "type must be 0 or 1"},
        {"create_setting_work", with("measurement", 7), "measurement must be between 0 and 6"},
        {"create_setting_work", with("measurement", nullptr), "measurement is required"},
        {"create_setting_work", with("price", 100000001), "invalid price"},
        {"create_setting_work", with("price", nullptr), "price is required"},
        {"create_setting_work", with("price_exec", -1), "invalid price_exec"},
        {"create_setting_work", with("title", " укладка ПЛИТКИ "),
            QStringLiteral("work \"укладка ПЛИТКИ\" already exists (id %1), use update_setting_work").arg(tiles)},
        {"update_setting_work", Json::object(), "id is required"},
        {"update_setting_work", {{"id", 999}, {"title", "A"}}, "work 999 not found"},
        {"update_setting_work", {{"id", tiles}, {"applicability_uuid", "nope"}}, "applicability nope not found"},
        {"update_setting_work", {{"id", tiles}, {"price", -1}}, "invalid price"},
        {"update_setting_work", {{"id", group}, {"price", 10}},
            QStringLiteral("work %1 is a group, its prices are not editable").arg(group)},
        {"update_setting_work", {{"id", tiles}}, "nothing to update"},
        {"adjust_prices", {{"percent", 0}, {"scope", "all"}}, "percent is required"},
        {"adjust_prices", {{"percent", -90.5}, {"scope", "all"}}, "percent must be between -90 and 500"},
        {"adjust_prices", {{"percent", 500.1}, {"scope", "all"}}, "percent must be between -90 and 500"},
        {"adjust_prices", {{"percent", 10}, {"round_to", 0}, {"scope", "all"}}, "invalid round_to"},
        {"adjust_prices", {{"percent", 10}, {"round_to", 100001}, {"scope", "all"}}, "invalid round_to"},
        {"adjust_prices", {{"percent", 10}, {"work_type", 3}, {"scope", "all"}}, "work_type must be 0 or 1"},
        {"adjust_prices", {{"percent", 10}, {"scope", "some"}}, "scope must be ids, applicability or all"},
        {"adjust_prices", {{"percent", 10}, {"scope", "ids"}}, "ids is required for scope=ids"},
        {"adjust_prices", {{"percent", 10}, {"scope", "ids"}, {"ids", {group}}}, "no works matched"},
        {"adjust_prices", {{"percent", 10}, {"scope", "ids"}, {"ids", {tiles, 999}}}, "work 999 not found"},
        {"adjust_prices", {{"percent", 10}, {"scope", "applicability"}}, "applicability_uuid is required"},
        {"adjust_prices", {{"percent", 10}, {"scope", "applicability"}, {"applicability_uuid", "floor"}},
            "no works matched"},
        {"add_room", Json::object(), "unknown tool add_room"},
    };
    for (const Case& c : cases) {
        const AiActionPlan plan = preview({worksToolCall("c1", c.tool, c.args)});
        EXPECT_EQ(plan.errorFor("c1").value_or(QString()), c.message) << c.tool << " " << c.args.dump();
        // A refused call still gives one row, so the user sees it in the preview. This is an
        // ASSERT because the next line indexes the list.
        ASSERT_EQ(plan.items.size(), 1) << c.tool << " " << c.args.dump();
        EXPECT_EQ(plan.items[0].kind, AiPreviewKind::error);
    }
}

TEST_F(AiWorksExecutorTest, DuplicatesAreTheSameTitleInTheSameSectionAndType)
{
    const auto create = [](const char* id, const char* title, const char* section, int type) {
        return worksToolCall(QString::fromLatin1(id), "create_setting_work",
            {{"title", title}, {"applicability_uuid", section}, {"type", type}, {"measurement", 1}, {"price", 1}});
    };
    // The stored tiling is of the walls and of type 0: another section or type is no duplicate.
    EXPECT_TRUE(preview({create("a", "Укладка плитки", "floor", 0)}).errors.isEmpty());
    EXPECT_TRUE(preview({create("b", "Укладка плитки", "walls", 1)}).errors.isEmpty());
    // A work created earlier in the step is one of any section or type.
    const AiActionPlan plan
        = preview({create("a", "Укладка плитки", "floor", 0), create("c", "  укладка ПЛИТКИ ", "walls", 1)});
    // The earlier work has no row id during a preview, so the message says "new" in its place. The
    // match holds although the section and the type both differ.
    EXPECT_EQ(plan.errorFor("c").value_or(QString()),
        QStringLiteral("work \"укладка ПЛИТКИ\" already exists (id new), use update_setting_work"));
    ASSERT_EQ(plan.items.size(), 2);
    // The same creation was previewed at the top of this test and is still no duplicate here,
    // because a preview stores nothing.
    EXPECT_EQ(plan.items[0].subtitle, QStringLiteral("Пол · кв.м."));
    EXPECT_EQ(plan.items[0].price, 1.0);
}

TEST_F(AiWorksExecutorTest, APlanIsPreviewedThenStoredAsEditedWorks)
{
    // A known start, so the final rows show which works were saved: a saved one ends with isEdited
    // 1 and version 2, an untouched one stays at 0 and 1.
    exec(QStringLiteral("UPDATE SettingWork SET isEdited = 0, version = 1"));
    // The list of ids also holds "x", which is not a number; it is skipped and the call still
    // changes the one real work.
    const QList<AiToolCall> calls {
        worksToolCall("new", "create_setting_work",
            {{"title", "Грунтовка"}, {"applicability_uuid", "walls"}, {"measurement", 1}, {"price", 90}}),
        worksToolCall(
            "up", "adjust_prices", {{"percent", 10}, {"round_to", 10}, {"scope", "ids"}, {"ids", {tiles, "x"}}}),
        worksToolCall("same", "update_setting_work", {{"id", demolition}, {"title", "Демонтаж плитки"}}),
        worksToolCall("bad", "update_setting_work", {{"id", tiles}, {"title", "Новое"}, {"measurement", 9}}),
    };
    const AiActionPlan plan = preview(calls);
    EXPECT_EQ(plan.errorFor("bad").value_or(QString()), "measurement must be between 0 and 6");
    QStringList rows;
    for (const AiPreviewItem& item : plan.items) {
        QStringList changes;
        // Written as field:before>after, with "-" where there was no earlier value.
        for (const AiPreviewChange& c : item.changes)
            changes << c.field + ":" + c.before.value_or("-") + ">" + c.after;
        rows << QStringLiteral("%1 %2 [%3]").arg(aiPreviewActionName(item.action), item.title, changes.join(','));
    }
    // The update that sets the current title shows nothing; the failed call changes nothing.
    EXPECT_EQ(rows,
        (QStringList {"create Грунтовка []", "update Укладка плитки [price:1234>1360]",
            "error measurement must be between 0 and 6 []"}));

    // Apply gets the calls, not the plan, and checks them again: "bad" fails with the same message
    // while the other three go through. The helpers take the list by value, so the preview has not
    // emptied it.
    const AiApplyResult result = apply(calls);
    const qint64 created = value(QStringLiteral("SELECT max(id) FROM SettingWork")).toLongLong();
    EXPECT_EQ(result.results.at("new"), (Json {{"status", "applied"}, {"id", created}}));
    EXPECT_EQ(result.results.at("up"), (Json {{"status", "applied"}, {"changed", 1}}));
    // Reports one changed work although the title equals the stored one; the row itself keeps
    // isEdited 0 and version 1 in the check below.
    EXPECT_EQ(result.results.at("same"), (Json {{"status", "applied"}, {"changed", 1}}));
    EXPECT_EQ(
        result.results.at("bad"), (Json {{"status", "error"}, {"message", "measurement must be between 0 and 6"}}));
    // Three calls were applied but two works are listed, the created one first.
    ASSERT_EQ(result.changedSettingWorks.size(), 2);
    EXPECT_EQ(result.changedSettingWorks[0],
        value(QStringLiteral("SELECT uuid FROM SettingWork WHERE id = ?"), {n(created)}).toString());
    // A stored work keeps its version when read, so its save goes above it.
    EXPECT_EQ(column(QStringLiteral("SELECT title || ':' || price || ':' || isEdited || ':' || version FROM "
                                    "SettingWork ORDER BY id")),
        (QStringList {
            "Укладка плитки:1360.0:1:2", "Демонтаж плитки:5.0:0:1", "Отделка:100.0:0:1", "Грунтовка:90.0:1:1"}));
    EXPECT_EQ(value(QStringLiteral("SELECT count FROM SettingApplicability WHERE uuid = 'walls'")).toLongLong(), 3);
}

TEST_F(AiWorksExecutorTest, ScopeAllWithATypeChangesOnlyThatType)
{
    // Type 1 matches the demolition alone. The target "both" moves price and priceExec together,
    // where the call without a target in the test above shows a price change only. No step is
    // given and the result is whole: 5 becomes 5.5 and is stored as 6, 1000 becomes 1100.
    const AiApplyResult result = apply({worksToolCall(
        "a", "adjust_prices", {{"percent", 10}, {"scope", "all"}, {"work_type", 1}, {"target", "both"}})});
    EXPECT_EQ(result.results.at("a"), (Json {{"status", "applied"}, {"changed", 1}}));
    EXPECT_EQ(column(QStringLiteral("SELECT price || '/' || priceExec FROM SettingWork ORDER BY id")),
        (QStringList {"1234.0/1000.0", "6.0/1100.0", "100.0/1000.0"}));
}
