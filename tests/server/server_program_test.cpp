// The local server program as scripts/run.sh starts it.
#include "account_client.h"
#include "await_task.h"

#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/sync_push_api_impl.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using TestAwait::await;

namespace {
// A file that cannot be opened reads as an empty array, the same as an empty file, so a caller
// polling the log finds no match yet and tries again.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits of a file or folder (-1 when it is missing).
int modeOf(const QString& path)
{
    // The struct keyword is required because stat also names the function called on the next line.
    struct stat info { };
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a
    // regular file with st_mode 0100600 gives 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Starts the server program on a fresh data folder, as scripts/run.sh does, and gives
// its address (empty when it did not come up).
QString startServer(QProcess& server, const QDir& data)
{
    const QString urlFile = data.filePath(QStringLiteral("url"));
    // Errors go straight to the test's own error stream, while standard output stays readable
    // through the QProcess, which the registration test needs to see the logged line.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(TARVIK_SERVER_PROGRAM),
        {QStringLiteral("--data"), data.path(), QStringLiteral("--url-file"), urlFile});
    // A started process is not yet a listening one, so the appearance of the URL file is the
    // signal to go on. Each of the two waits has its own limit of ten seconds.
    if (!server.waitForStarted(10000) || !QTest::qWaitFor([&] { return QFile::exists(urlFile); }, 10000))
        return {};
    return QString::fromUtf8(readAll(urlFile)).trimmed();
}
} // namespace

TEST(ServerProgramTest, RegisterConfirmWithTheLoggedCodeAndSignIn)
{
    const QDir data(TestEnvironment::freshFolder());
    QProcess server;
    const QString url = startServer(server, data);
    // The prefix check also fails on the empty string that startServer gives when the server did
    // not come up.
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();

    AccountClient account(url);
    const SmsEntity sms = await(account.client.registerUser(QStringLiteral("new@example.org"), QStringLiteral("Анна"),
        QStringLiteral("secret1"), QStringLiteral("secret1")));
    ASSERT_EQ(sms.code, 200);
    // Capture 0 is the whole line, compared with the terminal output below; capture 1 is the
    // six-digit code passed to confirm.
    const QRegularExpression line(QStringLiteral("Confirmation code for new@example.org: (\\d{6})"));
    // The log is read once, without polling, so the test requires the line to be there by the time
    // the registration answer has arrived.
    const auto match = line.match(QString::fromUtf8(readAll(data.filePath(QStringLiteral("server.log")))));
    ASSERT_TRUE(match.hasMatch());
    // The same line reaches the terminal that started the server.
    QByteArray terminal;
    // Each read drains what has arrived so far, so the pieces are accumulated: a line split
    // between two reads is still found.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            terminal += server.readAllStandardOutput();
            return terminal.contains(match.captured(0).toUtf8());
        },
        10000));
    ASSERT_TRUE(await(account.client.confirm(sms.data, match.captured(1).toInt())));
    const std::optional<UserEntity> user
        = await(account.client.login(QStringLiteral("new@example.org"), QStringLiteral("secret1")));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, QStringLiteral("Анна"));
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("server.sqlite"))));

    server.terminate();
    // This checks that the process ends within ten seconds of the request to terminate; its exit
    // code is not looked at.
    EXPECT_TRUE(server.waitForFinished(10000));
}

