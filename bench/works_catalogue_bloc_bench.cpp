// The works catalogue holder over 5,000 works in 30 sections (2,000 of them in one
// section): a sections search, and one keystroke of the works list of the big
// section, each timed from the event to the state that answers it.
#include "await_task.h"
#include "bench_compare.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "data/dao/record_statements.h"
#include "data/dao/settings_applicability_dao.h"
#include "data/models/setting_work_model.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times SettingWorkBloc from an event to its answering state, over a database filled in a
// temporary folder. Catalogue writes sections and works through a direct connection and then opens
// the provider that the bloc uses. Each benchmark builds its own catalogue and bloc before its
// loop, and answer sends one event per pass and blocks until the expected state arrives. The
// folder is declared before the provider, so it outlives it.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseProvider> provider;

    Catalogue()
    {
        const QStringList words = {QStringLiteral("Грунтовка"), QStringLiteral("Шпаклёвка"), QStringLiteral("Покраска"),
            QStringLiteral("Укладка"), QStringLiteral("Демонтаж"), QStringLiteral("Монтаж")};
        auto connection = Connection::open(dir.path() + QLatin1Char('/') + DatabaseProvider::kFileName);
        Schema::create(*connection);
        connection->setUserVersion(Schema::kVersion);
        connection->transaction([&](Connection& c) {
            for (int s = 0; s < 30; ++s) {
                SettingApplicabilityEntity section(
                    QStringLiteral("Раздел %1").arg(s), std::nullopt, s, QStringLiteral("section-%1").arg(s));
                c.insert(QStringLiteral("SettingApplicability"), SettingsApplicabilityDao::toMap(section));
            }
            // Taking the remainder by 29 and adding 1 keeps the later works out of section 0: work
            // 2000 has 2000 % 29 = 28 and goes to section 29. Sections 1 to 29 get 103 or 104
            // works each.
            for (int i = 0; i < 5000; ++i) {
                SettingWorkEntity work;
                work.title = QStringLiteral("%1 стен, вариант %2").arg(words[i % words.size()]).arg(i);
                // The condition groups as (even or below 4000) ? 0 : 1, so only the 500 odd works
                // from 4001 on have type 1. Section 0 holds type 0 alone.
                work.type = i % 2 == 0 || i < 4000 ? 0 : 1;
                work.isGroup = i % 50 == 0;
                work.isTop = i % 10 == 0;
                // The first 2,000 in section 0, the rest spread over the others.
                work.applicability_uuid = QStringLiteral("section-%1").arg(i < 2000 ? 0 : 1 + i % 29);
                work.price = 100.0;
                work.save();
                c.insert(SettingWorkFields::definition().table(),
                    RecordStatements::toRow(SettingWorkFields::definition(), SettingWorkFields(work.deMapDB())));
            }
        });
        // Opened only after the transaction above has ended, so the provider finds the complete
        // catalogue.
        provider = std::make_unique<DatabaseProvider>(DatabasePaths {dir.path(), QString(), QString()});
    }
};

// Sends the event and runs the loop until a state of kind S arrives.
template <typename S>
void answer(SettingWorkBloc& bloc, SettingWorkEvent event)
{
    // States of other kinds are passed over, and if S never comes the wait does not end. The
    // answer must arrive while the loop runs: a quit made inside add, before exec, would have no
    // effect.
    QEventLoop loop;
    const auto connection = QObject::connect(&bloc, &StateHolder::changed, &loop, [&] {
        if (std::holds_alternative<S>(bloc.state()))
            loop.quit();
    });
    bloc.add(std::move(event));
    loop.exec();
    QObject::disconnect(connection);
}

void BM_SectionsSearch(benchmark::State& state)
{
    // The library may call this function several times, for each repetition and while it settles
    // the iteration count. The catalogue is rebuilt each time, outside the measured loop.
    Catalogue catalogue;
    auto bloc = makeStateHolder<SettingWorkBloc>(*catalogue.provider);
    // The texts differ in how much they match: "Г" to "Гру" occur in the 834 titles with
    // "Грунтовка", while "вариант 49" occurs in 111 (49, 490 to 499 and 4900 to 4999).
    const QStringList texts
        = {QStringLiteral("Г"), QStringLiteral("Гр"), QStringLiteral("Гру"), QStringLiteral("вариант 49")};
    int i = 0;
    for (auto _ : state)
        answer<SettingWorkApplicabilitiesInitState>(
            *bloc, SettingWorkApplicabilitiesInitEvent {texts[i++ % texts.size()]});
}
BENCHMARK(BM_SectionsSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WorksListKeystroke(benchmark::State& state)
{
    Catalogue catalogue;
    auto bloc = makeStateHolder<SettingWorkBloc>(*catalogue.provider);
    // Built by hand rather than read back, so its uuid must stay equal to the one that Catalogue
    // gives the section with 2,000 works.
    const SettingApplicabilityEntity section(QStringLiteral("Раздел 0"), std::nullopt, 0, QStringLiteral("section-0"));
    // Each text is a beginning of "стен", which stands in every title, so typing further does not
    // shrink the set of matching titles.
    const QStringList texts
        = {QStringLiteral("с"), QStringLiteral("ст"), QStringLiteral("сте"), QStringLiteral("стен")};
    int i = 0;
    for (auto _ : state)
        answer<SettingWorkInitState>(*bloc, SettingWorkInitEvent {section, 0, texts[i++ % texts.size()]});
}
BENCHMARK(BM_WorksListKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The searches write their lines to the developer log; the figure is the search.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvik.debug=false"));
    return BenchCompare::run(argc, argv);
}
