/*
 * Checks how a project is saved, mapped to its stored record, merged with the server's copy and
 * asked for its short names and photo paths. Server data passes through two stages: fromJson
 * checks the type of each value, then createFromSync or updateFromSync parses the dates and
 * decides which fields to take. Most sync tests start from one complete JSON object and change a
 * single key, so a failure points at that key. The photo test works with a real file in the
 * application's data folder.
 */
#include "await_task.h"
#include "data/dao/project_dao.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/project_entity.h"
#include "record_checks.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Flattens a project into its table row, so that one comparison covers every stored column,
// including those a test does not name.
SqlRow rowOf(const ProjectEntity& p)
{
    return RecordStatements::toRow(ProjectModel::definition(), p.deMap(p));
}

// A project with a value in every field, as read from the table.
ProjectEntity fullProject()
{
    return ProjectMapper().mapOne(sampleWithEveryValue(ProjectModel::definition()));
}

// Parses a new object on each call, so a test can change its copy freely. It also carries values
// that a project must not take from the server, such as isDemo, hasContract and contractType, and
// a real number for the whole-number floor.
SyncJson::Json fullProjectSyncJson()
{
    return SyncJson::Json::parse(R"({
        "title": "Квартира", "street": "Ленина", "house": "5", "housing": "2", "flat": "14",
        "entrance": 3, "floor": 7.9, "lift": 1,
        "clientInn": "inn", "clientKpp": "kpp", "clientOgrn": "ogrn", "clientAddress": "addr", "clientBank": "bank",
        "clientPayment": "pay", "clientCorr": "corr", "clientBik": "bik", "clientResponsiblePerson": "Иванов Иван",
        "clientName": "Пётр", "clientPhone": "+7", "clientEmail": "p@x.ru",
        "dateCreate": "2024-03-05T14:07:09.120", "percent": 10, "percentExec": 5, "percentMaterial": 3,
        "boostCoefficient": 20, "contractNum": "N1", "contractDate": "01.02.2024", "contractTerm": "30",
        "contractDayType": "working", "contractPrepayment1": "30", "contractPrepayment2": "40", "contractPrepayment3": "30",
        "contractTerminationDate": "02.03.2024", "contractAdditionalInfo": "extra",
        "uuid": "0b7f4c52-1a3e-4e8e-9d0f-000000000001", "version": 12, "dateUpdate": "2024-03-06T10:00:00.000Z",
        "workCount": 4, "materialCount": 2, "workSum": 1000, "materialSum": 250.5, "projectSquare": 42.25,
        "projectSum": 1250.5, "status": 3,
        "photo": "aGVsbG8=", "isDemo": 1, "hasContract": 1, "contractType": "legal", "passportSeries": "1234"
    })");
}

TEST(ProjectEntity, SaveMarksTheChange)
{
    ProjectEntity p;
    // Starts above zero to show that save adds one to the version instead of setting it.
    p.version = 4;
    {
        // The inner scope ends this pin before the second one is created further down.
        PinnedClock clock(1000);
        p.save();
    }
    EXPECT_TRUE(isUuidV4(p.uuid)) << p.uuid.toStdString();
    EXPECT_EQ(p.version, 5);
    EXPECT_EQ(p.isEdited, 1);
    EXPECT_EQ(p.dateUpdate, (DateTimeValue {1000, false}));
    const QString first = p.uuid;
    {
        PinnedClock clock(2000);
        p.save();
    }
    // The second save keeps the uuid but raises the version again, from 5 to 6, although no other
    // field was changed. Each call counts as a change.
    EXPECT_EQ(p.uuid, first);
    EXPECT_EQ(p.version, 6);
    EXPECT_EQ(p.isEdited, 1);
    EXPECT_EQ(p.dateUpdate, (DateTimeValue {2000, false}));
}

TEST(ProjectEntity, DeMapCopiesEveryFieldOneToOne)
{
    // A project with every field filled, so a field lost or swapped in the mapping cannot hide
    // behind two equal empty values.
    const ProjectEntity p = fullProject();
    const ProjectModel m = p.deMap(p);
    EXPECT_EQ(m.contractType, p.contractType);
    EXPECT_EQ(m.uuid, p.uuid);
    EXPECT_EQ(m.version, p.version);
    EXPECT_EQ(m.dateCreate, p.dateCreate);
    // An empty uuid is written as it is; only save or an insert fills it.
    ProjectEntity blank;
    EXPECT_EQ(blank.deMap(blank).uuid, QString());
}

