// Catalogue changes made outside the catalogue's own forms (the estimate's price
// refresh, the room editor's new material) reach the server and the other device,
// against the tarvik-server program; one row lands A's refresh between B's download
// and B's upload of its own edit of the same material.
#include "holding_proxy.h"
#include "room_rectangle.h"
#include "seam_fakes.h"
#include "server_program.h"
#include "sync_device_rig.h"

#include "bloc/estimate/estimate_bloc.h"
#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "core/services/clock.h"
#include "data/repository/setting_material_repository.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kRefreshedMaterial = QStringLiteral("5d2e7c1a-4b3f-4a6e-9c8d-0000000000a1");
const QString kRefreshedProject = QStringLiteral("5d2e7c1a-4b3f-4a6e-9c8d-0000000000b1");

// A full sync that runs the catalogue's works and materials steps (every third run).
[[nodiscard]] bool catalogueRun(SyncDevice& d)
{
    d.bloc->setSyncCounter((d.bloc->syncCounter() / 3 + 1) * 3 - 1);
    return d.fullSync();
}

// A material as a device or the server holds it: title, price, version.
QString heldMaterial(SyncDevice& d, const QString& uuid)
{
    d.enter();
    const SqlRows rows = TestDatabase::query(
        *d.provider, QStringLiteral("SELECT title, price, version FROM SettingMaterial WHERE uuid = ?"), {uuid});
    if (rows.empty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(rows.front().value(QStringLiteral("title")).toString())
        .arg(rows.front().value(QStringLiteral("price")).toDouble())
        .arg(rows.front().value(QStringLiteral("version")).toLongLong());
}

QString servedMaterial(const ServerProgram& server, const QString& uuid)
{
    const std::optional<OutsideJson::Json> record = server.record(QStringLiteral("materials"), uuid);
    if (!record)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(QString::fromStdString(record->value("title", std::string())))
        .arg(record->value("price", 0.0))
        .arg(record->value("version", qint64(0)));
}

// The prices of the device's catalogue materials of that title, copies included
// (a copy's title starts with the title it copies), in ascending order.
QList<double> pricesTitled(SyncDevice& d, const QString& title)
{
    d.enter();
    QList<double> prices;
    for (const SqlRow& row : TestDatabase::query(*d.provider,
             QStringLiteral("SELECT price FROM SettingMaterial WHERE title LIKE ? || '%' ORDER BY price"), {title}))
        prices << row.value(QStringLiteral("price")).toDouble();
    return prices;
}

QList<double> servedPricesTitled(const ServerProgram& server, const QString& title)
{
    QList<double> prices;
    for (const OutsideJson::Json& record : server.records(QStringLiteral("materials")))
        if (QString::fromStdString(record.value("title", std::string())).startsWith(title))
            prices << record.value("price", 0.0);
    std::sort(prices.begin(), prices.end());
    return prices;
}

// A catalogue material of the retailer's, made on A and brought level on both
// devices: 100, version 1.
void shareRetailerMaterial(SyncDevice& a, SyncDevice& b)
{
    a.exec(QStringLiteral("INSERT INTO SettingMaterial(uuid, title, code, uri, unit, measurement, price, version, "
                          "isEdited) VALUES(?, 'Шпаклёвка KB-1', 'KB-1', 'kb-1', 'кг', 0, 100, 1, 1)"),
        {kRefreshedMaterial});
    ASSERT_TRUE(catalogueRun(a));
    ASSERT_TRUE(catalogueRun(b));
    ASSERT_EQ(heldMaterial(b, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 100 v1"));
}

// A project of the device's own (not yet sent); gives its id.
qint64 projectOn(SyncDevice& d)
{
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status, dateCreate, dateUpdate) VALUES(?, 'Квартира', 1, 1, 0, 0, 0, 0, 0, "
                          "'2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
        {kRefreshedProject});
    return d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kRefreshedProject}).toLongLong();
}

