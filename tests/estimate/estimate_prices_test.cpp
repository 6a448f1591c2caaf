// The estimate's price refresh over a fresh seeded database, with a scripted retailer.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "bloc/estimate/estimate_bloc.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_material_repository.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "fresh_preferences.h"
#include "l10n/app_localizations.h"
#include "loop_check.h"
#include "seam_fakes.h"
#include "storage_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TestAwait::await;

namespace {

// Turns a state into a short text, so that a whole refresh can be compared as one list, such as
// "looking:Glue", "empty", "prices:1". States that do not belong to the refresh all become
// "other".
QString stateName(const EstimateState& state)
{
    if (const auto* looking = std::get_if<EstimateUpdateMaterialState>(&state))
        return QStringLiteral("looking:") + looking->material.title.value_or(QString());
    if (std::holds_alternative<EmptyState>(state))
        return QStringLiteral("empty");
    // A state without a list gives -1, which keeps it apart from an empty list, 0.
    if (const auto* done = std::get_if<EstimateUpdatePricesState>(&state))
        return QStringLiteral("prices:%1").arg(done->materials ? done->materials->size() : -1);
    if (const auto* error = std::get_if<EstimateErrorState>(&state))
        return QStringLiteral("error:") + error->message;
    return QStringLiteral("other");
}

// Plays the price refresh against a scripted retailer. A test stores catalogue materials, links
// estimate materials to them by id, sets the retailer's answers and calls refresh(). It then
// compares the sequence in seen with the prices stored in both tables. The estimate is not loaded
// in advance, because the refresh reads the project's materials by itself.
class EstimatePricesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One test calls SetUp again for each of its cases, so names left from the case before
        // must go.
        seen.clear();
        provider = TestDatabase::freshProvider();
        ProjectFields p;
        p.title = QStringLiteral("Flat");
        project = ProjectEntity(p);
        project.id = await(ProjectRepository(*provider).insertProject(project));
        RoomFields r;
        r.project = project.id;
        r.projectUUID = project.uuid;
        r.title = QStringLiteral("Room");
        room = RoomEntity(r);
        room.id = await(RoomRepository(*provider).insertRoom(room));

        storage = preferences.storage();
        BaseStoreResultEntity store;
        // The refresh needs a chosen store. Without one it ends in an error before any lookup.
        store.point.slug = QStringLiteral("tver");
        await(storage->setBaseStore(store));

        EstimateBloc::ExportServices services;
        services.preferences = storage;
        // The holder and the fixture share this object, so answers set after SetUp still reach the
        // holder.
        services.retailer = retailer;
        services.clock = std::make_shared<SystemClock>();
        bloc = makeStateHolder<EstimateBloc>(*provider, std::move(services));
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { seen << stateName(bloc->state()); });
    }

    // A catalogue material as a sync leaves it: level with the server at version 3, no
    // edit of its own.
    qint64 addCatalogueMaterial(const QString& code, const QString& title, double price)
    {
        // The uuid is made from the code, and the row is found again by it, so a code should be
        // used once per database.
        TestDatabase::exec(*provider,
            QStringLiteral("INSERT INTO SettingMaterial(code, uri, title, price, uuid, version, isEdited) "
                           "VALUES(?, ?, ?, ?, ?, 3, 0)"),
            {code, code + QStringLiteral("-slug"), title, price, QStringLiteral("m-") + code});
        return TestDatabase::query(
            *provider, QStringLiteral("SELECT id FROM SettingMaterial WHERE uuid = ?"), {QStringLiteral("m-") + code})
            .front()
            .value(QStringLiteral("id"))
            .toLongLong();
    }
    // The link is the catalogue material's id, or nothing for a material of the user's own. The
    // default price equals the 10 used for the catalogue rows, so a changed price stands out.
    MaterialEntity addMaterial(const QString& title, std::optional<qint64> settingMaterial, double price = 10.0)
    {
        MaterialFields f;
        f.room = room.id;
        f.project = project.id;
        f.title = title;
        f.price = price;
        f.count = 1.0;
        f.measurement = 0;
        f.settingMaterial = settingMaterial;
        MaterialEntity material(f);
        material.id = await(MaterialRepository(*provider).insertMaterial(material));
        return material;
    }
    // Answers each code with the retailer's name "<code> new" and the given price.
    void answerPrices(const QMap<QString, double>& prices)
    {
        // The prices are captured by value, because the lookup runs long after this function has
        // returned.
        retailer->lookup = [prices](const SettingMaterialEntity& asked) -> std::optional<SettingMaterialEntity> {
            const QString code = asked.code.value_or(QString());
            // A code left out of the map is one the retailer does not know, which is different
            // from a price of 0.
            if (!prices.contains(code))
                return std::nullopt;
            // Starts from the material asked about, so the fields not set here come back
            // unchanged.
            SettingMaterialEntity answer = asked;
            answer.title = code + QStringLiteral(" new");
            answer.price = prices.value(code);
            return answer;
        };
    }
    // Returns once the holder is idle, so the states and the stored prices are final when the
    // caller reads them.
    void refresh()
    {
        bloc->add(EstimateUpdatePricesEvent {*project.id});
        ASSERT_TRUE(TestAwait::idleWithin(10000, bloc));
    }
    // Reads the material afresh from the database. If it is gone, the failure is recorded and the
    // argument returned, so the test can run on to its end.
    MaterialEntity stored(const MaterialEntity& material)
    {
        for (const MaterialEntity& m : await(MaterialRepository(*provider).getListByProjectId(*project.id)))
            if (m.id == material.id)
                return m;
        ADD_FAILURE() << "material not stored";
        return material;
    }
    // A row that is not there gives a default entity instead of dereferencing an empty optional.
    SettingMaterialEntity storedCatalogue(qint64 id)
    {
        return await(SettingMaterialRepository(*provider).getById(id)).value_or(SettingMaterialEntity());
    }

    FreshPreferences preferences;
    std::shared_ptr<PreferenceStorage> storage;
    // Made with the fixture and not in SetUp, so it stays the same object when SetUp runs again.
    // Its script must then be set anew for each case.
    std::shared_ptr<FakeCatalogSearch> retailer = std::make_shared<FakeCatalogSearch>();
    // Stands before the holder, so that at the end of a test the holder is destroyed first.
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<EstimateBloc> bloc;
    ProjectEntity project;
    RoomEntity room;
    QStringList seen;
};

