// Projects the server refuses for good: one above the server's cap for a request, or one
// whose record it does not take. Each is sent once, told once, left out while it is
// unchanged (the others still go), and sent again once it changes. The rows run
// against the tarvik-server program, through a proxy that counts what went; the rows
// that inject a status run against the in-process server.
#include "holding_proxy.h"
#include "interface_language_scope.h"
#include "noise_bytes.h"
#include "server_program.h"
#include "sync_device_rig.h"

#include "bloc/sync/bloc/sync_type.h"
#include "core/services/interface_texts.h"
#include "l10n/app_localizations.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

// A namespace of its own: in a unity build the other sync tests' helpers share the unit.
namespace RefusalsTest {
namespace {

const QString kUpload = QStringLiteral("POST sync/project");
const QString kRestore = QStringLiteral("POST user/restore/data");
// A picture of this many bytes makes a project's request larger than the server's
// 64 MB a call (it goes as base64 in a form body), and no reader takes it for a picture,
// so it goes at its full size.
constexpr int kOversizedPicture = 52 * 1000 * 1000;
constexpr qint64 kAboveTheCap = 64LL * 1024 * 1024;
// A run that carries a request of that size waits longer than the rig's 10 s.
constexpr int kLongRunMs = 120000;

QString refusalUuid(int i)
{
    return QStringLiteral("7e1f0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// A project edited here with one room; with `pictureBytes` it has a picture of that size.
void createRefusalProject(SyncDevice& d, const QString& uuid, const QString& title, int pictureBytes = 0)
{
    QString photo;
    if (pictureBytes > 0) {
        photo = uuid + QStringLiteral(" - 1.jpg");
        QFile file(QDir(d.documents()).filePath(photo));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(noiseBytes(pictureBytes, 7));
    }
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status, dateCreate, dateUpdate, photo) VALUES(?, ?, 1, 1, 0, 0, 0, 0, 0, "
                          "'2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000', ?)"),
        {uuid, title, photo});
    const qint64 id = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {uuid}).toLongLong();
    d.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, ?, 'Кухня')"),
        {id, uuid, uuid + QStringLiteral("-room")});
}

// An edit here as a save makes it: the next version, marked, a new update time.
void editRefusalProject(SyncDevice& d, const QString& uuid, const QString& set)
{
    d.exec(QStringLiteral("UPDATE Project SET %1, version = version + 1, isEdited = 1, dateUpdate = "
                          "'2024-03-10T09:00:00.000' WHERE uuid = ?")
               .arg(set),
        {uuid});
}

int editMark(SyncDevice& d, const QString& uuid)
{
    return d.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {uuid}).toInt();
}

int refusalsOnRecord(SyncDevice& d)
{
    return d.value(QStringLiteral("SELECT COUNT(*) FROM ProjectUploadRefusal")).toInt();
}

// The refusal notices the device's engine announced, in order.
QList<SyncProjectRefusedState> toldRefused(const SyncDevice& d)
{
    QList<SyncProjectRefusedState> told;
    for (const SyncState& state : d.states)
        if (const auto* refused = std::get_if<SyncProjectRefusedState>(&state))
            told << *refused;
    return told;
}

bool endedComplete(const SyncDevice& d)
{
    return !d.states.isEmpty() && std::holds_alternative<SyncCompleteState>(d.states.last());
}

[[nodiscard]] bool runLong(SyncDevice& d, SyncEvent event)
{
    d.enter();
    d.bloc->add(std::move(event));
    return TestAwait::idleWithin(kLongRunMs, d.bloc);
}

// As runLong, for the restore upload, which measures and writes each record's text on
// the event loop's thread: a 70 MB record holds the loop for a second or so (many more
// under the sanitizers), which idleWithin's watch would take for a blocked loop.
[[nodiscard]] bool runRestore(SyncDevice& d)
{
    d.enter();
    d.user.restore = true;
    d.bloc->add(SyncAllEvent {});
    return TestAwait::until([&d] { return TestAwait::runningHandlersOf(d.bloc) == 0; }, kLongRunMs);
}

// The requests named `request` that went through the proxy with a body above the cap.
int oversized(const HoldingProxy& proxy, const QString& request)
{
    int n = 0;
    for (const HoldingProxy::Exchange& e : proxy.seen())
        n += e.request == request && e.bodyBytes > kAboveTheCap ? 1 : 0;
    return n;
}

} // namespace
} // namespace RefusalsTest

using namespace RefusalsTest;