TEST(ServerProgramTest, TheDataFolderAndItsFilesAreTheOwnersAlone)
{
    const QDir parent(TestEnvironment::freshFolder());
    // A folder left by an earlier version, open to everyone, and a fresh one.
    const QString old = parent.filePath(QStringLiteral("old"));
    ASSERT_TRUE(QDir().mkpath(old));
    // The mode is set explicitly because the one mkpath leaves depends on the umask. The assertion
    // makes sure the folder really starts wider than the 0700 expected later.
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0755), 0);
    QFile log(QDir(old).filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    ASSERT_EQ(::chmod(QFile::encodeName(log.fileName()).constData(), 0644), 0);
    // For the second path neither "fresh" nor "fresh/data" exists, so the program has to create
    // both levels itself.
    for (const QString& data : {old, parent.filePath(QStringLiteral("fresh/data"))}) {
        SCOPED_TRACE(data.toStdString());
        const QString urlFile = parent.filePath(QStringLiteral("url"));
        // Both rounds share one URL file outside the data folders. Left in place, the first
        // server's file would end the second round's wait before its own server was ready.
        QFile::remove(urlFile);
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral(TARVIK_SERVER_PROGRAM),
            {QStringLiteral("--data"), data, QStringLiteral("--url-file"), urlFile});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(urlFile); }, 10000));
        // Modes are read while the server still runs, because SQLite normally deletes the -wal and
        // -shm files when the last connection closes. A missing file gives -1 and fails the
        // comparison too.
        EXPECT_EQ(modeOf(data), 0700);
        const QDir dir(data);
        for (const char* name : {"server.sqlite", "server.sqlite-wal", "server.sqlite-shm", "server.log"})
            EXPECT_EQ(modeOf(dir.filePath(QLatin1String(name))), 0600) << name;
        server.terminate();
        EXPECT_TRUE(server.waitForFinished(10000));
    }
}

// The program names each download page in its answer, and a device that acknowledges
// the pages it stored gets every project another device uploaded: 45 projects are
// pages of 20, 20 and 5.
TEST(ServerProgramTest, ADeviceGetsEveryPageOfTheOtherDevicesProjects)
{
    const QDir data(TestEnvironment::freshFolder());
    QProcess server;
    const QString url = startServer(server, data);
    ASSERT_FALSE(url.isEmpty());
    AccountClient account(url);
    const SmsEntity sms = await(account.client.registerUser(QStringLiteral("pages@example.org"), QStringLiteral("Анна"),
        QStringLiteral("secret1"), QStringLiteral("secret1")));
    ASSERT_EQ(sms.code, 200);
    const QRegularExpression line(QStringLiteral("Confirmation code for pages@example.org: (\\d{6})"));
    QRegularExpressionMatch match;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            match = line.match(QString::fromUtf8(readAll(data.filePath(QStringLiteral("server.log")))));
            return match.hasMatch();
        },
        10000));
    // Confirming already returns the user with an api_token, so no separate login is needed here.
    const std::optional<UserEntity> user = await(account.client.confirm(sms.data, match.captured(1).toInt()));
    ASSERT_TRUE(user);

    // Writer and reader use the same account token and differ only in the device name, which makes
    // these projects another device's uploads for the reader.
    SyncProjectsApiImpl writer(url, [] { return readLinuxDeviceFacts(QStringLiteral("writer")); });
    SyncProjectRequestEntity upload;
    for (int i = 1; i <= 45; ++i) {
        SyncProjectEntity project;
        project.uuid = QStringLiteral("project-%1").arg(i);
        project.version = 1;
        project.title = QStringLiteral("Объект %1").arg(i);
        upload.projects.push_back(project);
    }
    // The upload must be complete before the reader's first request, or the page sizes below would
    // not be fixed.
    await(writer.syncProject(user->api_token, upload, false));

    SyncProjectsApiImpl reader(url, [] { return readLinuxDeviceFacts(QStringLiteral("reader")); });
    // Starts empty: the first request has no stored page to acknowledge.
    QString acknowledged;
    QList<qsizetype> sizes;
    QStringList uuids;
    // Four requests are expected, the last one empty. The limit of six makes a server that keeps
    // repeating a page fail on the sizes instead of looping forever.
    for (int request = 1; request <= 6; ++request) {
        const std::optional<ProjectsEntity> page = await(reader.syncProjectsGet(user->api_token, acknowledged));
        ASSERT_TRUE(page);
        ASSERT_FALSE(page->pageId.isEmpty());
        // The list is optional, and an absent one counts as an empty page.
        const qsizetype size = page->projects ? qsizetype(page->projects->size()) : 0;
        sizes << size;
        for (qsizetype i = 0; i < size; ++i)
            uuids << (*page->projects)[std::size_t(i)]->uuid;
        if (size == 0)
            break;
        // The next request carries this id, which tells the server the page was stored and lets it
        // move on to the following one.
        acknowledged = page->pageId;
    }
    EXPECT_EQ(sizes, QList<qsizetype>({20, 20, 5, 0}));
    // The sizes add up to 45, so 45 distinct uuids mean that no project came twice and none was
    // left out.
    uuids.removeDuplicates();
    EXPECT_EQ(uuids.size(), 45);

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