// Follows one refresh over three answers: a new price, a price of 0 and no answer at all.
TEST_F(EstimatePricesTest, ThreeMaterialsAreShownInTurnAndEndWithTheirNewPrices)
{
    const qint64 a = addCatalogueMaterial(QStringLiteral("A"), QStringLiteral("Glue"), 10);
    const qint64 b = addCatalogueMaterial(QStringLiteral("B"), QStringLiteral("Paint"), 10);
    const qint64 c = addCatalogueMaterial(QStringLiteral("C"), QStringLiteral("Tile"), 10);
    const MaterialEntity glue = addMaterial(QStringLiteral("Glue"), a);
    const MaterialEntity paint = addMaterial(QStringLiteral("Paint"), b);
    const MaterialEntity tile = addMaterial(QStringLiteral("Tile"), c);
    // A gets a new price, B a price of 0, and C is left out of the map.
    answerPrices({{QStringLiteral("A"), 11.5}, {QStringLiteral("B"), 0.0}}); // C: the retailer does not know it

    refresh();

    // Each material is shown and then cleared, also the one without an answer. The final count is
    // of the materials in the list, not of the changed ones.
    EXPECT_EQ(
        seen, (QStringList {"looking:Glue", "empty", "looking:Paint", "empty", "looking:Tile", "empty", "prices:3"}));
    const auto& done = std::get<EstimateUpdatePricesState>(bloc->state());
    EXPECT_EQ(done.materials->at(0).price, 11.5);
    // The retailer's name replaces the title along with the price.
    EXPECT_EQ(done.materials->at(0).title, QStringLiteral("A new"));
    EXPECT_EQ(stored(glue).price, 11.5);
    EXPECT_EQ(stored(paint).price, 0.0) << "a price of 0 is a price";
    EXPECT_EQ(stored(tile).price, 10.0);
    // Without an answer the title stays as well as the price.
    EXPECT_EQ(stored(tile).title, QStringLiteral("Tile"));
    // The new price and name go to the catalogue material too, not just to the line in the
    // estimate.
    EXPECT_EQ(storedCatalogue(a).price, 11.5);
    EXPECT_EQ(storedCatalogue(a).title, QStringLiteral("A new"));
    EXPECT_EQ(storedCatalogue(c).price, 10.0);
    // No load was sent, so nothing is held, and the refresh must not fill the holder by itself.
    EXPECT_EQ(bloc->materials(), nullptr) << "the held estimate is left alone";
}

