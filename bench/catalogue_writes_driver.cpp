// Catalogue changes made outside the catalogue's own forms, against the tarvik-server
// program as users run it (127.0.0.1, a data folder of its own): the estimate's price
// refresh on A (the retailer now asks 170 for a material both devices hold at 100),
// the same while B prices that material (120) apart, and the room editor's new
// material on A. Each device runs the program's own sync engine in this process, on
// a database and preference file of its own; only full syncs move the data.
//
//     catalogue_writes_driver
//
// Prints one block per scenario: the material and its copies on A, on B and on the
// server ("title price vN", "(unsent)" for an edit not sent), and how every full sync
// ended.
#include "bench_fixtures.h"
#include "program_device.h"
#include "room_rectangle.h"
#include "server_program.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/sync/bloc/sync_bloc.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/repository/setting_material_repository.h"

#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString kMaterial = QStringLiteral("writes-material");
const QString kProject = QStringLiteral("writes-project");
const QString kRefreshed = QStringLiteral("Шпаклёвка KB-1");
const QString kNew = QStringLiteral("Герметик");

// One device of the account (bench/program_device.h).
struct WritesDevice : ProgramDevice {
    using ProgramDevice::ProgramDevice;
    QStringList runs; // how each full sync ended

    // A full sync whose catalogue steps run (every third run).
    void catalogueSync()
    {
        bloc->setSyncCounter((bloc->syncCounter() / 3 + 1) * 3 - 1);
        send(SyncAllEvent {});
        runs << ended();
    }

    qint64 project()
    {
        exec(QStringLiteral("INSERT OR IGNORE INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                            "projectSquare, projectSum, status, dateCreate, dateUpdate) VALUES(?, 'Квартира', 1, 1, "
                            "0, 0, 0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
            {kProject});
        return query(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject})
            .front()
            .value(QStringLiteral("id"))
            .toLongLong();
    }
};

// The retailer's material on A, brought level on both devices at 100.
void shareMaterial(WritesDevice& a, WritesDevice& b)
{
    a.exec(QStringLiteral("INSERT INTO SettingMaterial(uuid, title, code, uri, unit, measurement, price, version, "
                          "isEdited) VALUES(?, ?, 'KB-1', 'kb-1', 'кг', 0, 100, 1, 1)"),
        {kMaterial, kRefreshed});
    a.catalogueSync();
    b.catalogueSync();
}

// A's estimate, whose room uses the material, refreshes its prices; the retailer asks 170.
void refreshOnA(WritesDevice& a)
{
    const qint64 project = a.project();
    a.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, 'writes-room', 'Кухня')"),
        {project, kProject});
    a.exec(QStringLiteral("INSERT INTO Material(room, project, title, measurement, count, price, settingMaterial, "
                          "uuid) VALUES((SELECT id FROM Room WHERE uuid = 'writes-room'), ?, ?, 0, 3, 100, "
                          "(SELECT id FROM SettingMaterial WHERE uuid = ?), 'writes-line')"),
        {project, kRefreshed, kMaterial});
    a.enter();
    BaseStoreResultEntity store;
    store.point.slug = QStringLiteral("tver");
    TestAwait::await(a.preferences->setBaseStore(store));
    auto retailer = std::make_shared<FakeCatalogSearch>();
    retailer->lookup = [](const SettingMaterialEntity& asked) -> std::optional<SettingMaterialEntity> {
        SettingMaterialEntity answer = asked;
        answer.price = 170.0;
        return answer;
    };
    EstimateBloc::ExportServices services;
    services.preferences = a.preferences;
    services.retailer = retailer;
    services.clock = std::make_shared<SystemClock>();
    auto estimate = makeStateHolder<EstimateBloc>(*a.provider, std::move(services));
    estimate->add(EstimateUpdatePricesEvent {project});
    settle(*estimate);
}

// B's form prices the material.
void priceOnB(WritesDevice& b, double price)
{
    b.enter();
    std::optional<SettingMaterialEntity> material
        = TestAwait::await(SettingMaterialRepository(*b.provider).getByUUID(kMaterial));
    material->price = price;
    auto form = makeStateHolder<SettingMaterialEditBloc>(*b.provider);
    form->add(SettingMaterialEditSaveEvent {*material});
    settle(*form);
}