// The estimate of a project of A whose room uses that material refreshes its prices
// from the retailer, who now asks 170.
void refreshPricesOnA(SyncDevice& a)
{
    const qint64 project = projectOn(a);
    a.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, ?, 'Кухня')"),
        {project, kRefreshedProject, QStringLiteral("5d2e7c1a-4b3f-4a6e-9c8d-0000000000c1")});
    const qint64 room
        = a.value(QStringLiteral("SELECT id FROM Room WHERE projectUUID = ?"), {kRefreshedProject}).toLongLong();
    a.exec(
        QStringLiteral("INSERT INTO Material(room, project, title, measurement, count, price, settingMaterial, uuid) "
                       "VALUES(?, ?, 'Шпаклёвка KB-1', 0, 3, 100, (SELECT id FROM SettingMaterial WHERE uuid = ?), ?)"),
        {room, project, kRefreshedMaterial, QStringLiteral("5d2e7c1a-4b3f-4a6e-9c8d-0000000000d1")});

    a.enter();
    BaseStoreResultEntity store;
    store.point.slug = QStringLiteral("tver");
    TestAwait::await(a.storage->setBaseStore(store));
    auto retailer = std::make_shared<FakeCatalogSearch>();
    retailer->lookup = [](const SettingMaterialEntity& asked) -> std::optional<SettingMaterialEntity> {
        SettingMaterialEntity answer = asked;
        answer.price = 170.0;
        return answer;
    };
    EstimateBloc::ExportServices services;
    services.preferences = a.storage;
    services.retailer = retailer;
    services.clock = std::make_shared<SystemClock>();
    auto estimate = makeStateHolder<EstimateBloc>(*a.provider, std::move(services));
    estimate->add(EstimateUpdatePricesEvent {project});
    ASSERT_TRUE(TestAwait::idle(estimate));
    ASSERT_TRUE(std::holds_alternative<EstimateUpdatePricesState>(estimate->state()));
    ASSERT_EQ(retailer->looked.size(), 1);
    ASSERT_EQ(heldMaterial(a, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));
}

// The material's form on the device saves a new price.
void formPricesMaterial(SyncDevice& d, const QString& uuid, double price)
{
    d.enter();
    std::optional<SettingMaterialEntity> material
        = TestAwait::await(SettingMaterialRepository(*d.provider).getByUUID(uuid));
    ASSERT_TRUE(material);
    material->price = price;
    auto form = makeStateHolder<SettingMaterialEditBloc>(*d.provider);
    form->add(SettingMaterialEditSaveEvent {*material});
    ASSERT_TRUE(TestAwait::idle(form));
    ASSERT_TRUE(std::holds_alternative<SettingMaterialEditSavedState>(form->state()));
}

// The copies of materials a device's runs told of.
QList<QStringList> materialCopiesTold(const SyncDevice& d)
{
    QList<QStringList> told;
    for (const SyncState& state : d.states)
        if (const auto* page = std::get_if<SyncSettingMaterialState>(&state); page && !page->keptCopies.isEmpty())
            told << page->keptCopies;
    return told;
}

qint64 editedMaterials(SyncDevice& d)
{
    return d.value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial WHERE isEdited > 0")).toLongLong();
}

} // namespace

TEST(CatalogueWrites, APriceRefreshOnAReachesTheServerAndB)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    SyncDevice b(server.url, server.token, QStringLiteral("B"));
    shareRetailerMaterial(a, b);

    refreshPricesOnA(a);
    ASSERT_TRUE(catalogueRun(a));
    ASSERT_TRUE(catalogueRun(b));

    EXPECT_EQ(servedMaterial(server, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));
    EXPECT_EQ(heldMaterial(a, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));
    EXPECT_EQ(heldMaterial(b, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));
    EXPECT_EQ(editedMaterials(a), 0);
    EXPECT_EQ(editedMaterials(b), 0);
}