TEST_F(EstimatePricesTest, UnlinkedAndGoneMaterialsAreSkippedButStayInTheList)
{
    const qint64 a = addCatalogueMaterial(QStringLiteral("A"), QStringLiteral("Glue"), 10);
    addMaterial(QStringLiteral("Own"), std::nullopt);
    // An id of 0 counts as no link, just like an empty one.
    addMaterial(QStringLiteral("Zero link"), 0);
    // Points to an id far above the only catalogue row, as if that row had been deleted.
    addMaterial(QStringLiteral("Gone"), a + 1000);
    const MaterialEntity glue = addMaterial(QStringLiteral("Glue"), a);
    answerPrices({{QStringLiteral("A"), 12.0}});

    refresh();

    // One lookup is shown, yet the final list has all four materials.
    EXPECT_EQ(seen, (QStringList {"looking:Glue", "empty", "prices:4"}));
    EXPECT_EQ(retailer->looked.size(), 1);
    EXPECT_EQ(stored(glue).price, 12.0);
}

TEST_F(EstimatePricesTest, ARefreshWithNothingToLookUpIsAnnouncedEveryTime)
{
    addMaterial(QStringLiteral("Own"), std::nullopt);
    refresh();
    refresh();
    // The holder already stands in the prices state when the second refresh starts. Passing
    // through the empty state makes the same result a change again, so it is announced.
    EXPECT_EQ(seen, (QStringList {"prices:1", "empty", "prices:1"}));
}

TEST_F(EstimatePricesTest, WithoutAStoreTheRefreshEndsAtOnceInItsError)
{
    await(storage->setBaseStore(std::nullopt));
    // Linked to the catalogue, so only the absent store can keep it from being looked up.
    addMaterial(QStringLiteral("Glue"), addCatalogueMaterial(QStringLiteral("A"), QStringLiteral("Glue"), 10));

    refresh();

    // The text is taken from the interface texts, so the comparison does not depend on the
    // language.
    EXPECT_EQ(seen, (QStringList {QStringLiteral("error:") + interfaceTexts()->prices_no_store()}));
    EXPECT_TRUE(retailer->looked.isEmpty());
}

// Runs a table of answers, each against a fresh database with one linked material, and checks both
// the line and its catalogue material.
TEST_F(EstimatePricesTest, WhatTheRetailerAnswersDecidesWhatChanges)
{
    // Every ordered comparison with NaN is false, so a test for a price below zero does not catch
    // it. It needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // A std::function, because the cases hold different kinds of lambda.
        std::function<std::optional<SettingMaterialEntity>(const SettingMaterialEntity&)> answer;
        double price; // the stored material's price after the refresh
        QString title;
        QString catalogueUri;
        // The catalogue material changed: marked for the next sync, its version above
        // the server's 3; otherwise left as the last sync left it.
        bool marked;
    };
    // Builds an answer with the given price, name and link. They are captured by value, since the
    // parameters are gone when the lookup is called.
    auto with = [](std::optional<double> price, std::optional<QString> title, std::optional<QString> uri) {
        return [=](const SettingMaterialEntity& asked) -> std::optional<SettingMaterialEntity> {
            SettingMaterialEntity answer = asked;
            answer.price = price;
            answer.title = title;
            answer.uri = uri;
            return answer;
        };
    };
    // All cases start from price 10, name "Glue" and link "A-slug". An answer without a usable
    // price is dropped whole, so its new name and link are not taken either. With a usable price,
    // a blank name or an absent link just keeps the old value.
    const Case cases[] = {
        {"new price, name and link", with(20.0, QStringLiteral("New"), QStringLiteral("new-slug")), 20.0,
            QStringLiteral("New"), QStringLiteral("new-slug"), true},
        {"a new price alone", with(20.0, QStringLiteral("Glue"), QStringLiteral("A-slug")), 20.0,
            QStringLiteral("Glue"), QStringLiteral("A-slug"), true},
        {"the same price, name and link", with(10.0, QStringLiteral("Glue"), QStringLiteral("A-slug")), 10.0,
            QStringLiteral("Glue"), QStringLiteral("A-slug"), false},
        {"negative price", with(-1.0, QStringLiteral("New"), QStringLiteral("new-slug")), 10.0, QStringLiteral("Glue"),
            QStringLiteral("A-slug"), false},
        {"not a number", with(nan, QStringLiteral("New"), QStringLiteral("new-slug")), 10.0, QStringLiteral("Glue"),
            QStringLiteral("A-slug"), false},
        {"no price", with(std::nullopt, QStringLiteral("New"), QStringLiteral("new-slug")), 10.0,
            QStringLiteral("Glue"), QStringLiteral("A-slug"), false},
        {"blank name and no link", with(20.0, QStringLiteral("  "), std::nullopt), 20.0, QStringLiteral("Glue"),
            QStringLiteral("A-slug"), true},
        {"not known", [](const SettingMaterialEntity&) { return std::optional<SettingMaterialEntity>(); }, 10.0,
            QStringLiteral("Glue"), QStringLiteral("A-slug"), false},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once. Calling it here gives each case its own
        // database and holder, so code "A" can be used again.
        SetUp();
        const qint64 a = addCatalogueMaterial(QStringLiteral("A"), QStringLiteral("Glue"), 10);
        const MaterialEntity glue = addMaterial(QStringLiteral("Glue"), a);
        retailer->lookup = c.answer;
        refresh();
        // An unusable or absent answer is not an error: the refresh still ends with its list of
        // one.
        EXPECT_EQ(seen.last(), QStringLiteral("prices:1")) << c.what;
        EXPECT_EQ(stored(glue).price, c.price) << c.what;
        EXPECT_EQ(stored(glue).title, c.title) << c.what;
        EXPECT_EQ(storedCatalogue(a).price, c.price) << c.what;
        EXPECT_EQ(storedCatalogue(a).title, c.title) << c.what;
        EXPECT_EQ(storedCatalogue(a).uri, c.catalogueUri) << c.what;
        EXPECT_EQ(storedCatalogue(a).isEdited, c.marked ? 1 : 0) << c.what;
        // A change raises the version by one, 3 to 4, however many fields it touches. An equal
        // answer must not mark the row for a sync.
        EXPECT_EQ(storedCatalogue(a).version, c.marked ? 4 : 3) << c.what;
        // The answer may change price, name and link, but never the identity of the row.
        EXPECT_EQ(storedCatalogue(a).uuid, QStringLiteral("m-A")) << c.what;
    }
}

