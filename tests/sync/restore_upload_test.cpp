// The restore upload: batches of the rows not yet accepted, the server's answers that
// do not confirm a batch, a session that changes under the job, and a job no longer
// active at its end. The whole job breaking on a 500 and resuming at the next run,
// seen from the account's other device, is a scenario of the two-device suite.
#include "sync_device_rig.h"

#include "core/services/interface_texts.h"
#include "data/internet_storage_impl/restore_upload.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

using TestAwait::await;
using Json = RestoreUpload::Json;

namespace {

QList<QString> uuids(int count, int from = 0)
{
    QList<QString> list;
    for (int i = from; i < from + count; ++i)
        list << QStringLiteral("u-%1").arg(i, 3, 10, QLatin1Char('0'));
    return list;
}

std::function<QCoro::Task<Json>(QString)> asRecord()
{
    return [](QString uuid) -> QCoro::Task<Json> {
        Json record = Json::object();
        record["uuid"] = uuid.toStdString();
        record["title"] = "Этап";
        co_return record;
    };
}

std::function<QString(const QString&)> self()
{
    return [](const QString& uuid) { return uuid; };
}

// A sender that accepts every batch and records its kind and size.
struct RecordingSender {
    QStringList batches; // "kind:size"
    int headerReads = 0;
    RestoreUpload::Sender sender()
    {
        RestoreUpload::Sender s;
        s.deviceHeader = [this] {
            ++headerReads;
            return QStringLiteral("{}");
        };
        s.post = [this](QString, QString, QByteArray body) -> QCoro::Task<ServerExchange::Answer> {
            const Json json = Json::parse(body.toStdString());
            Json accepted = Json::array();
            for (const Json& item : json["items"])
                accepted.push_back(item["uuid"]);
            batches << QStringLiteral("%1:%2")
                           .arg(QString::fromStdString(json["kind"].get<std::string>()))
                           .arg(json["items"].size());
            ServerExchange::Answer answer;
            answer.status = 200;
            answer.body = QByteArray::fromStdString(Json {{"accepted", accepted}}.dump());
            co_return answer;
        };
        return s;
    }
};

QString failureOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

TEST(RestoreUpload, SendsOnlyTheRowsNotYetAcceptedInBatches)
{
    FreshPreferences preferences;
    RecordingSender recording;
    RestoreUpload upload(*preferences.store, QStringLiteral("token"), recording.sender());
    const std::function<bool()> active = [] { return true; };

    // No rows: no request, and the device information is not read.
    await(upload.sendRows<QString>(QStringLiteral("material"), {}, asRecord(), self(), active));
    EXPECT_TRUE(recording.batches.isEmpty());
    EXPECT_EQ(recording.headerReads, 0);

    // 40 of 100 stages accepted before: the resumed run sends 60 in 40 and 20.
    await(upload.sendRows<QString>(QStringLiteral("step"), uuids(40), asRecord(), self(), active));
    recording.batches.clear();
    await(upload.sendRows<QString>(QStringLiteral("step"), uuids(100), asRecord(), self(), active));
    EXPECT_EQ(recording.batches, QStringList({QStringLiteral("step:40"), QStringLiteral("step:20")}));
    EXPECT_EQ(upload.acceptedList(QStringLiteral("step")), uuids(100));
    EXPECT_EQ(recording.headerReads, 2); // once per kind that sends

    // Projects go one to a request; a finished job leaves no key behind.
    recording.batches.clear();
    await(upload.sendRows<QString>(QStringLiteral("project"), uuids(2), asRecord(), self(), active, 1));
    EXPECT_EQ(recording.batches, QStringList({QStringLiteral("project:1"), QStringLiteral("project:1")}));
    await(upload.begin());
    await(upload.finish());
    for (const QString& key : preferences.store->keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("restore.upload.v1."))) << key.toStdString();
}