TEST(ProjectEntity, CreateFromSyncTakesOnlyTheSynchronisedFields)
{
    const SyncProjectEntity sync = SyncProjectEntity::fromJson(fullProjectSyncJson());
    const ProjectEntity p = ProjectEntity::createFromSync(sync);
    EXPECT_FALSE(p.id);
    // The JSON says 1 for this and for hasContract, so the zeros show that both were ignored and
    // not just missing.
    EXPECT_EQ(p.isDemo, 0);
    EXPECT_EQ(p.hasContract, 0);
    EXPECT_EQ(p.isEdited, 0);
    EXPECT_EQ(p.photo, QString());
    // Absent, whereas the photo and the passport fields are empty texts. The two states are stored
    // differently, so they are checked separately.
    EXPECT_FALSE(p.contractType);
    for (const auto& passport : {p.passportSeries, p.passportNumber, p.passportIssued, p.passportDate, p.passportCode})
        EXPECT_EQ(passport, QString());
    EXPECT_EQ(p.title, QStringLiteral("Квартира"));
    EXPECT_EQ(p.floor, 7); // an integer field truncates a real
    EXPECT_EQ(p.clientResponsiblePerson, QStringLiteral("Иванов Иван"));
    EXPECT_EQ(p.contractAdditionalInfo, QStringLiteral("extra"));
    EXPECT_EQ(p.workSum, 1000.0);
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(p.version, 12);
    EXPECT_EQ(p.uuid, QStringLiteral("0b7f4c52-1a3e-4e8e-9d0f-000000000001"));
    ASSERT_TRUE(p.dateCreate);
    // The text comes back with its milliseconds and without a Z. The update time below did have a
    // Z and keeps that as its UTC flag.
    EXPECT_EQ(dateTimeToText(*p.dateCreate), QStringLiteral("2024-03-05T14:07:09.120"));
    ASSERT_TRUE(p.dateUpdate);
    EXPECT_TRUE(p.dateUpdate->isUtc);

    // A key that is missing and a key that is null are tried together, and both have to give an
    // absent date.
    SyncJson::Json noDates = fullProjectSyncJson();
    noDates.erase("dateCreate");
    noDates["dateUpdate"] = nullptr;
    const ProjectEntity undated = ProjectEntity::createFromSync(SyncProjectEntity::fromJson(noDates));
    EXPECT_FALSE(undated.dateCreate);
    EXPECT_FALSE(undated.dateUpdate);
}

TEST(ProjectEntity, UpdateFromSyncKeepsLocalFields)
{
    ProjectEntity p = fullProject();
    // Set so that the 0 expected after the update is a visible change.
    p.isEdited = 1;
    const ProjectEntity before = p;
    SyncJson::Json json = fullProjectSyncJson();
    json["clientInn"] = nullptr; // a field the server leaves out becomes absent
    p.updateFromSync(SyncProjectEntity::fromJson(json));
    EXPECT_EQ(p.id, before.id);
    EXPECT_EQ(p.isDemo, before.isDemo);
    EXPECT_EQ(p.hasContract, before.hasContract);
    EXPECT_EQ(p.passportSeries, before.passportSeries);
    EXPECT_EQ(p.passportCode, before.passportCode);
    // The server's creation time is used only for a new project. An existing one keeps its own,
    // even though the JSON carries a different value.
    EXPECT_EQ(p.dateCreate, before.dateCreate);
    EXPECT_EQ(p.contractType, before.contractType);
    EXPECT_EQ(p.photo, before.photo);
    // The project now matches the server's copy, so it no longer counts as changed locally.
    EXPECT_EQ(p.isEdited, 0);
    EXPECT_FALSE(p.clientInn);
    EXPECT_EQ(p.title, QStringLiteral("Квартира"));
    // Taken over as it is: an update from the server does not add one to the version as save does.
    EXPECT_EQ(p.version, 12);
    EXPECT_EQ(dateTimeToText(*p.dateUpdate), QStringLiteral("2024-03-06T10:00:00.000Z"));
}

TEST(ProjectEntity, UnreadableSyncDateFailsWithoutPartialChanges)
{
    SyncJson::Json json = fullProjectSyncJson();
    json["dateUpdate"] = "not a date";
    // Reading succeeds, because the wire record only requires the date to be a text. The text is
    // parsed later, when the record is turned into a project.
    const SyncProjectEntity sync = SyncProjectEntity::fromJson(json);
    EXPECT_THROW(ProjectEntity::createFromSync(sync), DateFormatError);
    ProjectEntity p = fullProject();
    p.isEdited = 1;
    const SqlRow before = rowOf(p);
    // The dates have to be parsed before the first field is assigned; otherwise the new title
    // would already be in place when the error is thrown. An invoice does not give this guarantee.
    EXPECT_THROW(p.updateFromSync(sync), DateFormatError);
    // Compares all stored columns at once. That includes isEdited, set to 1 above so that an early
    // reset would show.
    EXPECT_EQ(rowOf(p), before);
}