// The failure falls on the second of three materials, so there is one before it and one after it
// to compare.
TEST_F(EstimatePricesTest, AFailedLookupEndsInTheErrorAndKeepsThePricesStoredBefore)
{
    const qint64 a = addCatalogueMaterial(QStringLiteral("A"), QStringLiteral("Glue"), 10);
    const qint64 b = addCatalogueMaterial(QStringLiteral("B"), QStringLiteral("Paint"), 10);
    const qint64 c = addCatalogueMaterial(QStringLiteral("C"), QStringLiteral("Tile"), 10);
    const MaterialEntity glue = addMaterial(QStringLiteral("Glue"), a);
    addMaterial(QStringLiteral("Paint"), b);
    const MaterialEntity tile = addMaterial(QStringLiteral("Tile"), c);
    retailer->lookup = [](const SettingMaterialEntity& asked) -> std::optional<SettingMaterialEntity> {
        // Thrown from inside the lookup, so the refresh has to turn it into an error state.
        if (asked.code == QStringLiteral("B"))
            throw NetworkError(QStringLiteral("no answer in 15 s"), NetworkError::Kind::timeOut);
        SettingMaterialEntity answer = asked;
        answer.price = 30.0;
        return answer;
    };

    refresh();

    // The shown material is cleared before the error is announced, and the third one is never
    // looked up.
    EXPECT_EQ(seen,
        (QStringList {"looking:Glue", "empty", "looking:Paint", "empty",
            QStringLiteral("error:") + interfaceTexts()->prices_update_failed()}));
    // Each price is stored as soon as it is known, so the failure at B does not take back what A
    // received.
    EXPECT_EQ(stored(glue).price, 30.0);
    EXPECT_EQ(stored(tile).price, 10.0);
}

TEST_F(EstimatePricesTest, TheRefreshRunsBesideTheQueuedEvents)
{
    addMaterial(QStringLiteral("Glue"), addCatalogueMaterial(QStringLiteral("A"), QStringLiteral("Glue"), 10));
    // The load, sent first, waits in the holder's queue; the refresh starts at once.
    bloc->add(EstimateInitEvent {*project.id});
    // Sent without waiting in between, so both events are under way together. The wait below
    // covers the two of them.
    bloc->add(EstimateUpdatePricesEvent {*project.id});
    ASSERT_TRUE(TestAwait::idleWithin(10000, bloc));
    ASSERT_FALSE(seen.isEmpty());
    // The refresh overtakes the load sent before it. Were it queued, a state of the load, "other",
    // would come first.
    EXPECT_EQ(seen.first(), QStringLiteral("looking:Glue"));
    EXPECT_TRUE(seen.contains(QStringLiteral("prices:1")));
    // The load's states have no name of their own in stateName and appear as "other".
    EXPECT_TRUE(seen.contains(QStringLiteral("other"))) << "the load ran too";
}

} // namespace
