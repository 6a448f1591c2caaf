// The assistant's two reads of the whole works catalogue (3,000 works): the
// works-mode context of a conversation's first request, and "search_works"; and the
// preview then apply of an estimate plan of 12 calls.
#include "await_task.h"
#include "bench_compare.h"
#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_estimate_executor.h"
#include "core/ai/ai_read_tools.h"
#include "data/dao/record_statements.h"
#include "data/models/setting_work_model.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The group flag falls on every 50th work, so with ids counted from 1 in insertion order the first
// group is work 1 and the next is work 51. Works 2 to 41 lie between them, so each work with a
// norm is an ordinary one.
constexpr int kWorks = 3000;
constexpr int kSections = 12;
constexpr int kNormedWorks = 40; // works 2 to 41 each use one catalogue material

// A catalogue of kWorks works in kSections sections, written straight to a new database.
void fillCatalogue(const QString& folder)
{
    const QStringList words = {QStringLiteral("Грунтовка"), QStringLiteral("Шпаклёвка"), QStringLiteral("Покраска"),
        QStringLiteral("Укладка плитки"), QStringLiteral("Демонтаж"), QStringLiteral("Монтаж гипсокартона")};
    auto connection = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*connection);
    connection->setUserVersion(Schema::kVersion);
    // One transaction for all the rows: outside one, SQLite would commit each of the 3,000 and
    // more inserts on its own.
    connection->transaction([&](Connection& c) {
        for (int s = 0; s < kSections; ++s) {
            SettingApplicabilityEntity section(QStringLiteral("Раздел %1").arg(s), std::nullopt, s,
                QStringLiteral("section-%1").arg(s), QStringLiteral(R"({"1": "wall", "2": "count"})"), 0);
            c.insert(SettingApplicabilityEntity::definition().table(),
                RecordStatements::toRow(SettingApplicabilityEntity::definition(), section));
        }
        for (int i = 0; i < kWorks; ++i) {
            SettingWorkEntity work;
            // Six names taken in turn give each name 500 of the 3,000 titles. Work i = 1 becomes
            // "Шпаклёвка стен и потолков, вариант 1", the wording BM_SearchWorksTool looks for.
            work.title = QStringLiteral("%1 стен и потолков, вариант %2").arg(words[i % words.size()]).arg(i);
            work.type = i % 7 == 0 ? 1 : 0;
            work.isGroup = i % 50 == 0;
            work.isTop = i % 10 == 0;
            // Takes the same remainder as type, so the works of type 1 all have measurement 0,
            // while those of type 0 run through 1 to 6.
            work.measurement = i % 7;
            // Must match the uuid form given to the sections above. Work 13 goes to section-1, and
            // each section gets 250 works.
            work.applicability_uuid = QStringLiteral("section-%1").arg(i % kSections);
            work.price = 100.0 + i * 0.25;
            work.priceExec = 80.0;
            work.save();
            c.insert(SettingWorkFields::definition().table(),
                RecordStatements::toRow(SettingWorkFields::definition(), SettingWorkFields(work.deMapDB())));
        }
        for (int i = 0; i < kNormedWorks; ++i) {
            c.execute(QStringLiteral("INSERT INTO SettingMaterial (title, unit, price, measurement, uuid) "
                                     "VALUES (?, 'kg', 250, 0, ?)"),
                {QStringLiteral("Материал %1").arg(i), QStringLiteral("material-%1").arg(i)});
            // The ids are not read back but worked out from the order of insertion into empty
            // tables: norm 0 joins work 2 to material 1, norm 39 joins work 41 to material 40.
            // Another insert placed before these rows would shift the pairs.
            c.execute(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, "
                                     "unit, uuid) VALUES (?, ?, 0.3, 1, ?)"),
                {QVariant::fromValue<qint64>(i + 2), QVariant::fromValue<qint64>(i + 1),
                    QStringLiteral("norm-%1").arg(i)});
        }
    });
}

// Members are destroyed in reverse order, so the provider goes before the temporary folder that
// holds its database file. Keep dir declared first.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<const AppLocalizations> ru = std::make_shared<AppLocalizationsRu>();
    Catalogue()
    {
        // The file is filled through a connection local to fillCatalogue, which is let go before
        // the provider is made on the same folder.
        fillCatalogue(dir.path());
        provider = std::make_unique<DatabaseProvider>(DatabasePaths {dir.path(), QString(), QString()});
    }
};