TEST(SyncProjectEntity, ReadingFollowsTheWireTyping)
{
    struct Case {
        const char* key;
        SyncJson::Json value;
        bool fails;
    };
    // Numbers may change kind, so 2.99 fits a whole-number field and 7 fits a real one, but a text
    // or a boolean is not converted to a number. Null is accepted for floor and refused for uuid,
    // version and projectSum.
    const std::vector<Case> cases = {
        {"title", 5, true},
        {"title", "ok", false},
        {"entrance", "3", true},
        {"entrance", 2.99, false},
        {"lift", true, true},
        {"workSum", "1", true},
        {"workSum", 7, false},
        {"status", {1}, true},
        {"uuid", nullptr, true},
        {"version", nullptr, true},
        {"version", "1", true},
        {"projectSum", nullptr, true},
        {"dateCreate", 1, true},
        {"floor", nullptr, false},
    };
    for (const Case& c : cases) {
        // A new copy for every case, so the value under test is the only one that differs from a
        // readable object.
        SyncJson::Json json = fullProjectSyncJson();
        json[c.key] = c.value;
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        if (c.fails) {
            // Caught by hand because the message matters as well: it has to name the key that
            // could not be read.
            try {
                SyncProjectEntity::fromJson(json);
                ADD_FAILURE() << "accepted";
            } catch (const SyncReadError& e) {
                EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
            }
        } else {
            EXPECT_NO_THROW(SyncProjectEntity::fromJson(json));
        }
    }
    SyncJson::Json missing = fullProjectSyncJson();
    // A required key that is missing fails in the same way as one that is null.
    missing.erase("version");
    EXPECT_THROW(SyncProjectEntity::fromJson(missing), SyncReadError);
    EXPECT_THROW(SyncProjectEntity::fromJson(SyncJson::Json::array()), SyncReadError);
    SyncJson::Json negative = fullProjectSyncJson();
    // Cut towards zero, giving -2, where rounding down would give -3.
    negative["percent"] = -2.7;
    EXPECT_EQ(SyncProjectEntity::fromJson(negative).percent, -2);
}

TEST(ProjectEntity, ClientResponsiblePersonShortName)
{
    struct Case {
        std::optional<QString> name;
        QString expected;
    };
    // The first word stays whole and the next two become initials; a fourth word is dropped.
    // Repeated spaces, tabs and line breaks separate words like a single space, and a name of
    // blanks alone gives an empty text, not a stray dot.
    const std::vector<Case> cases = {
        {std::nullopt, ""},
        {"", ""},
        {"   ", ""},
        {"Иванов", "Иванов"},
        {"Иванов  Иван", "Иванов И."},
        {"  Иванов Иван Петрович Младший  ", "Иванов И. П."},
        {"Smith\tJohn\nPaul", "Smith J. P."},
    };
    for (const Case& c : cases) {
        ProjectEntity p;
        p.clientResponsiblePerson = c.name;
        // The fallback label only keeps the failure message readable when the name is absent.
        EXPECT_EQ(p.getClientResponsiblePersonShortName(), c.expected) << c.name.value_or("<absent>").toStdString();
    }
}

TEST(ProjectEntity, PhotoShortName)
{
    struct Case {
        QString photo;
        QString expected;
    };
    // Only a forward slash splits the path, so a path with backslashes comes back whole. A
    // trailing slash leaves an empty name.
    for (const Case& c : {Case {"", ""}, Case {"a.jpg", "a.jpg"}, Case {"/docs/photos/a.jpg", "a.jpg"},
             Case {"C:\\docs\\a.jpg", "C:\\docs\\a.jpg"}, Case {"dir/", ""}}) {
        ProjectEntity p;
        p.photo = c.photo;
        EXPECT_EQ(p.getPhotoShortName(), c.expected) << c.photo.toStdString();
    }
}

TEST(ProjectEntity, PhotoPathsStayInsideTheDocumentsFolder)
{
    // The program's own folder, where the pictures live.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Stops here if there is no data folder, because the paths below would otherwise point at the
    // root of the disk.
    ASSERT_FALSE(docs.isEmpty());
    // The folder may not exist yet, and opening a file for writing does not create it.
    QDir().mkpath(docs);
    QFile file(docs + QStringLiteral("/present.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    ProjectEntity p;
    // The stored folder is ignored: only the last part of the path is used, and it is looked up in
    // the data folder.
    p.photo = QStringLiteral("/somewhere/else/present.jpg");
    EXPECT_EQ(TestAwait::await(p.getPhotoPath()), docs + QStringLiteral("/present.jpg"));
    p.photo = QStringLiteral("missing.jpg");
    EXPECT_EQ(TestAwait::await(p.getPhotoPath()), QString());
    // The path for a new photo does not depend on the file being there, so the name that has just
    // given an empty result gives a full path here.
    EXPECT_EQ(TestAwait::await(p.getPhotoNewPath()), docs + QStringLiteral("/missing.jpg"));
    // Names that could reach outside the folder count as no photo.
    for (const QString& unsafe : {QString(), QStringLiteral(".."), QStringLiteral("a/.."),
             QStringLiteral("..\\..\\x.jpg"), QStringLiteral("C:x.jpg"), QStringLiteral("a\nb.jpg")}) {
        // "a/.." shows that the check has to look at the name left after the last slash, which is
        // "..". The names with a backslash, a colon or a line break contain no slash to cut at, so
        // they are refused for the characters in them.
        p.photo = unsafe;
        EXPECT_EQ(TestAwait::await(p.getPhotoPath()), QString()) << unsafe.toStdString();
        EXPECT_EQ(TestAwait::await(p.getPhotoNewPath()), QString()) << unsafe.toStdString();
    }
}

} // namespace
