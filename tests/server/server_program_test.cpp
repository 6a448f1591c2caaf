// The local server program as scripts/run.sh starts it.
#include "account_client.h"
#include "await_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(ServerProgramTest, RegisterConfirmWithTheLoggedCodeAndSignIn)
{
    const QDir data(TestEnvironment::freshFolder());
    const QString urlFile = data.filePath(QStringLiteral("url"));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(TARVIK_SERVER_PROGRAM),
        {QStringLiteral("--data"), data.path(), QStringLiteral("--url-file"), urlFile});
    ASSERT_TRUE(server.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(urlFile); }, 10000));
    const QString url = QString::fromUtf8(readAll(urlFile)).trimmed();
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();

    AccountClient account(url);
    const SmsEntity sms = await(account.client.registerUser(QStringLiteral("new@example.org"), QStringLiteral("Анна"),
        QStringLiteral("secret1"), QStringLiteral("secret1")));
    ASSERT_EQ(sms.code, 200);
    const QRegularExpression line(QStringLiteral("Confirmation code for new@example.org: (\\d{6})"));
    const auto match = line.match(QString::fromUtf8(readAll(data.filePath(QStringLiteral("server.log")))));
    ASSERT_TRUE(match.hasMatch());
    // The same line reaches the terminal that started the server.
    QByteArray terminal;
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
    EXPECT_TRUE(server.waitForFinished(10000));
}
