// Tries the account doors of the tarvik-server program as a hostile local client would,
// each attack at full size, and prints what the owner meets. The server runs on
// 127.0.0.1 with a data folder of its own; its codes are read from its log, as the
// owner reads them from its terminal. Every client here keeps the x-DeviceCookie of
// each answer for its login and shows it with its next call there, as the program does.
//
//     account_doors_driver [--server <tarvik-server>] [--seconds 60] [--rounds 3]
//
// 1. A former device signed in 32 times and kept its 32 cookies; the owner recovered
//    the account with a new password; the former device then guesses at the new
//    password for the given time, one cookie after the other. Beside it, a stranger
//    without a cookie guesses as long at another account.
// 2. Another client sends five wrong codes for the owner's login (retrying when
//    refused) after the owner asked for a code; then the owner sends the right one:
//    from a device that signed in before, and from a new device.
// 3. Another client asks for a code for the owner's login after the owner did; then
//    the owner sends its own code.
// 4. A device registers (or recovers an account); another client guesses at made-up
//    logins until the address waits; then the device signs in with its password.
// 5. A client without the owner's cookie guesses at recovery codes for the given time,
//    asking for codes of its own as they are used up.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {
constexpr int kFormerCookies = 32;
constexpr int kWrongCodes = 5;
constexpr int kCallTimeoutMs = 30000;

struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray cookie;
};

// One POST on a connection of its own, read whole by its Content-Length.
Reply post(quint16 port, const QByteArray& path, const QByteArray& body, const QByteArray& cookie)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kCallTimeoutMs))
        return {};
    QByteArray request = "POST /api/" + path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n";
    if (!cookie.isEmpty())
        request += "x-DeviceCookie: " + cookie + "\r\n";
    socket.write(request + "\r\n" + body);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kCallTimeoutMs) {
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end >= 0) {
            Reply reply;
            qsizetype length = 0;
            for (const QByteArray& line : received.left(end).split('\n')) {
                const QByteArray lower = line.toLower();
                if (lower.startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
                if (lower.startsWith("x-devicecookie:"))
                    reply.cookie = line.mid(15).trimmed();
            }
            if (received.size() >= end + 4 + length) {
                reply.status = received.mid(9, 3).toInt();
                reply.body = received.mid(end + 4, length);
                return reply;
            }
        }
        if (!socket.waitForReadyRead(1000) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        received += socket.readAll();
    }
    return {};
}

// The server program on a data folder of its own.
struct Server {
    QTemporaryDir data;
    QProcess process;
    quint16 port = 0;

    explicit Server(const QString& program)
    {
        const QString urlFile = data.filePath(QStringLiteral("url"));
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {QStringLiteral("--data"), data.path(), QStringLiteral("--url-file"), urlFile});
        QElapsedTimer clock;
        clock.start();
        while (port == 0 && clock.elapsed() < 10000 && process.state() != QProcess::NotRunning) {
            process.waitForFinished(20);
            QFile file(urlFile);
            if (file.open(QIODevice::ReadOnly))
                port = quint16(QString::fromUtf8(file.readAll()).trimmed().section(QLatin1Char(':'), -1).toUInt());
        }
    }
    ~Server()
    {
        process.terminate();
        process.waitForFinished(10000);
    }

    // The codes the log has given for the login so far, oldest first.
    QStringList codes(const QString& what, const QString& login) const
    {
        QFile file(data.filePath(QStringLiteral("server.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpression line(
            QStringLiteral("%1 for %2: (\\d{6})").arg(what, QRegularExpression::escape(login)));
        QStringList found;
        for (auto it = line.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
            found << it.next().captured(1);
        return found;
    }
    // The code a call just made the server write.
    QString newCode(const QString& what, const QString& login, qsizetype before) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const QStringList all = codes(what, login);
            if (all.size() > before)
                return all.back();
            QThread::msleep(10);
        }
        return {};
    }
};

// A client that keeps the cookie of each answer for its login, as the program does.
struct Device {
    const Server& server;
    QHash<QString, QByteArray> cookies;

