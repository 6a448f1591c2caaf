// The local application server: answers the program's server calls from a SQLite file
// in its own data folder, on 127.0.0.1 only. Confirmation codes, which a deployed
// server would send by SMS or e-mail, go to the terminal and to the log file.
#include "routes/account_store.h"
#include "routes/local_http_server.h"
#include "routes/push_store.h"
#include "routes/server_routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

#include <sys/stat.h>

namespace {
// The data folder holds password hashes, live codes and the users' synced data: only
// its owner may enter it. A folder made by an earlier version is mended.
bool makePrivate(const QString& dataDir)
{
    if (!QDir().mkpath(dataDir) || ::chmod(QFile::encodeName(dataDir).constData(), 0700) != 0)
        return false;
    const QDir dir(dataDir);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0600) != 0)
            return false;
    return true;
}

// Stores a message for the account of `login`; 0 when stored.
int postMessage(AccountStore& store, const QString& login, const QString& title, const QString& text)
{
    if (title.trimmed().isEmpty() || title.size() > PushStore::kMaxTitle || text.size() > PushStore::kMaxText) {
        std::fprintf(stderr,
            "tarvik-server: a message needs a --title of 1 to %d characters and a --text of at most %d\n",
            PushStore::kMaxTitle, PushStore::kMaxText);
        return 2;
    }
    try {
        const auto user = store.userByLogin(login);
        if (!user) {
            std::fprintf(stderr, "tarvik-server: no account with the login %s\n", qPrintable(login));
            return 1;
        }
        std::optional<PushStore::Message> posted;
        store.transaction([&] {
            posted = PushStore(store.connection())
                         .post(user->id, title, text, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        });
        std::fprintf(stdout, "tarvik-server: message %s stored for %s\n", qPrintable(posted->uuid), qPrintable(login));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvik-server: %s\n", error.what());
        return 1;
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarvik's local application server"));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"),
        QStringLiteral("Folder of the server's database and log (default: the user's data folder)."),
        QStringLiteral("folder"));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: a free one)."), QStringLiteral("port"));
    const QCommandLineOption urlFileOption(QStringLiteral("url-file"),
        QStringLiteral("File that receives the server's address once it listens."), QStringLiteral("file"));
    // Posting a message is a command of its own: the server stores it and exits; the
    // running server hands it out on the account's next push download.
    const QCommandLineOption postOption(QStringLiteral("post-message"),
        QStringLiteral("Store a message for the account with this login, then exit."), QStringLiteral("login"));
    const QCommandLineOption titleOption(
        QStringLiteral("title"), QStringLiteral("The posted message's title."), QStringLiteral("text"));
    const QCommandLineOption textOption(
        QStringLiteral("text"), QStringLiteral("The posted message's text."), QStringLiteral("text"));
    parser.addOptions({dataOption, portOption, urlFileOption, postOption, titleOption, textOption});
    parser.process(application);

    const QString dataDir = parser.isSet(dataOption)
        ? parser.value(dataOption)
        : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Everything the server creates (the database, its journal files, the log) is the
    // owner's alone.
    ::umask(077);
    if (!makePrivate(dataDir)) {
        std::fprintf(stderr, "tarvik-server: cannot create %s or make it private\n", qPrintable(dataDir));
        return 1;
    }
    QFile log(QDir(dataDir).filePath(QStringLiteral("server.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "tarvik-server: cannot write %s\n", qPrintable(log.fileName()));
        return 1;
    }
    auto logLine = [&log](const QString& line) {
        log.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + ' ' + line.toUtf8() + '\n');
        log.flush();
    };
    // What the operator must see (the codes) goes to the terminal as well.
    auto notice = [&logLine](const QString& line) {
        std::fprintf(stdout, "tarvik-server: %s\n", line.toUtf8().constData());
        std::fflush(stdout);
        logLine(line);
    };

    std::unique_ptr<AccountStore> store;
    try {
        store = std::make_unique<AccountStore>(QDir(dataDir).filePath(QStringLiteral("server.sqlite")));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvik-server: %s\n", error.what());
        return 1;
    }
    if (parser.isSet(postOption))
        return postMessage(*store, parser.value(postOption), parser.value(titleOption), parser.value(textOption));
    ServerRoutes routes(*store, notice);
    LocalHttpServer server(routes);
    const quint16 port = server.listen(static_cast<quint16>(parser.value(portOption).toUInt()));
    if (port == 0) {
        std::fprintf(stderr, "tarvik-server: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    logLine(QStringLiteral("listening on %1, data in %2").arg(url, QDir(dataDir).absolutePath()));
    if (parser.isSet(urlFileOption)) {
        QSaveFile file(parser.value(urlFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(url.toUtf8() + '\n') < 0 || !file.commit()) {
            std::fprintf(stderr, "tarvik-server: cannot write %s\n", qPrintable(parser.value(urlFileOption)));
            return 1;
        }
    }
    return application.exec();
}
