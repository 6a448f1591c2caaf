/*
 * Keeps secrets under string keys in memory, in a per-user JSON file, or in the system's secret
 * service with another store behind it. The file store holds no state between calls: each one
 * loads the whole file, and a change writes it all back. The system store asks the service first
 * and turns to its fallback for entries the service lacks. Once the service proves unavailable,
 * m_useFallback sends the later calls of that object straight to the fallback. Without
 * TARVIK_HAVE_KEYCHAIN only the fallback is used.
 */
#include "data/stores/credential_store.h"

#include "ground/dev_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#ifdef TARVIK_HAVE_KEYCHAIN
#include <QCoroSignal>
#include <qt6keychain/keychain.h>
#endif

namespace {
const QString kCredentialStoreTag = QStringLiteral("CredentialStore");
} // namespace

std::shared_ptr<CredentialStore> CredentialStore::makeSystemStore()
{
    auto file = std::make_shared<FileCredentialStore>();
#ifdef TARVIK_HAVE_KEYCHAIN
    return std::make_shared<SystemCredentialStore>(QStringLiteral("Tarvik"), file);
#else
    return file;
#endif
}

// ---- In memory --------------------------------------------------------------------

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::read(QString key)
{
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return QString(it.value());
}

QCoro::Task<> InMemoryCredentialStore::write(QString key, QString secret)
{
    m_entries.insert(key, secret);
    co_return;
}

QCoro::Task<> InMemoryCredentialStore::remove(QString key)
{
    m_entries.remove(key);
    co_return;
}

// ---- File -------------------------------------------------------------------------

FileCredentialStore::FileCredentialStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString FileCredentialStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/credentials.json");
}

QHash<QString, QString> FileCredentialStore::load() const
{
    // A file that does not open gives an empty map, so a first start needs no special case.
    QHash<QString, QString> entries;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    try {
        const auto json = nlohmann::json::parse(file.readAll().toStdString());
        // Values that are not strings are skipped, and the next save drops them from the file,
        // since it writes only what was loaded.
        if (json.is_object())
            for (auto it = json.begin(); it != json.end(); ++it)
                if (it->is_string())
                    entries.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    } catch (const std::exception&) {
        devLog(kCredentialStoreTag, QStringLiteral("the credential file is unreadable and is ignored"));
    }
    return entries;
}

// Replaces the whole file with `entries` and throws std::runtime_error on failure; inside the
// coroutines that exception reaches whoever awaits the task.
void FileCredentialStore::save(const QHash<QString, QString>& entries) const
{
    // QSaveFile does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    nlohmann::json json = nlohmann::json::object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        json[it.key().toStdString()] = it.value().toStdString();
    // The data goes to a temporary file that commit() renames into place; a failed write makes
    // commit() return false and leaves the former file as it was.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the credential file cannot be written");
    // Owner-only before any secret is written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(json.dump()));
    if (!file.commit())
        throw std::runtime_error("the credential file cannot be written");
    QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QCoro::Task<std::optional<QString>> FileCredentialStore::read(QString key)
{
    const auto entries = load();
    auto it = entries.constFind(key);
    if (it == entries.constEnd())
        co_return std::nullopt;
    co_return QString(it.value());
}

QCoro::Task<> FileCredentialStore::write(QString key, QString secret)
{
    // Nothing suspends between load and save, so two writes on one thread cannot interleave and
    // lose an entry.
    auto entries = load();
    entries.insert(key, secret);
    save(entries);
    co_return;
}

QCoro::Task<> FileCredentialStore::remove(QString key)
{
    auto entries = load();
    // Removing an absent key writes nothing, so it neither creates the file nor fails on an
    // unwritable one.
    if (entries.remove(key) > 0)
        save(entries);
    co_return;
}

// ---- System secret service ----------------------------------------------------------

SystemCredentialStore::SystemCredentialStore(QString serviceName, std::shared_ptr<CredentialStore> fallback)
    : m_serviceName(std::move(serviceName))
    , m_fallback(std::move(fallback))
{
}

#ifdef TARVIK_HAVE_KEYCHAIN
namespace {
// Errors that mean the secret service itself is not there (as opposed to a missing entry).
bool serviceUnavailable(QKeychain::Error error)
{
    // EntryNotFound and AccessDeniedByUser are not listed: after those the service is still asked
    // next time.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}
} // namespace
#endif

// The key is taken by value because the coroutine suspends: a reference could outlive the caller's
// string.
QCoro::Task<std::optional<QString>> SystemCredentialStore::read(QString key)
{
#ifdef TARVIK_HAVE_KEYCHAIN
    if (!m_useFallback) {
        auto* job = new QKeychain::ReadPasswordJob(m_serviceName);
        job->setAutoDelete(true);
        job->setKey(key);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        const QKeychain::Error error = job->error();
        if (error == QKeychain::NoError)
            co_return job->textData();
        if (error == QKeychain::EntryNotFound) {
            // A secret kept in the file while the service was away is still found.
            co_return co_await m_fallback->read(key);
        }
        // Other errors answer "no secret" without setting m_useFallback, so the next read asks the
        // service again.
        if (!serviceUnavailable(error))
            co_return std::nullopt;
        devLog(kCredentialStoreTag, QStringLiteral("secret service unavailable; using the per-user file"));
        m_useFallback = true;
    }
#endif
    co_return co_await m_fallback->read(key);
}

QCoro::Task<> SystemCredentialStore::write(QString key, QString secret)
{
#ifdef TARVIK_HAVE_KEYCHAIN
    if (!m_useFallback) {
        auto* job = new QKeychain::WritePasswordJob(m_serviceName);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(secret);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError) {
            // read() looks in the fallback when the service has no entry, so an older copy left
            // there would come back after the service's entry is gone.
            co_await m_fallback->remove(key);
            co_return;
        }
        devLog(kCredentialStoreTag, QStringLiteral("secret service unavailable; using the per-user file"));
        // Any error switches over here, not just those of serviceUnavailable(): the secret now
        // lies in the fallback, and a later read() must go there first.
        m_useFallback = true;
    }
#endif
    co_await m_fallback->write(key, secret);
}

QCoro::Task<> SystemCredentialStore::remove(QString key)
{
#ifdef TARVIK_HAVE_KEYCHAIN
    if (!m_useFallback) {
        auto* job = new QKeychain::DeletePasswordJob(m_serviceName);
        job->setAutoDelete(true);
        job->setKey(key);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        // EntryNotFound counts as done, since the key is already absent from the service.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound
            && serviceUnavailable(job->error()))
            m_useFallback = true;
    }
#endif
    // Runs whatever the service answered, because the secret may have been written to the
    // fallback.
    co_await m_fallback->remove(key);
}
