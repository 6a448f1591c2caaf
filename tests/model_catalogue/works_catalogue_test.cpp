// The works catalogue through its repositories on a real database.
#include "catalogue_checks.h"
#include "catalogue_database.h"

#include "data/repository/setting_work_group_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"

#include <gtest/gtest.h>

#include <QMutex>

namespace {

using TestAwait::await;

// Collects the developer log lines written while it lives.
class LogLines {
public:
    // Points the shared sink at this object's list before installing the handler, so the first
    // message after the installation already has somewhere to go.
    LogLines()
    {
        s_lines = &m_lines;
        // A Qt message handler is a plain function pointer, so the lambda can't capture this and
        // reaches the list through the static s_lines. Messages taken here aren't passed on to the
        // earlier handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (s_lines)
                s_lines->push_back(text);
        });
    }
    // Puts the earlier handler back before clearing the sink. Collectors must not overlap: a
    // second one would redirect s_lines, and its end would leave the first without a sink.
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    // Belongs to the class and not to one object, which is why a test keeps one collector alive at
    // a time. Null means no collector lives, and the handler then drops the text.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Fixture with a database of its own for each test. The helpers go through the repositories or
// through raw SQL; raw SQL prepares or inspects states that a repository write would mark, version
// or fill in by itself.
class WorksCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = CatalogueChecks::freshProvider();
        // The tests compare whole result lists and exact counts, so rows already in these tables
        // would break them. A table name can't be a bound parameter and is therefore formatted
        // into the statement.
        for (const char* table : {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    void exec(const QString& sql, const QVariantList& args = {}) { CatalogueChecks::exec(*provider, sql, args); }
    SqlRows query(const QString& sql, const QVariantList& args = {})
    {
        return CatalogueChecks::query(*provider, sql, args);
    }

    // Saves a work through the repository and returns the id the save gave it. The type is 0 for
    // each work made here, so a search passing 0 as its first argument finds it and one passing 1
    // doesn't.
    qint64 addWork(
        const QString& title, qint64 isGroup = 0, qint64 isTop = 0, const QString& section = QStringLiteral("s1"))
    {
        SettingWorkFields f;
        f.title = title;
        f.isGroup = isGroup;
        f.isTop = isTop;
        f.applicability_uuid = section;
        f.type = 0;
        return *await(works().saveSettingWork(SettingWorkEntity(f))).id;
    }
    // Titles in the order of the list, so comparing them checks order as well as content. An
    // absent title becomes a visible marker and can't be mistaken for an empty one.
    QStringList titles(const QList<SettingWorkEntity>& list)
    {
        QStringList out;
        for (const SettingWorkEntity& w : list)
            out << w.title.value_or(QStringLiteral("<none>"));
        return out;
    }

    // The repositories are built anew on each call over the same provider, so what a test relies
    // on between calls has to be in the database or in the values it holds.
    SettingWorkRepository works() { return SettingWorkRepository(*provider); }
    SettingWorkGroupRepository links() { return SettingWorkGroupRepository(*provider); }
    SettingWorkMaterialRepository norms() { return SettingWorkMaterialRepository(*provider); }

    std::unique_ptr<DatabaseProvider> provider;
};

TEST_F(WorksCatalogue, SearchFindsCyrillicTitlesThroughEachPatternInTheCatalogueOrder)
{
    // The works are added in an order different from the expected one, so a result in insertion
    // order would fail.
    addWork(QStringLiteral("Шпаклёвка стен")); // capitalised
    addWork(QStringLiteral("ГРУНТОВКА СТЕН")); // upper case
    addWork(QStringLiteral("покраска стен")); // lower case
    addWork(QStringLiteral("Укладка плитки"));
    addWork(QStringLiteral("Стены под ключ"), 1); // a group
    addWork(QStringLiteral("Обои на стены"), 0, 1); // a top work
    addWork(QStringLiteral("Шпаклёвка потолка"), 0, 0, QStringLiteral("s2"));

    struct Case {
        const char* query;
        QStringList expected;
    };
    // The expected order is groups first, then top works, then the rest by title in code point
    // order, where capitals precede small letters: "Шпаклёвка стен" comes before "покраска стен".
    // The work in section s2 is in none of the lists.
    const std::vector<Case> cases = {
        // lower case typed: the capitalised, the upper-case and the lower-case titles
        {"стен", {"Стены под ключ", "Обои на стены", "ГРУНТОВКА СТЕН", "Шпаклёвка стен", "покраска стен"}},
        {"СТЕН", {"Стены под ключ", "Обои на стены", "ГРУНТОВКА СТЕН", "Шпаклёвка стен", "покраска стен"}},
        {"шпаклёвка", {"Шпаклёвка стен"}}, // through the capitalised pattern
        {"грунтовка", {"ГРУНТОВКА СТЕН"}}, // through the upper-case pattern
        {"кА%СТ", {"ГРУНТОВКА СТЕН", "Шпаклёвка стен", "покраска стен"}}, // a typed % is a wildcard
        {"",
            {"Стены под ключ", "Обои на стены", "ГРУНТОВКА СТЕН", "Укладка плитки", "Шпаклёвка стен", "покраска стен"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The arguments are type, section, group flag and typed text; nullopt for the flag leaves
        // groups and ordinary works in together.
        EXPECT_EQ(titles(await(works().getSearch(0, QStringLiteral("s1"), std::nullopt, QString::fromUtf8(c.query)))),
            c.expected);
    }
    // Each condition narrows; an empty section uuid is a condition of its own.
    EXPECT_EQ(titles(await(works().getSearch(std::nullopt, std::nullopt, 1))), QStringList({"Стены под ключ"}));
    // An optional holding an empty string still compares the section, and no work here has an
    // empty one. Passing nullopt would drop the condition and return works.
    EXPECT_TRUE(await(works().getSearch(std::nullopt, QString())).isEmpty());
    EXPECT_EQ(titles(await(works().getSearch(0, QStringLiteral("s2")))), QStringList({"Шпаклёвка потолка"}));
}

// A search made of the works of an earlier read is the search a fresh read gives, in the
// same order also among works of one title; a work the earlier read did not hold, or a
// write (also one through another connection), makes the read a fresh one.
TEST_F(WorksCatalogue, ASearchReusingKnownWorksIsTheFreshSearch)
{
    // Two of three works share one title, so the title alone can't settle their order. Numbers 0
    // to 19 go to s1 and 20 to 23 to s2; number 21 is a "потолка" work in s2, which the last case
    // below depends on.
    for (int i = 0; i < 24; ++i)
        addWork(i % 3 ? QStringLiteral("Покраска стен") : QStringLiteral("Шпаклёвка потолка %1").arg(i), i % 7 == 0,
            i % 5 == 0, i < 20 ? QStringLiteral("s1") : QStringLiteral("s2"));
    // Ids tell works of one title apart, so comparing them exposes a swap that a comparison of
    // titles would miss.
    const auto ids = [](const QList<SettingWorkEntity>& list) {
        QList<qint64> out;
        for (const SettingWorkEntity& w : list)
            out << w.id.value_or(0);
        return out;
    };
    // Nothing is known yet, so this is a fresh read. It takes the whole of s1 and is the known set
    // for the cases that follow.
    const SettingWorkDao::StampedWorks known
        = await(works().getSearchReusing(0, QStringLiteral("s1"), std::nullopt, QString(), {}));
    EXPECT_FALSE(known.reused);
    // Stops the test here on a wrong count, since the first work of this list is taken further
    // down.
    ASSERT_EQ(known.works.size(), 20);

    struct Case {
        std::optional<QString> section;
        const char* query;
        bool reused; // every work found is known
    };
    // Text that matches nothing is still answered from the known works: an empty answer within s1
    // is complete. Without a section the search also finds number 21 from s2, which the known set
    // lacks, so it has to read afresh.
    const std::vector<Case> cases = {
        {QStringLiteral("s1"), "", true}, {QStringLiteral("s1"), "стен", true},
        {QStringLiteral("s1"), "ПОТОЛ", true}, // narrowed through the title index
        {QStringLiteral("s1"), "1", true}, {QStringLiteral("s1"), "нет такой", true},
        {std::nullopt, "потолка", false}, // s2's works were not read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QString query = QString::fromUtf8(c.query);
        // The same known set goes into each case, so the cases don't depend on one another.
        const SettingWorkDao::StampedWorks read
            = await(works().getSearchReusing(0, c.section, std::nullopt, query, known));
        const QList<SettingWorkEntity> fresh = await(works().getSearch(0, c.section, std::nullopt, query));
        EXPECT_EQ(read.reused, c.reused);
        EXPECT_EQ(ids(read.works), ids(fresh));
        EXPECT_EQ(titles(read.works), titles(fresh));
    }

    // A write of this connection: the title read is the new one.
    SettingWorkEntity renamed = known.works.first();
    // The id stays the same and only the content changes. A check that merely compared ids would
    // accept the known works and return the old title.
    renamed.title = QStringLiteral("Покраска стен заново");
    await(works().saveSettingWork(renamed));
    const SettingWorkDao::StampedWorks read
        = await(works().getSearchReusing(0, QStringLiteral("s1"), std::nullopt, QString(), known));
    EXPECT_FALSE(read.reused);
    EXPECT_EQ(titles(read.works), titles(await(works().getSearch(0, QStringLiteral("s1")))));
    // The fresh read carries a stamp taken after the write, so it can serve the next search.
    EXPECT_TRUE(await(works().getSearchReusing(0, QStringLiteral("s1"), std::nullopt, QString(), read)).reused);

    // A write through another connection to the same file.
    {
        // Opens the same database file apart from the provider. The block closes this connection
        // before the next search.
        std::unique_ptr<Connection> other = Connection::open(await(provider->database())->path());
        // Raw SQL on the other connection bypasses the repository, so the change has to be noticed
        // from the database itself.
        other->execute(QStringLiteral("UPDATE SettingWork SET title = 'Elsewhere' WHERE id = ?"),
            {QVariant::fromValue<qint64>(renamed.id.value_or(0))});
    }
    // The known set passed here was reusable a moment ago, so the outside write is what makes it
    // stale. The new title matches "else", while the known copy of that work still has the old
    // one.
    const SettingWorkDao::StampedWorks afterOther
        = await(works().getSearchReusing(0, QStringLiteral("s1"), std::nullopt, QStringLiteral("else"), read));
    EXPECT_FALSE(afterOther.reused);
    EXPECT_EQ(titles(afterOther.works), QStringList({"Elsewhere"}));
}

TEST_F(WorksCatalogue, SearchLogsItsRequestAndAWholeCatalogueSearchFails)
{
    // This work has type 0 and the search below asks for type 1, so the result is empty although
    // the title matches.
    addWork(QStringLiteral("Грунтовка"));
    {
        // The inner block ends this collector before the second one below is created.
        LogLines log;
        await(works().getSearch(1, QStringLiteral("s1"), 0, QStringLiteral("гр")));
        ASSERT_FALSE(log.lines().isEmpty());
        // The request is the first line logged. The typed text is bound four times: as typed, in
        // lower case, in upper case and capitalised. For "гр" the first two are equal, and the
        // duplicate is kept.
        EXPECT_EQ(log.lines().front(),
            QStringLiteral("[SettingWorkDao] getSearch request: applicability_uuid=s1, type=1, isGroup=0, "
                           "query=\"гр\", where=\"applicability_uuid = ? AND type = ? AND isGroup = ? AND "
                           "(title LIKE ? OR title LIKE ? OR title LIKE ? OR title LIKE ?)\", "
                           "whereArgs=[s1, 1, 0, %гр%, %гр%, %ГР%, %Гр%]"));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("[SettingWorkDao] getSearch raw result count=0")));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("[SettingWorkDao] Empty result for getSearch")));
    }
    // With no type, section, group flag or text there is no condition left, and the search refuses
    // with an exception instead of returning the whole catalogue.
    EXPECT_THROW(await(works().getSearch(std::nullopt, std::nullopt, std::nullopt, QString())), std::invalid_argument);

    // A row that cannot be read is logged and the search gives nothing.
    exec(QStringLiteral("UPDATE SettingWork SET price = 'not a price'"));
    // Created after the update, so it holds just the lines of the search below.
    LogLines log;
    EXPECT_TRUE(await(works().getSearch(0, QStringLiteral("s1"))).isEmpty());
    // Only the start of the line is compared, because what follows it describes the particular
    // error.
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("[SettingWorkDao] Error mapping result: "));
    }));
}

