// The project wire record: writing a project of 10 rooms (each with 30 works, 20
// materials, 4 openings and 2 outlines) as JSON text (target: under 2 ms), and
// reading a page of 20 such projects (target: under 30 ms), from the decoded answer
// and from its text as the client decodes it. Then the reading of outside JSON
// alone: one list of many small objects (target: linear, 100 000 under 0.5 s).
#include "bench_compare.h"

#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_page_entities.h"
#include "ground/outside_json.h"

#include <benchmark/benchmark.h>

namespace {

SyncProjectEntity bigProject(int serial)
{
    SyncProjectEntity p;
    p.title = QStringLiteral("Квартира %1").arg(serial);
    p.uuid = QStringLiteral("project-%1").arg(serial);
    p.version = 12;
    p.workSum = 182345.5;
    p.materialSum = 64321.25;
    p.projectSquare = 74.3;
    p.projectSum = 246666.75;
    p.dateCreate = QStringLiteral("2024-03-09T12:00:00.000");
    p.dateUpdate = QStringLiteral("2024-03-10T08:15:30.125");
    p.photo = QString();
    std::vector<std::optional<SyncRoomEntity>> rooms;
    for (int r = 0; r < 10; ++r) {
        SyncRoomEntity room;
        room.projectUUID = p.uuid;
        room.title = QStringLiteral("Комната %1").arg(r);
        room.uuid = QStringLiteral("room-%1-%2").arg(serial).arg(r);
        room.length = 4.2 + r;
        room.width = 3.1;
        room.height = 2.7;
        room.materialCount = 20;
        room.materialSum = 6432.1;
        room.dateUpdate = p.dateUpdate;
        room.photo = QString();
        std::vector<SyncWorkEntity> works;
        for (int w = 0; w < 30; ++w) {
            SyncWorkEntity work;
            work.title = QStringLiteral("Шпаклёвка стен под покраску, слой %1").arg(w);
            work.uuid = QStringLiteral("work-%1-%2-%3").arg(serial).arg(r).arg(w);
            work.roomUUID = room.uuid;
            work.projectUUID = p.uuid;
            work.count = 12.34 + w;
            work.price = 450.0;
            work.priceExec = 300.0;
            work.measurement = 1;
            work.step = 2;
            work.dateUpdate = p.dateUpdate;
            works.push_back(work);
        }
        std::vector<SyncMaterialEntity> materials;
        for (int m = 0; m < 20; ++m) {
            SyncMaterialEntity material;
            material.title = QStringLiteral("Шпаклёвка финишная %1").arg(m);
            material.uuid = QStringLiteral("material-%1-%2-%3").arg(serial).arg(r).arg(m);
            material.count = 3.5;
            material.price = 899.9;
            material.unit = QStringLiteral("мешок");
            materials.push_back(material);
        }
        std::vector<SyncHoleEntity> holes(4);
        for (SyncHoleEntity& hole : holes) {
            hole.type = 1;
            hole.width = 0.9;
            hole.height = 2.1;
        }
        std::vector<SyncComplexEntity> outlines(2);
        for (SyncComplexEntity& outline : outlines) {
            outline.data = QStringLiteral(R"({"walls":[[0,0],[4,0],[4,3],[0,3]]})");
            outline.squareFloor = 12.0;
        }
        room.works = std::move(works);
        room.materials = std::move(materials);
        room.hole = std::move(holes);
        room.complex = std::move(outlines);
        room.workApplicabilities = std::vector<SyncWorkApplicabilityEntity> {};
        rooms.push_back(std::move(room));
    }
    p.rooms = std::move(rooms);
    p.accounts = std::vector<std::optional<SyncAccountEntity>> {};
    p.reports = std::vector<std::optional<SyncReportEntity>> {};
    p.incomes = std::vector<std::optional<SyncIncomeEntity>> {};
    p.expenses = std::vector<std::optional<SyncExpenseEntity>> {};
    return p;
}

void BM_WriteProjectAsText(benchmark::State& state)
{
    const SyncProjectEntity project = bigProject(0);
    for (auto _ : state) {
        const std::string text = project.toJson().dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteProjectAsText)->Unit(benchmark::kMillisecond);

// A page of 20 such projects as the server's answer text.
std::string pageText()
{
    SyncJson::Json projects = SyncJson::Json::array();
    for (int i = 0; i < 20; ++i)
        projects.push_back(bigProject(i).toJson());
    SyncJson::Json page = SyncJson::Json::object();
    page["projects"] = projects;
    page["deletes"] = SyncJson::Json::array();
    page["total"] = 0;
    return page.dump();
}

// The records read from the decoded answer (the client decodes the text once).
void BM_ReadPageOfTwenty(benchmark::State& state)
{
    const SyncJson::Json decoded = SyncJson::Json::parse(pageText());
    for (auto _ : state) {
        const ProjectsEntity read = ProjectsEntity::fromJson(decoded);
        benchmark::DoNotOptimize(read.total);
    }
}
BENCHMARK(BM_ReadPageOfTwenty)->Unit(benchmark::kMillisecond);

// The whole way from the answer's text (3.7 MB): decoding as the client decodes
// every answer (the nesting limit of outside JSON) plus reading.
void BM_DecodeAndReadPageOfTwenty(benchmark::State& state)
{
    const std::string text = pageText();
    state.counters["bytes"] = double(text.size());
    for (auto _ : state) {
        const ProjectsEntity read = ProjectsEntity::fromJson(OutsideJson::parse(text));
        benchmark::DoNotOptimize(read.total);
    }
}
BENCHMARK(BM_DecodeAndReadPageOfTwenty)->Unit(benchmark::kMillisecond);

// One list of `count` small objects, about 16 bytes each (100 000: 1.6 MB).
void BM_ReadListOfSmallObjects(benchmark::State& state)
{
    const auto count = int(state.range(0));
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? ",{\"n\":" : "{\"n\":") + std::to_string(i % 1000) + ",\"k\":1}";
    text += "]";
    state.counters["bytes"] = double(text.size());
    for (auto _ : state) {
        const OutsideJson::Json list = OutsideJson::parse(text);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_ReadListOfSmallObjects)->Arg(25000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchCompare::run(argc, argv);
}