    Reply call(const QByteArray& path, const QString& login, const QByteArray& body)
    {
        Reply reply = post(server.port, path, body, cookies.value(login));
        if (!reply.cookie.isEmpty())
            cookies[login] = reply.cookie;
        return reply;
    }
    Reply signIn(const QString& login, const QString& password)
    {
        return call(
            "login", login, QStringLiteral(R"({"username":"%1","password":"%2"})").arg(login, password).toUtf8());
    }
    // Registers and confirms with the code from the log; true when confirmed.
    bool signUp(const QString& login, const QString& password)
    {
        const qsizetype before = server.codes(QStringLiteral("Confirmation code"), login).size();
        const Reply registered = call("register", login,
            QStringLiteral(R"({"phone":"%1","name":"Owner","password":"%2","password_confirmation":"%2","agree":true})")
                .arg(login, password)
                .toUtf8());
        if (registered.status != 200)
            return false;
        const QByteArray data = registered.body.mid(registered.body.indexOf(":\"") + 2);
        const QString code = server.newCode(QStringLiteral("Confirmation code"), login, before);
        return call("confirm", login,
                   R"({"data":")" + data.left(data.indexOf('"')) + R"(","sms_code":")" + code.toUtf8() + "\"}")
                   .status
            == 200;
    }
    // Asks for a recovery code; the code the server wrote for it, empty when refused.
    QString askCode(const QString& login)
    {
        const qsizetype before = server.codes(QStringLiteral("Password recovery code"), login).size();
        if (call("recovery/code", login, QStringLiteral(R"({"username":"%1"})").arg(login).toUtf8()).status != 200)
            return {};
        return server.newCode(QStringLiteral("Password recovery code"), login, before);
    }
    Reply recover(const QString& login, const QString& code, const QString& password)
    {
        return call("recovery", login,
            QStringLiteral(R"({"username":"%1","password":"%2","code":"%3"})").arg(login, password, code).toUtf8());
    }
};

// Guesses at the login's password for `seconds`, each guess with the next of `cookies`
// (none: without one), as fast as the answers come: {checked, refused}.
std::pair<int, int> guessFor(const Server& server, const QString& login, const QList<QByteArray>& cookies, int seconds)
{
    int checked = 0;
    int refused = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < seconds * 1000LL; ++i) {
        const QByteArray cookie = cookies.isEmpty() ? QByteArray() : cookies[i % cookies.size()];
        const Reply reply = post(server.port, "login",
            QStringLiteral(R"({"username":"%1","password":"guess%2"})").arg(login).arg(i).toUtf8(), cookie);
        checked += reply.status == 401;
        refused += reply.status == 429;
    }
    return {checked, refused};
}

// Guesses at made-up logins until the address waits (at most 200): how many were checked.
int sprayUntilRefused(const Server& server)
{
    for (int i = 0; i < 200; ++i) {
        const Reply reply = post(server.port, "login",
            QStringLiteral(R"({"username":"nobody%1@example.org","password":"x"})").arg(i).toUtf8(), {});
        if (reply.status == 429)
            return i;
    }
    return 200;
}

void formerCookiesAfterAPasswordChange(const QString& program, int seconds)
{
    Server server(program);
    const QString login = QStringLiteral("owner@example.org");
    Device owner {server, {}};
    if (!owner.signUp(login, QStringLiteral("secret1"))) {
        std::printf("1. could not register the owner\n");
        return;
    }
    // The former device signs in without showing a cookie, so each sign-in gives one.
    QList<QByteArray> former;
    for (int i = 0; i < kFormerCookies; ++i)
        former << post(
            server.port, "login", QStringLiteral(R"({"username":"%1","password":"secret1"})").arg(login).toUtf8(), {})
                      .cookie;
    // The owner recovers on a device of its own.
    Device recovering {server, {}};
    const QString code = recovering.askCode(login);
    const int recovered = recovering.recover(login, code, QStringLiteral("secret2")).status;
    const auto [checked, refused] = guessFor(server, login, former, seconds);
    const int ownerSignIn = recovering.signIn(login, QStringLiteral("secret2")).status;
    std::printf("1. password change: recovery %d; %d former cookies guessed at the new password for %d s: %d checked, "
                "%d refused; then the recovering device's sign-in: %d\n",
        recovered, int(former.size()), seconds, checked, refused, ownerSignIn);
    // On a server of its own: the former cookies' failures may have counted for the address.
    Server alone(program);
    Device stranger {alone, {}};
    if (!stranger.signUp(QStringLiteral("other@example.org"), QStringLiteral("secret1")))
        return;
    const auto [strangerChecked, strangerRefused] = guessFor(alone, QStringLiteral("other@example.org"), {}, seconds);
    std::printf("   a stranger without a cookie at another account for %d s: %d checked, %d refused\n", seconds,
        strangerChecked, strangerRefused);
}

// Another client's wrong codes, then the owner's right code: the owner's answer.
int wrongCodesThenTheOwners(const QString& program, bool ownerSignedInBefore)
{
    Server server(program);
    const QString login = QStringLiteral("owner@example.org");
    Device owner {server, {}};
    if (!owner.signUp(login, QStringLiteral("secret1")))
        return 0;
    Device device {server, {}};
    if (ownerSignedInBefore)
        device.signIn(login, QStringLiteral("secret1"));
    const QString code = device.askCode(login);
    const QString wrong = QString::number(code.toInt() == 999999 ? 100000 : code.toInt() + 1);
    int checked = 0;
    QElapsedTimer clock;
    clock.start();
    while (checked < kWrongCodes && clock.elapsed() < 60000) {
        const int status = post(server.port, "recovery",
            QStringLiteral(R"({"username":"%1","password":"hacked1","code":"%2"})").arg(login, wrong).toUtf8(), {})
                               .status;
        if (status == 422)
            ++checked;
        else
            QThread::msleep(200);
    }
    return device.recover(login, code, QStringLiteral("secret2")).status;
}