// The background sync of a device whose one project is above the server's cap: the
// full syncs go on completing, the project's request goes once however many runs
// follow (and however it changes while it is no smaller), the others (and another
// device's upload landing between this device's download and upload) go, the user is
// told once; once its pictures are removed it goes.
TEST(Refusals, AnOversizedProjectIsSentOnceToldOnceAndGoesOnceItChanges)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    HoldingProxy proxy(server.url);
    SyncDevice a(proxy.url(), server.token, QStringLiteral("A"));
    SyncDevice b(server.url, server.token, QStringLiteral("B"));
    const QString big = refusalUuid(1);
    const QString flat = refusalUuid(2);
    const QString fromB = refusalUuid(3);
    createRefusalProject(a, big, QStringLiteral("Коттедж"), kOversizedPicture);
    createRefusalProject(a, flat, QStringLiteral("Квартира"));

    ASSERT_TRUE(runLong(a, SyncAllEvent {}));
    EXPECT_TRUE(endedComplete(a));
    EXPECT_EQ(oversized(proxy, kUpload), 1);
    EXPECT_TRUE(server.record(QStringLiteral("projects"), flat).has_value());
    EXPECT_FALSE(server.record(QStringLiteral("projects"), big).has_value());
    EXPECT_EQ(editMark(a, big), 1);
    EXPECT_EQ(editMark(a, flat), 0);
    ASSERT_EQ(toldRefused(a).size(), 1);
    EXPECT_EQ(toldRefused(a).first().tooLarge, QStringList {QStringLiteral("Коттедж")});
    EXPECT_TRUE(toldRefused(a).first().notAccepted.isEmpty());
    EXPECT_EQ(refusalsOnRecord(a), 1);

    // The next run uploads an edit of the flat; B's upload lands between A's download
    // and A's upload.
    editRefusalProject(a, flat, QStringLiteral("title = 'Квартира 2'"));
    proxy.hold(kUpload);
    a.enter();
    a.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(proxy.waitHeld());
    createRefusalProject(b, fromB, QStringLiteral("Дача"));
    ASSERT_TRUE(b.fullSync());
    ASSERT_TRUE(server.record(QStringLiteral("projects"), fromB).has_value());
    a.enter();
    proxy.release();
    ASSERT_TRUE(TestAwait::idleWithin(kLongRunMs, a.bloc));
    EXPECT_TRUE(endedComplete(a));
    ASSERT_TRUE(runLong(a, SyncAllEvent {}));
    EXPECT_TRUE(endedComplete(a));
    EXPECT_EQ(oversized(proxy, kUpload), 1) << "the same request is not sent again";
    EXPECT_EQ(toldRefused(a).size(), 1) << "told once";
    EXPECT_EQ(server.record(QStringLiteral("projects"), flat)->value("title", std::string()), "Квартира 2");
    EXPECT_EQ(a.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), {fromB}).toString(),
        QStringLiteral("Дача"));
    EXPECT_EQ(editMark(a, big), 1);

    // Changed but no smaller (its pictures stay): known too large without sending it.
    editRefusalProject(a, big, QStringLiteral("title = 'Коттедж у озера'"));
    ASSERT_TRUE(runLong(a, SyncAllEvent {}));
    EXPECT_TRUE(endedComplete(a));
    EXPECT_EQ(oversized(proxy, kUpload), 1);
    EXPECT_EQ(toldRefused(a).size(), 1);
    EXPECT_FALSE(server.record(QStringLiteral("projects"), big).has_value());

    // Its pictures removed, the project changed: it goes.
    editRefusalProject(a, big, QStringLiteral("photo = ''"));
    ASSERT_TRUE(runLong(a, SyncAllEvent {}));
    EXPECT_TRUE(endedComplete(a));
    EXPECT_TRUE(server.record(QStringLiteral("projects"), big).has_value());
    EXPECT_EQ(editMark(a, big), 0);
    EXPECT_EQ(refusalsOnRecord(a), 0);
    EXPECT_EQ(oversized(proxy, kUpload), 1);
    EXPECT_EQ(toldRefused(a).size(), 1);
}

// The restore upload after a server-side restore leaves the oversized project out as
// the uploads do: it completes with the others, tells the project once, and a later
// restore does not send it again unchanged.
TEST(Refusals, TheRestoreUploadCompletesWithoutTheOversizedProject)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    HoldingProxy proxy(server.url);
    SyncDevice a(proxy.url(), server.token, QStringLiteral("A"));
    const QString big = refusalUuid(11);
    const QString flat = refusalUuid(12);
    createRefusalProject(a, big, QStringLiteral("Коттедж"), kOversizedPicture);
    createRefusalProject(a, flat, QStringLiteral("Квартира"));

    for (int restore = 1; restore <= 2; ++restore) {
        SCOPED_TRACE(restore);
        ASSERT_TRUE(runRestore(a));
        EXPECT_TRUE(endedComplete(a));
        EXPECT_EQ(a.user.finishedRestores.size(), restore);
        EXPECT_EQ(oversized(proxy, kRestore), 1);
        EXPECT_TRUE(server.record(QStringLiteral("projects"), flat).has_value());
        EXPECT_FALSE(server.record(QStringLiteral("projects"), big).has_value());
        ASSERT_EQ(toldRefused(a).size(), 1);
        EXPECT_EQ(toldRefused(a).first().tooLarge, QStringList {QStringLiteral("Коттедж")});
    }
}