TEST(RestoreUpload, AnAnswerThatDoesNotConfirmTheBatchFailsAndKeepsTheProgress)
{
    struct Case {
        const char* name;
        std::optional<FakeServer::Fault::Kind> fault;
        int status;
        QString message; // empty: not the unconfirmed-upload text
    };
    const QString unconfirmed200 = QStringLiteral("Сервер не подтвердил выгрузку (step, HTTP 200)");
    const Case cases[] = {
        {"in order", std::nullopt, 0, {}},
        {"reversed", FakeServer::Fault::Kind::Reversed, 0, unconfirmed200},
        {"short", FakeServer::Fault::Kind::Short, 0, unconfirmed200},
        {"500", FakeServer::Fault::Kind::Status, 500, QStringLiteral("Сервер не подтвердил выгрузку (step, HTTP 500)")},
        {"not JSON", FakeServer::Fault::Kind::MalformedJson, 0, QStringLiteral("?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server;
        const QString token = server.addAccount(QStringLiteral("a@example.com"));
        FreshPreferences preferences;
        RestoreUpload upload(*preferences.store, token,
            RestoreUpload::httpSender(server.url(), [] { return QStringLiteral("%7B%22deviceId%22%3A%22B%22%7D"); }));
        if (c.fault) {
            FakeServer::Fault fault {*c.fault, c.status};
            fault.onCall = 2;
            server.faults[QStringLiteral("user/restore/data")] = fault;
        }
        const QString failure = failureOf(
            upload.sendRows<QString>(QStringLiteral("step"), uuids(50), asRecord(), self(), [] { return true; }));
        if (!c.fault) {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(upload.acceptedList(QStringLiteral("step")).size(), 50);
            continue;
        }
        if (c.message == QLatin1String("?"))
            EXPECT_FALSE(failure.isEmpty() || failure.startsWith(QLatin1String("Сервер не подтвердил")));
        else
            EXPECT_EQ(failure, c.message);
        EXPECT_EQ(upload.acceptedList(QStringLiteral("step")), uuids(40));
        // The request carried the job's token and the device header.
        EXPECT_EQ(server.last().bearerToken(), token);
        EXPECT_FALSE(server.last().header("x-DeviceInfo").isEmpty());
    }
}

TEST(RestoreUpload, AChangedSessionStopsTheJobBeforeTheNextBatch)
{
    FreshPreferences preferences;
    RecordingSender recording;
    RestoreUpload upload(*preferences.store, QStringLiteral("token"), recording.sender());
    const std::function<bool()> active = [&recording] { return recording.batches.isEmpty(); };
    EXPECT_EQ(failureOf(upload.sendRows<QString>(QStringLiteral("work"), uuids(60), asRecord(), self(), active)),
        QStringLiteral("Сессия изменилась"));
    EXPECT_EQ(recording.batches, QStringList({QStringLiteral("work:40")}));
    EXPECT_EQ(upload.acceptedList(QStringLiteral("work")).size(), 40);
}

// A job that is found no longer this token's after its last kind keeps its marks,
// does not tell the account holder, and ends in an error state rather than leaving
// its loading state current.
TEST(RestoreUpload, AJobNoLongerActiveAtTheEndEndsInAnErrorState)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig device(server, token, QStringLiteral("B"));
    device.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                               "projectSquare, projectSum, status) VALUES('p-1', 'Квартира', 1, 0, 0, 0, 0, 0, 0)"));
    RestoreUpload job(*device.preferences.store, token);
    await(job.begin());
    device.user.restore = true;
    // The restore is cleared elsewhere while the last project is on its way.
    server.scripted[QStringLiteral("user/restore/data")] = [&](const FakeServer::Request& call) {
        const ServerAnswer answer = server.routes->handle(call);
        if (call.body.contains("\"kind\":\"project\""))
            device.user.restore = false;
        return FakeServer::Reply {answer.status, answer.body, answer.contentType};
    };
    ASSERT_TRUE(device.fullSync());
    ASSERT_FALSE(device.states.isEmpty());
    const auto* error = std::get_if<SyncErrorState>(&device.states.last());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, interfaceTexts()->sync_restore_paused());
    EXPECT_EQ(error->syncType, SyncType::unknown);
    EXPECT_TRUE(error->isRetryable);
    EXPECT_EQ(error->retryCount, 0);
    EXPECT_TRUE(device.user.finishedRestores.isEmpty());
    EXPECT_TRUE(await(job.pending()));
    EXPECT_FALSE(device.bloc->restoreUploadInProgress());
}