// A's room editor adds a new material to a new room and saves it.
void newMaterialOnA(WritesDevice& a)
{
    const qint64 project = a.project();
    a.enter();
    auto editor = makeStateHolder<RoomEditBloc>(*a.provider);
    for (RoomEditEvent event : std::initializer_list<RoomEditEvent> {RoomEditInitEvent {project, std::nullopt},
             RoomEditTitleEvent {QStringLiteral("Ванная")}, rectangle(3, 2),
             RoomEditMaterialAddNewEvent {kNew, 3, 450, 2}, RoomEditSaveEvent {}}) {
        editor->add(std::move(event));
        settle(*editor);
    }
}

QString factsLine(const QString& title, double price, qint64 version)
{
    return QStringLiteral("%1 %2 v%3").arg(title).arg(price).arg(version);
}

// The catalogue materials whose title starts with `title` (the material and its copies).
QString onDevice(WritesDevice& d, const QString& title)
{
    QStringList lines;
    for (const SqlRow& row : d.query(QStringLiteral("SELECT title, price, COALESCE(version, 0) AS version, isEdited, "
                                                    "uuid FROM SettingMaterial WHERE title LIKE ? || '%' ORDER BY id"),
             {title}))
        lines << factsLine(row.value(QStringLiteral("title")).toString(), row.value(QStringLiteral("price")).toDouble(),
                     row.value(QStringLiteral("version")).toLongLong())
                + (row.value(QStringLiteral("uuid")).toString().isEmpty() ? QStringLiteral(" (no uuid)") : QString())
                + (row.value(QStringLiteral("isEdited")).toLongLong() > 0 ? QStringLiteral(" (unsent)") : QString());
    return lines.isEmpty() ? QStringLiteral("none") : lines.join(QStringLiteral("; "));
}

QString onServer(const ServerProgram& server, const QString& title)
{
    QStringList lines;
    for (const OutsideJson::Json& record : server.records(QStringLiteral("materials"))) {
        const QString recordTitle = QString::fromStdString(record.value("title", std::string()));
        if (recordTitle.startsWith(title))
            lines << factsLine(recordTitle, record.value("price", 0.0), record.value("version", qint64(0)));
    }
    return lines.isEmpty() ? QStringLiteral("none") : lines.join(QStringLiteral("; "));
}

void print(const char* name, WritesDevice& a, WritesDevice& b, const ServerProgram& server, const QString& title)
{
    std::printf("%s:\n", name);
    std::printf("  A:      %s\n", qUtf8Printable(onDevice(a, title)));
    std::printf("  B:      %s\n", qUtf8Printable(onDevice(b, title)));
    std::printf("  server: %s\n", qUtf8Printable(onServer(server, title)));
    std::printf("  runs A: %s\n", qUtf8Printable(a.runs.join(QStringLiteral(", "))));
    std::printf("  runs B: %s\n", qUtf8Printable(b.runs.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

void scenario(
    const QString& root, int n, const char* name, const std::function<QString(WritesDevice&, WritesDevice&)>& run)
{
    ServerProgram server;
    if (server.url.isEmpty()) {
        std::fprintf(stderr, "the server program did not start: %s\n", TARVIK_SERVER_PROGRAM);
        std::exit(2);
    }
    const QString folder = root + QStringLiteral("/scenario-%1").arg(n);
    WritesDevice a(folder, QStringLiteral("A"), server.url, server.token);
    WritesDevice b(folder, QStringLiteral("B"), server.url, server.token);
    const QString title = run(a, b);
    print(name, a, b, server, title);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir root;
    scenario(root.path(), 1, "price refresh on A (170), then A and B sync", [](WritesDevice& a, WritesDevice& b) {
        shareMaterial(a, b);
        refreshOnA(a);
        a.catalogueSync();
        b.catalogueSync();
        return kRefreshed;
    });
    scenario(root.path(), 2, "price refresh on A (170) while B prices 120 apart; A, B, A sync",
        [](WritesDevice& a, WritesDevice& b) {
            shareMaterial(a, b);
            priceOnB(b, 120);
            refreshOnA(a);
            a.catalogueSync();
            b.catalogueSync();
            a.catalogueSync();
            b.catalogueSync();
            return kRefreshed;
        });
    scenario(root.path(), 3, "the room editor's new material on A (450), then A and B sync",
        [](WritesDevice& a, WritesDevice& b) {
            newMaterialOnA(a);
            a.catalogueSync();
            b.catalogueSync();
            return kNew;
        });
    return 0;
}
