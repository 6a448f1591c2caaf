// The catalogue sync's own work: the local works catalogue replaced by a server
// catalogue of 2,000 works (3 norms each; 100 of them group works of 5 members), the
// answer read from its JSON text included; and the server record of one group work
// of 20 members built from the local records.
#include "bench_fixtures.h"

#include "data/dao/catalogue_wire_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_setting_works.h"
#include "data/sqlite/connection.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_page_entities.h"

#include <nlohmann/json.hpp>

namespace {

// The kind becomes the first group, padded to 8 digits, and n the last one, padded to 12:
// uuidOf(3, 7) is 00000003-0000-4000-8000-000000000007. The same pair gives the same uuid again,
// which is how nested records refer to one another, and a separate kind keeps two sorts of record
// from colliding.
QString uuidOf(int kind, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

std::string text(const QString& value)
{
    return value.toStdString();
}

SyncJson::Json workJson(int w)
{
    SyncJson::Json work = SyncJson::Json::object();
    work["isGroup"] = 0;
    work["title"] = "Работа " + std::to_string(w);
    work["type"] = w % 2;
    work["applicability"] = w % 9;
    work["applicability_uuid"] = text(uuidOf(9, w % 9));
    work["measurement"] = 0;
    work["price"] = 100.0 + w;
    work["uuid"] = text(uuidOf(1, w));
    work["dateUpdate"] = "2024-03-05T10:00:00.000";
    work["version"] = 1;
    SyncJson::Json norms = SyncJson::Json::array();
    for (int n = 0; n < 3; ++n) {
        // Norms walk through 500 materials and wrap round: work 200 gets materials 100, 101 and
        // 102 (600 to 602, modulo 500). The norm's own uuid uses the unwrapped number, so no two
        // works share a norm uuid.
        const int m = (w * 3 + n) % 500;
        norms.push_back(SyncJson::Json {{"settingMaterial", {{"uuid", text(uuidOf(2, m))}, {"title", "Материал"}}},
            {"consumption", 1.5}, {"unit", 1.0}, {"uuid", text(uuidOf(3, w * 3 + n))}});
    }
    work["materials"] = norms;
    // Starts as an empty array so that a group work can append its members to it.
    work["groups"] = SyncJson::Json::array();
    return work;
}

// 1,900 works and 100 group works of 5 of them each.
QByteArray catalogueText()
{
    SyncJson::Json works = SyncJson::Json::array();
    for (int w = 0; w < 1900; ++w)
        works.push_back(workJson(w));
    // Group g takes the five works from g * 5 on, so group 99 holds works 495 to 499. Each member
    // is nested as a whole work record, with the uuid it also has in the top-level list.
    for (int g = 0; g < 100; ++g) {
        SyncJson::Json group = workJson(1900 + g);
        group["isGroup"] = 1;
        for (int k = 0; k < 5; ++k)
            group["groups"].push_back(
                SyncJson::Json {{"settingWork", workJson(g * 5 + k)}, {"uuid", text(uuidOf(4, g * 5 + k))}});
        works.push_back(group);
    }
    SyncJson::Json page = SyncJson::Json::object();
    page["works"] = works;
    page["steps"] = SyncJson::Json::array();
    page["deletes"] = SyncJson::Json::array();
    page["total"] = 0;
    return QByteArray::fromStdString(page.dump());
}

// A local catalogue to be replaced: 2,000 works with a norm each.
void insertOldCatalogue(Connection& t)
{
    // Old works and norms take uuid kinds 5 and 6, which the server catalogue does not use, so no
    // old row matches an incoming one by uuid.
    for (int w = 1; w <= 2000; ++w) {
        t.execute(
            QStringLiteral("INSERT INTO SettingWork(id, uuid, title, version, isEdited) VALUES(?, ?, 'Old', 1, 0)"),
            {w, uuidOf(5, w)});
        t.execute(QStringLiteral("INSERT INTO SettingWorkMaterial(settingWork, settingMaterial, uuid) VALUES(?, 1, ?)"),
            {w, uuidOf(6, w)});
    }
}

void BM_ReplaceCatalogueBy2000Works(benchmark::State& state)
{
    // Built once, outside the loop: the timings cover reading the text, not composing it.
    const QByteArray body = catalogueText();
    for (auto _ : state) {
        // Each iteration replaces the catalogue, so each needs a newly filled database, prepared
        // with the timer stopped.
        state.PauseTiming();
        auto db = std::make_unique<BenchDatabase>(insertOldCatalogue);
        state.ResumeTiming();
        WorksEntity answer = WorksEntity::fromJson(SyncJson::Json::parse(body.constData()));
        // As the catalogue sync runs it: statement journals in memory, one transaction.
        auto job = [answer = std::move(answer)](Connection& c) {
            // Declared outside the transaction, so it lives until the transaction call has
            // returned.
            const MemoryStatementJournals journals(c);
            return c.transaction(
                [&](Connection& t) {
                    // Clearing and merging share one transaction, and the clearing has to come
                    // first or it would take the new works with it.
                    SyncSettingWorks::worksClear(t);
                    SyncSettingWorks::Download download;
                    return SyncSettingWorks::sync(t, answer, download);
                },
                Connection::Lock::Immediate);
        };
        // The expected 2,000 are the 1,900 single works and the 100 groups; the members nested in
        // groups add nothing to the count.
        const QStringList merged = TestAwait::await(db->provider->run(std::move(job)), 60000);
        if (merged.size() != 2000)
            state.SkipWithError("not every work merged");
        // Closing and deleting the database stay out of the timing. The timer has to run again
        // before the iteration ends, since the next one starts by pausing it.
        state.PauseTiming();
        TestAwait::await(db->provider->close());
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceCatalogueBy2000Works)->Apply(inMillisecondsOverFiveRuns);

void BM_GroupWorkRecordOf20Members(benchmark::State& state)
{
    BenchDatabase db([](Connection& t) {
        for (int m = 1; m <= 10; ++m)
            t.execute(QStringLiteral("INSERT INTO SettingMaterial(id, uuid, title) VALUES(?, ?, 'Material')"),
                {m, uuidOf(2, m)});
        t.execute(QStringLiteral("INSERT INTO SettingWork(id, uuid, title, isGroup, version, isEdited) "
                                 "VALUES(1, ?, 'Group', 1, 1, 1)"),
            {uuidOf(1, 1)});
        // Id 1 is the group itself, so its 20 members take ids 2 to 21.
        for (int w = 2; w <= 21; ++w) {
            t.execute(QStringLiteral("INSERT INTO SettingWork(id, uuid, title, version, isEdited) "
                                     "VALUES(?, ?, 'Member', 1, 0)"),
                {w, uuidOf(1, w)});
            t.execute(QStringLiteral("INSERT INTO SettingWorkGroup(groupId, settingWork, uuid) VALUES(1, ?, ?)"),
                {w, uuidOf(4, w)});
            // The material id stays within the 10 inserted above: member 9 gets materials 10, 1
            // and 2.
            for (int n = 0; n < 3; ++n)
                t.execute(QStringLiteral("INSERT INTO SettingWorkMaterial(settingWork, settingMaterial, uuid, "
                                         "consumption, unit) VALUES(?, ?, ?, 1.5, 1)"),
                    {w, 1 + (w + n) % 10, uuidOf(3, w * 3 + n)});
        }
    });
    CatalogueWireDao wire(*db.provider);
    // Only the group's id is asked for; its members have to come back inside its record, which the
    // check in the loop confirms.
    const QList<qint64> ids {1};
    for (auto _ : state) {
        std::vector<SyncSettingWorkEntity> records = TestAwait::await(wire.works(ids));
        // The count is tested first, so front() is not reached on an empty result.
        if (records.size() != 1 || records.front().groups->size() != 20)
            state.SkipWithError("the group went without its members");
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_GroupWorkRecordOf20Members)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