// A single project's request refused with each status: a refusal the server gives
// again is noted (told once, left out of the next runs while unchanged, the run still
// complete); any other fails the run as before and the project goes with the next.
TEST(Refusals, WhichRefusalsAreForGood)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    struct Case {
        int status;
        bool forGood;
        bool tooLarge;
    };
    const Case cases[] = {{413, true, true}, {422, true, false}, {400, true, false}, {503, false, false},
        {500, false, false}, {401, false, false}, {429, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        FakeServer server;
        DeviceRig a(server, server.addAccount(QStringLiteral("a@example.com")), QStringLiteral("A"));
        const QString uuid = refusalUuid(21);
        createRefusalProject(a, uuid, QStringLiteral("Офис"));
        server.faults[QStringLiteral("sync/project")] = FakeServer::Fault {FakeServer::Fault::Kind::Status, c.status};
        const auto uploads = [&server] { return server.callCounts[QStringLiteral("sync/project")]; };

        ASSERT_TRUE(a.fullSync());
        EXPECT_EQ(uploads(), 1);
        EXPECT_EQ(endedComplete(a), c.forGood);
        EXPECT_EQ(editMark(a, uuid), 1);
        EXPECT_EQ(refusalsOnRecord(a), c.forGood ? 1 : 0);
        ASSERT_EQ(toldRefused(a).size(), c.forGood ? 1 : 0);
        if (c.forGood) {
            EXPECT_EQ(c.tooLarge ? toldRefused(a).first().tooLarge : toldRefused(a).first().notAccepted,
                QStringList {QStringLiteral("Офис")});
        }

        ASSERT_TRUE(a.fullSync());
        EXPECT_EQ(uploads(), c.forGood ? 1 : 2) << "unchanged, a project refused for good is not sent again";
        EXPECT_EQ(toldRefused(a).size(), c.forGood ? 1 : 0);

        // Changed (and smaller: a project refused as too large goes again only so), it
        // goes, and the server takes it now.
        server.faults.clear();
        editRefusalProject(a, uuid, QStringLiteral("title = 'О'"));
        ASSERT_TRUE(a.fullSync());
        EXPECT_TRUE(endedComplete(a));
        EXPECT_EQ(uploads(), c.forGood ? 2 : 3);
        EXPECT_EQ(editMark(a, uuid), 0);
        EXPECT_EQ(refusalsOnRecord(a), 0);
    }
}

// What a user asks for is answered: the sync screen's upload and the upload of one
// project tell again a project left out for a refusal told before, while the
// background sync does not; a refusal noted by another version of the program does
// not hold.
TEST(Refusals, AnUploadTheUserAskedForTellsTheRefusalAgain)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    FakeServer server;
    DeviceRig a(server, server.addAccount(QStringLiteral("a@example.com")), QStringLiteral("A"));
    const QString uuid = refusalUuid(31);
    createRefusalProject(a, uuid, QStringLiteral("Офис"));
    FakeServer::Fault refused {FakeServer::Fault::Kind::Status, 413};
    refused.onCall = 1;
    server.faults[QStringLiteral("sync/project")] = refused;
    const auto uploads = [&server] { return server.callCounts[QStringLiteral("sync/project")]; };
    ASSERT_TRUE(a.fullSync());
    ASSERT_EQ(toldRefused(a).size(), 1);
    const qint64 id = a.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {uuid}).toLongLong();

    struct Step {
        const char* name;
        SyncEvent event;
        int told; // notices in all after it
        int sent; // upload requests in all after it
    };
    const Step steps[] = {
        {"full sync", SyncAllEvent {}, 1, 1},
        {"the one project", SyncProjectEvent {int(id)}, 2, 1},
        // The merging upload still sends one (empty) request.
        {"the sync screen's merging upload", SyncProjectsEvent {false}, 3, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(a.run(s.event));
        EXPECT_TRUE(endedComplete(a));
        EXPECT_EQ(toldRefused(a).size(), s.told);
        EXPECT_EQ(uploads(), s.sent);
    }

    // Another build of the program sends it again (and is refused again, told anew).
    server.faults[QStringLiteral("sync/project")] = FakeServer::Fault {FakeServer::Fault::Kind::Status, 413};
    a.exec(QStringLiteral("UPDATE ProjectUploadRefusal SET program = '0.0.1-older'"));
    ASSERT_TRUE(a.fullSync());
    EXPECT_EQ(uploads(), 3);
    EXPECT_EQ(toldRefused(a).size(), 4);
}