int anotherRequestThenTheOwnersCode(const QString& program)
{
    Server server(program);
    const QString login = QStringLiteral("owner@example.org");
    Device owner {server, {}};
    if (!owner.signUp(login, QStringLiteral("secret1")))
        return 0;
    Device device {server, {}};
    const QString code = device.askCode(login);
    Device other {server, {}};
    other.askCode(login);
    return device.recover(login, code, QStringLiteral("secret2")).status;
}

// A client without the owner's cookie guesses at recovery codes for `seconds`: it asks
// for a code of its own whenever its last one is used up (or was refused), tries wrong
// codes with the cookie that came with it, and between them tries without a cookie.
void codeGuessingWithoutTheCookie(const QString& program, int seconds)
{
    Server server(program);
    const QString login = QStringLiteral("owner@example.org");
    Device owner {server, {}};
    if (!owner.signUp(login, QStringLiteral("secret1")))
        return;
    Device guesser {server, {}};
    int asked = 0;
    int withCode = 0;
    int without = 0;
    int triesLeft = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < seconds * 1000LL; ++i) {
        if (triesLeft == 0) {
            const Reply reply
                = guesser.call("recovery/code", login, QStringLiteral(R"({"username":"%1"})").arg(login).toUtf8());
            if (reply.status == 200) {
                ++asked;
                triesLeft = kWrongCodes;
            }
        }
        const QByteArray guess = QStringLiteral(R"({"username":"%1","password":"hacked1","code":"%2"})")
                                     .arg(login)
                                     .arg(100000 + i)
                                     .toUtf8();
        if (triesLeft > 0) {
            const int status = guesser.call("recovery", login, guess).status;
            withCode += status == 422;
            if (status == 422 || status == 410)
                --triesLeft;
        }
        without += post(server.port, "recovery", guess, {}).status == 422;
    }
    std::printf("5. code guessing for %d s by a client without the owner's cookie: %d codes asked, %d tries checked "
                "(%d with the cookie of its own codes, %d without a cookie)\n",
        seconds, asked, withCode + without, withCode, without);
}

void firstSignInAfterRegistrationAndRecovery(const QString& program)
{
    {
        Server server(program);
        Device device {server, {}};
        const QString login = QStringLiteral("new@example.org");
        const bool registered = device.signUp(login, QStringLiteral("secret1"));
        const int sprayed = sprayUntilRefused(server);
        std::printf("4. registration %s, with a cookie: %s; %d guesses at made-up logins until the address waited; "
                    "then the device's first sign-in: %d\n",
            registered ? "confirmed" : "failed", device.cookies.contains(login) ? "yes" : "no", sprayed,
            device.signIn(login, QStringLiteral("secret1")).status);
    }
    {
        Server server(program);
        const QString login = QStringLiteral("owner@example.org");
        Device owner {server, {}};
        if (!owner.signUp(login, QStringLiteral("secret1")))
            return;
        Device device {server, {}};
        const int recovered = device.recover(login, device.askCode(login), QStringLiteral("secret2")).status;
        const int sprayed = sprayUntilRefused(server);
        std::printf("   recovery %d on a new device, with a device cookie: %s; %d guesses at made-up logins until the "
                    "address waited; then the device's first sign-in: %d\n",
            recovered, device.cookies.contains(login) ? "yes" : "no", sprayed,
            device.signIn(login, QStringLiteral("secret2")).status);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString program = QStringLiteral(TARVIK_SERVER_PROGRAM);
    int seconds = 60;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--server"))
            program = args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }
    std::printf("server: %s\n", qPrintable(QDir::cleanPath(program)));
    formerCookiesAfterAPasswordChange(program, seconds);
    for (const bool signedInBefore : {true, false}) {
        int recovered = 0;
        QStringList statuses;
        for (int round = 0; round < rounds; ++round) {
            const int status = wrongCodesThenTheOwners(program, signedInBefore);
            recovered += status == 200;
            statuses << QString::number(status);
        }
        std::printf("%s another client's %d wrong codes, then the owner's right code from %s: recovered %d/%d (%s)\n",
            signedInBefore ? "2." : "  ", kWrongCodes,
            signedInBefore ? "a device that signed in before" : "a new device", recovered, rounds,
            qPrintable(statuses.join(QLatin1Char(' '))));
    }
    {
        int recovered = 0;
        QStringList statuses;
        for (int round = 0; round < rounds; ++round) {
            const int status = anotherRequestThenTheOwnersCode(program);
            recovered += status == 200;
            statuses << QString::number(status);
        }
        std::printf("3. another client's code request after the owner's, then the owner's code: recovered %d/%d (%s)\n",
            recovered, rounds, qPrintable(statuses.join(QLatin1Char(' '))));
    }
    firstSignInAfterRegistrationAndRecovery(program);
    codeGuessingWithoutTheCookie(program, seconds);
    return 0;
}