void BM_WorksModeContext(benchmark::State& state)
{
    // Made outside the measured loop, so filling the database is not timed. The iterations share
    // one builder and one provider.
    Catalogue catalogue;
    AiContextBuilder builder(
        SettingApplicabilityRepository(*catalogue.provider), SettingWorkRepository(*catalogue.provider));
    for (auto _ : state) {
        auto context = TestAwait::await(builder.build(AiMode::works, catalogue.ru, std::nullopt));
        benchmark::DoNotOptimize(context);
    }
}
// The repetitions are what yield a median row, and BenchCompare::Reporter keeps only that row for
// its before and after line.
BENCHMARK(BM_WorksModeContext)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SearchWorksTool(benchmark::State& state)
{
    Catalogue catalogue;
    DatabaseProvider& db = *catalogue.provider;
    AiReadTools tools {ProjectRepository(db), RoomRepository(db), HoleRepository(db), WorkRepository(db),
        SettingWorkRepository(db), SettingApplicabilityRepository(db)};
    AiToolCall call;
    call.id = QStringLiteral("r1");
    call.name = QStringLiteral("search_works");
    call.kind = AiToolKind::read;
    // Apart from letter case, 500 titles contain this query, far more than the limit of 20.
    call.arguments = AiJson {{"query", "шпаклёвка стен"}, {"limit", 20}};
    for (auto _ : state) {
        auto result = TestAwait::await(tools.execute(call, catalogue.ru));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SearchWorksTool)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Leaves kind at its default, unlike the search call above, which sets it to read.
AiToolCall writeCall(const QString& id, const char* name, AiJson arguments)
{
    AiToolCall call;
    call.id = id;
    call.name = QString::fromLatin1(name);
    call.arguments = std::move(arguments);
    return call;
}

// A new project, 4 rooms with 2 openings each and 40 works with norms: 12 calls.
QList<AiToolCall> estimatePlan()
{
    QList<AiToolCall> calls {writeCall(QStringLiteral("p"), "create_project", {{"title", "Иванов"}})};
    for (int r = 0; r < 4; ++r) {
        // The plan's own name for the room. The openings and works name it in room_ref, so they
        // can be written before the room has a database id, and each room's call comes ahead of
        // those that use it.
        const std::string ref = "room-" + std::to_string(r);
        calls << writeCall(QStringLiteral("r%1").arg(r), "add_room",
            {{"ref", ref}, {"title", "Комната"}, {"length", 4 + r}, {"width", 3}});
        calls << writeCall(QStringLiteral("h%1").arg(r), "add_hole",
            {{"room_ref", ref}, {"type", "window"}, {"width", 1.5}, {"height", 1.4}, {"count", 2}});
    }
    // Deals the normed works out to rooms 0 to 2 in steps of three: room 0 gets ids 2, 5 … 41 (14
    // works), rooms 1 and 2 get 13 each, 40 together. Room 3 has openings but no works.
    for (int r = 0; r < 3; ++r) {
        AiJson items = AiJson::array();
        for (int i = r; i < kNormedWorks; i += 3)
            items.push_back({{"setting_work_id", i + 2}});
        calls << writeCall(
            QStringLiteral("w%1").arg(r), "add_works", {{"room_ref", "room-" + std::to_string(r)}, {"items", items}});
    }
    return calls;
}

void BM_EstimatePlanPreviewAndApply(benchmark::State& state)
{
    Catalogue catalogue;
    AiEstimateExecutor executor(*catalogue.provider);
    const QList<AiToolCall> calls = estimatePlan();
    // The database is not reset between iterations: each one previews and applies the same plan on
    // top of what the earlier ones left there.
    for (auto _ : state) {
        auto plan = TestAwait::await(executor.preview(calls, catalogue.ru));
        auto result = TestAwait::await(executor.apply(calls));
        // One result per call: 1 project, 4 rooms, 4 openings and 3 lists of works make 12. Change
        // this number together with estimatePlan.
        if (!plan.errors.isEmpty() || result.results.size() != 12)
            state.SkipWithError("the plan did not apply whole");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_EstimatePlanPreviewAndApply)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Lives until the benchmarks have run, as run expects the application object to be made first.
    // The platform plugin is left to the environment here, whereas runBenchmarks in
    // bench_fixtures.h sets it to offscreen.
    QApplication app(argc, argv);
    // The catalogue search writes its conditions to the developer log; the figure is
    // the work itself.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