TEST(CatalogueWrites, ARoomEditorsNewMaterialReachesBsCatalogue)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    SyncDevice b(server.url, server.token, QStringLiteral("B"));
    const qint64 project = projectOn(a);

    a.enter();
    auto editor = makeStateHolder<RoomEditBloc>(*a.provider);
    for (RoomEditEvent event : std::initializer_list<RoomEditEvent> {RoomEditInitEvent {project, std::nullopt},
             RoomEditTitleEvent {QStringLiteral("Ванная")}, rectangle(3, 2),
             RoomEditMaterialAddNewEvent {QStringLiteral("Герметик"), 3, 450, 2}, RoomEditSaveEvent {}}) {
        editor->add(std::move(event));
        ASSERT_TRUE(TestAwait::idle(editor));
    }
    ASSERT_EQ(a.value(QStringLiteral("SELECT COUNT(*) FROM Material WHERE title = 'Герметик'")).toInt(), 1)
        << "the room was saved with its line";
    const QString uuid
        = a.value(QStringLiteral("SELECT uuid FROM SettingMaterial WHERE title = 'Герметик'")).toString();
    ASSERT_FALSE(uuid.isEmpty()) << "the new catalogue material has a uuid";

    ASSERT_TRUE(catalogueRun(a));
    ASSERT_TRUE(catalogueRun(b));

    EXPECT_EQ(servedMaterial(server, uuid), QStringLiteral("Герметик 450 v1"));
    EXPECT_EQ(heldMaterial(b, uuid), QStringLiteral("Герметик 450 v1"));
    // B's room line names B's own catalogue entry.
    EXPECT_EQ(b.value(QStringLiteral("SELECT m.settingMaterial FROM Material m WHERE m.title = 'Герметик'")),
        b.value(QStringLiteral("SELECT id FROM SettingMaterial WHERE uuid = ?"), {uuid}));
    EXPECT_EQ(editedMaterials(a), 0);
}

// B's form prices the material (120) while apart; B's run reads the server's pages,
// then A's refresh (170) reaches the server before B's upload does. B's upload is
// refused: B takes A's price and keeps its own in a copy, told once, and every
// device and the server end with both.
TEST(CatalogueWrites, BsLaterSaveOfTheRefreshedMaterialKeepsBothPrices)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    HoldingProxy proxy(server.url);
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    SyncDevice b(proxy.url(), server.token, QStringLiteral("B"));
    shareRetailerMaterial(a, b);

    formPricesMaterial(b, kRefreshedMaterial, 120);
    proxy.hold(QStringLiteral("POST sync/material"));
    const int pagesRead = proxy.count(QStringLiteral("GET sync/materials/get"));
    b.enter();
    b.states.clear();
    b.bloc->setSyncCounter((b.bloc->syncCounter() / 3 + 1) * 3 - 1);
    b.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(proxy.waitHeld());
    EXPECT_GT(proxy.count(QStringLiteral("GET sync/materials/get")), pagesRead) << "B read the pages before its upload";

    refreshPricesOnA(a);
    ASSERT_TRUE(catalogueRun(a));
    ASSERT_EQ(servedMaterial(server, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));

    b.enter();
    proxy.release();
    ASSERT_TRUE(TestAwait::idle(b.bloc));
    EXPECT_TRUE(std::holds_alternative<SyncCompleteState>(b.bloc->state()));
    EXPECT_EQ(heldMaterial(b, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));
    const QList<QStringList> told = materialCopiesTold(b);
    ASSERT_EQ(told.size(), 1);
    ASSERT_EQ(told.front().size(), 1);
    EXPECT_TRUE(told.front().front().startsWith(QStringLiteral("Шпаклёвка KB-1")))
        << told.front().front().toStdString();

    ASSERT_TRUE(catalogueRun(b));
    ASSERT_TRUE(catalogueRun(a));
    const QList<double> both {120.0, 170.0};
    EXPECT_EQ(pricesTitled(a, QStringLiteral("Шпаклёвка KB-1")), both);
    EXPECT_EQ(pricesTitled(b, QStringLiteral("Шпаклёвка KB-1")), both);
    EXPECT_EQ(servedPricesTitled(server, QStringLiteral("Шпаклёвка KB-1")), both);
    EXPECT_EQ(servedMaterial(server, kRefreshedMaterial), QStringLiteral("Шпаклёвка KB-1 170 v2"));
    EXPECT_EQ(materialCopiesTold(b).size(), 1) << "told once";
    EXPECT_EQ(editedMaterials(a), 0);
    EXPECT_EQ(editedMaterials(b), 0);
}