// A message posted with the server's command reaches the account's device once; the
// assistant's call is refused in words, not as a failure that may pass.
TEST(ServerProgramTest, APostedMessageReachesTheDeviceAndTheAssistantIsRefusedInWords)
{
    const QDir data(TestEnvironment::freshFolder());
    QProcess server;
    const QString url = startServer(server, data);
    ASSERT_FALSE(url.isEmpty());
    AccountClient account(url);
    const SmsEntity sms = await(account.client.registerUser(QStringLiteral("push@example.org"), QStringLiteral("Анна"),
        QStringLiteral("secret1"), QStringLiteral("secret1")));
    ASSERT_EQ(sms.code, 200);
    const QRegularExpression line(QStringLiteral("Confirmation code for push@example.org: (\\d{6})"));
    QRegularExpressionMatch match;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            match = line.match(QString::fromUtf8(readAll(data.filePath(QStringLiteral("server.log")))));
            return match.hasMatch();
        },
        10000));
    const std::optional<UserEntity> user = await(account.client.confirm(sms.data, match.captured(1).toInt()));
    ASSERT_TRUE(user);

    // Runs the program a second time on the same data folder while the server is running, and
    // gives its exit code: zero when the message was accepted.
    auto post = [&](const QString& login, const QString& title) {
        QProcess command;
        command.start(QStringLiteral(TARVIK_SERVER_PROGRAM),
            {QStringLiteral("--data"), data.path(), QStringLiteral("--post-message"), login, QStringLiteral("--title"),
                title, QStringLiteral("--text"), QStringLiteral("Замер в пятницу")});
        EXPECT_TRUE(command.waitForFinished(10000));
        return command.exitCode();
    };
    EXPECT_EQ(post(QStringLiteral("push@example.org"), QStringLiteral("Новости")), 0);
    EXPECT_NE(post(QStringLiteral("nobody@example.org"), QStringLiteral("Новости")), 0);
    // An empty title is refused like an unknown login. The single message expected below also
    // shows that this refused post left nothing in the account's list.
    EXPECT_NE(post(QStringLiteral("push@example.org"), QString()), 0);

    SyncPushApiImpl push(
        url, [] { return readLinuxDeviceFacts(QStringLiteral("device-1")); }, 10000, 10000);
    const std::optional<PushListEntity> first = await(push.syncPushGet(user->api_token));
    ASSERT_TRUE(first);
    // Must be an assertion that stops the test, since front() on an empty list is invalid.
    ASSERT_EQ(first->pushes.size(), 1);
    // A reference into first, which therefore has to stay alive and unchanged while message is
    // used.
    const SyncPushEntity& message = first->pushes.front();
    EXPECT_EQ(message.title, QStringLiteral("Новости"));
    // The text given on the command line arrives wrapped in a JSON object under "desc", while the
    // title stays a plain field.
    EXPECT_EQ(message.data, QStringLiteral("{\"desc\":\"Замер в пятницу\"}"));
    EXPECT_TRUE(message.dateCreate && !message.dateCreate->isEmpty());
    // Once received it is not handed out again to this device, but to another one.
    await(push.pushReceived(user->api_token, message.uuid.value_or(QString())));
    EXPECT_TRUE(await(push.syncPushGet(user->api_token))->pushes.isEmpty());
    SyncPushApiImpl other(
        url, [] { return readLinuxDeviceFacts(QStringLiteral("device-2")); }, 10000, 10000);
    EXPECT_EQ(await(other.syncPushGet(user->api_token))->pushes.size(), 1);
    // Without a valid token there is no list.
    EXPECT_FALSE(await(push.syncPushGet(QStringLiteral("wrong"))));

    AiAssistantRepositoryImpl assistant(url);
    try {
        await(assistant.chat(
            user->api_token, AiMode::estimate, std::nullopt, QStringLiteral("Привет"), {}, std::nullopt));
        // Reached only when chat returns normally. An exception of another type is not caught here
        // and fails the test through the framework.
        ADD_FAILURE() << "the assistant's call was answered";
    } catch (const AiApiException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("ai_unavailable"));
        EXPECT_EQ(error.http(), 501);
    }

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}