// Follows one work through a chain of writes and checks the mark and version in the stored row
// after each. The steps build on one another, so moving or adding one shifts the versions expected
// after it.
TEST_F(WorksCatalogue, ChangeMarkAndCounterOverAWorksLife)
{
    const PinnedClock clock;
    // Every write through the repository is a change made here: marked, and its
    // version above the record's own, the stored row's and the server's copy this
    // device was last level with.
    struct Step {
        const char* event;
        // Receives the copy just read from the database. It may change that copy, or change the
        // database behind it to imitate an upload or a download.
        std::function<void(SettingWorkEntity&)> apply; // on the copy written next
        qint64 storedIsEdited; // what the row holds afterwards
        qint64 storedVersion;
    };
    SettingWorkEntity work;
    work.title = QStringLiteral("Штукатурка");
    // The caller's 0 doesn't survive the save: the row is expected to hold 1.
    work.isEdited = 0;
    const SettingWorkEntity created = await(works().saveSettingWork(work));
    ASSERT_TRUE(created.id);
    const qint64 id = *created.id;
    // Reads the columns directly, since an entity read through the repository shows the mark as
    // set whatever the row holds.
    const auto stored = [&] {
        const SqlRow row
            = query(QStringLiteral("SELECT isEdited, version FROM SettingWork WHERE id = ?"), {n(id)}).front();
        return std::pair(
            row.value(QStringLiteral("isEdited")).toLongLong(), row.value(QStringLiteral("version")).toLongLong());
    };
    EXPECT_EQ(stored(), (std::pair<qint64, qint64>(1, 1))); // a new work
    EXPECT_TRUE(isUuidV4(created.uuid));
    // Kept at version 1 and used by the third step as an outdated copy.
    const SettingWorkEntity readFirst = *await(works().getById(id));
    // The write stores the next free version. Saving by the form already raises the copy from 2 to
    // 3, and the write adds nothing more. The outdated copy has version 1 but the row has 3, so 4
    // is stored. With a server version of 9 against a row at 5, the result is 10.
    const std::vector<Step> steps = {
        {"read and written back", [](SettingWorkEntity&) {}, 1, 2},
        {"saved by its form", [](SettingWorkEntity& w) { w.save(); }, 1, 3},
        {"a copy read before the last writes goes above them",
            [&readFirst](SettingWorkEntity& w) {
                w = readFirst;
                w.price = 12.5;
            },
            1, 4},
        {"after an upload cleared the mark the next write sets it again",
            [this, id](SettingWorkEntity&) {
                exec(QStringLiteral("UPDATE SettingWork SET isEdited = 0 WHERE id = ?"), {n(id)});
            },
            1, 5},
        {"a download brought the server's version 9: the write goes above it",
            [this](SettingWorkEntity& w) {
                // Only the record of the server's version is written; the work's own row stays at
                // 5, so the jump to 10 can come from nowhere else.
                exec(QStringLiteral("INSERT INTO SettingWorkSyncBase(uuid, version) VALUES(?, 9)"), {*w.uuid});
            },
            1, 10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        // Read again for each step, so a step starts from what the previous one stored.
        SettingWorkEntity current = *await(works().getById(id));
        step.apply(current);
        const SettingWorkEntity written = await(works().saveSettingWork(current));
        // The same id and uuid show that the write updated the row and didn't add another.
        EXPECT_EQ(written.id, id);
        EXPECT_EQ(written.uuid, created.uuid);
        EXPECT_EQ(stored(), std::pair(step.storedIsEdited, step.storedVersion));
    }
    // The price set by the outdated copy is still there after two later steps, because each of
    // them wrote back what it had just read.
    EXPECT_EQ(await(works().getById(id))->price, 12.5);
    // The full sync selects on the stored mark.
    EXPECT_EQ(await(works().getIsEditedWorks()).size(), 1);
    exec(QStringLiteral("UPDATE SettingWork SET isEdited = 0"));
    EXPECT_TRUE(await(works().getIsEditedWorks()).isEmpty());
}

// The joined tables share column names such as id, uuid and dateUpdate. Each row gets values of
// its own, so a column taken from the wrong table shows up as a wrong value.
TEST_F(WorksCatalogue, JoinedReadsKeepTheLinksAndTheMembersColumnsApart)
{
    const qint64 group = addWork(QStringLiteral("Группа"), 1);
    exec(QStringLiteral("INSERT INTO SettingWork (id, title, uuid, dateUpdate, materialCount) "
                        "VALUES (50, 'Член', 'work-uuid', '2024-01-01T10:00:00.000', 7)"));
    // Links 900 and 901 both lead to work 50, 902 leads to a work that doesn't exist, and 903
    // belongs to another group. The group read should therefore give two links.
    exec(QStringLiteral(
             "INSERT INTO SettingWorkGroup (id, groupId, settingWork, uuid, dateUpdate, materialCount) "
             "VALUES (900, ?, 50, 'link-uuid', '2025-02-02T11:00:00.000', 3), (901, ?, 50, 'twice', NULL, NULL), "
             "(902, ?, 999, 'member-gone', NULL, NULL), (903, 123, 50, 'other-group', NULL, NULL)"),
        {n(group), n(group), n(group)});
    // The material's unit is text and the norm's unit is a number, so mixing up the two columns of
    // that name can't go unnoticed.
    exec(QStringLiteral("INSERT INTO SettingMaterial (id, title, unit, uuid, dateUpdate) "
                        "VALUES (70, 'Грунт', 'л', 'material-uuid', '2023-03-03T09:00:00.000')"));
    // Norm 801 names material 71, which isn't stored: the joined read leaves it out and the plain
    // read further down returns it.
    exec(QStringLiteral(
        "INSERT INTO SettingWorkMaterial (id, settingWork, settingMaterial, consumption, unit, uuid, dateUpdate) "
        "VALUES (800, 50, 70, 0.2, 1.5, 'norm-uuid', '2022-04-04T08:00:00.000'), "
        "(801, 50, 71, 1, 1, 'material-gone', NULL)"));

    const SettingWorkEntity groupWork = *await(works().getById(group));
    const QList<SettingWorkGroupEntity> members = await(works().getGroupsByWork(groupWork));
    ASSERT_EQ(members.size(), 2); // linked twice, returned twice; a missing member is left out
    const SettingWorkGroupEntity& link = members.front();
    EXPECT_EQ(link.id, 900);
    EXPECT_EQ(link.uuid, QStringLiteral("link-uuid"));
    EXPECT_EQ(link.dateUpdate, parseDateTimeText(QStringLiteral("2025-02-02T11:00:00.000")));
    EXPECT_EQ(link.settingWorkObj->id, 50);
    EXPECT_EQ(link.settingWorkObj->uuid, QStringLiteral("work-uuid"));
    EXPECT_EQ(link.settingWorkObj->materialCount, 7);
    EXPECT_EQ(link.settingWorkObj->dateUpdate, parseDateTimeText(QStringLiteral("2024-01-01T10:00:00.000")));
    // Compares addresses, not values: the links share one object, so a change made through one is
    // seen through the other.
    EXPECT_EQ(link.groupObj.get(), members.back().groupObj.get()); // one group object for every link
    EXPECT_EQ(*link.groupObj, groupWork);
    EXPECT_EQ(titles(await(works().getChildrenSettingWorks(groupWork))), QStringList({"Член", "Член"}));

    SettingWorkEntity member = *await(works().getById(50));
    const QList<SettingWorkMaterialEntity> materials = await(works().getMaterialsByWork(member));
    ASSERT_EQ(materials.size(), 1);
    const SettingWorkMaterialEntity& norm = materials.front();
    EXPECT_EQ(norm.id, 800);
    EXPECT_EQ(norm.uuid, QStringLiteral("norm-uuid"));
    EXPECT_EQ(norm.unit, 1.5);
    EXPECT_EQ(norm.dateUpdate, parseDateTimeText(QStringLiteral("2022-04-04T08:00:00.000")));
    EXPECT_EQ(norm.settingMaterialObject->id, 70);
    EXPECT_EQ(norm.settingMaterialObject->uuid, QStringLiteral("material-uuid"));
    EXPECT_EQ(norm.settingMaterialObject->unit, QStringLiteral("л"));
    EXPECT_EQ(norm.settingMaterialObject->dateUpdate, parseDateTimeText(QStringLiteral("2023-03-03T09:00:00.000")));
    EXPECT_EQ(*norm.settingWorkObject, member);

    // Plain reads carry nested objects of defaults, not the real ones.
    const QList<SettingWorkMaterialEntity> plain = await(norms().getBySettingWork(member));
    // Both norms come back, since this read doesn't look for the material.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.front().settingMaterialObject->id, 0);
    EXPECT_EQ(plain.front().settingMaterialObject->title, QString());

    // A work without an id has no members or norms; an ordinary work has no links.
    EXPECT_TRUE(await(works().getGroupsByWork(SettingWorkEntity())).isEmpty());
    EXPECT_TRUE(await(works().getMaterialsByWork(SettingWorkEntity())).isEmpty());
    EXPECT_TRUE(await(works().getChildrenSettingWorks(SettingWorkEntity())).isEmpty());
    // Work 50 occurs in the links as a member and never as the group, so it has none of its own.
    EXPECT_TRUE(await(works().getGroupsByWork(member)).isEmpty());
}

TEST_F(WorksCatalogue, LinksAndNormsAreWrittenReadAndDeletedByTheirOwnKeys)
{
    // One group id is the beginning of the other, so a lookup or a delete that matched by prefix
    // would take both rows.
    exec(
        QStringLiteral("INSERT INTO SettingWorkGroup (groupId, settingWork, uuid) VALUES (12, 1, 'a'), (123, 1, 'b')"));
    const QList<SettingWorkGroupEntity> twelve = await(links().getByGroupId(12));
    ASSERT_EQ(twelve.size(), 1);
    EXPECT_EQ(twelve.front().uuid, QStringLiteral("a"));
    EXPECT_EQ(twelve.front().settingWorkObj->id, 0); // defaults, never absent
    EXPECT_EQ(await(links().getByUUID(QStringLiteral("A")))->groupId, 12); // ignores the case of Latin letters

    // Repositories fill nothing; a taken id fails and the stored row stays.
    SettingWorkGroupFields fields;
    // Takes the id of a stored link to provoke the clash. The later read of group 12 shows that
    // the row wasn't overwritten with 99.
    fields.id = twelve.front().id;
    fields.groupId = 99;
    SettingWorkGroupEntity clash(fields, std::make_shared<SettingWorkEntity>());
    EXPECT_THROW(await(links().insertSettingWorkGroup(clash)), std::exception);
    // Without an id the database assigns one, and the insert returns it.
    fields.id = std::nullopt;
    const qint64 id = await(links().insertSettingWorkGroup(SettingWorkGroupEntity(fields)));
    const SqlRow row
        = query(QStringLiteral("SELECT uuid, dateUpdate, materialCount FROM SettingWorkGroup WHERE id = ?"), {n(id)})
              .front();
    // An invalid value stands for NULL in the row. The columns are read by SQL because a mapped
    // entity would show defaults in their place.
    for (const char* column : {"uuid", "dateUpdate", "materialCount"})
        EXPECT_FALSE(row.value(QString::fromLatin1(column)).isValid()) << column;
    EXPECT_EQ(await(links().getByGroupId(12)).front().groupId, 12);

    // The result is the number of rows deleted.
    EXPECT_EQ(await(links().deleteSettingWorkGroupByGroupId(12)), 1);
    EXPECT_EQ(await(links().getByGroupId(123)).size(), 1);

    SettingWorkMaterialFields normFields;
    normFields.settingWork = 5;
    normFields.settingMaterial = 6;
    normFields.consumption = 2.5;
    const qint64 normId = await(norms().insertSettingWorkMaterial(SettingWorkMaterialEntity(normFields)));
    // The insert was given a temporary, so the entity is built again from the same fields and
    // needs the returned id for the update to find its row.
    SettingWorkMaterialEntity norm(normFields);
    norm.id = normId;
    norm.unit = 4.0;
    EXPECT_EQ(await(norms().updateSettingWorkMaterial(norm)), 1);
    EXPECT_EQ(await(norms().getBySettingMaterial(6)).front().unit, 4.0);

    // Deleting works leaves their links and norms.
    addWork(QStringLiteral("Работа"));
    // The link left in group 123 and the norm must outlast this call; nothing cascades from the
    // works to them.
    await(works().deleteAllSettingWorks());
    EXPECT_TRUE(await(works().getAllSettingWorks()).isEmpty());
    EXPECT_EQ(await(links().getByGroupId(123)).size(), 1);
    EXPECT_EQ(await(norms().getAllSettingWorkMaterials()).size(), 1);
}

} // namespace
