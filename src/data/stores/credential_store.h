#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

// Protected storage of secrets (access tokens, recovery keys) by entry name.
// Nothing stored here ever reaches a log line.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString secret) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    // The store of this machine (the container owns the one of the program): the
    // system's secret service where one answers, else a per-user file readable by
    // its owner only.
    static std::shared_ptr<CredentialStore> makeSystemStore();
};

// Keeps secrets in memory only (tests).
class InMemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

    const QHash<QString, QString>& entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};

// A JSON file of the user's own (mode 0600) in the configuration folder; written to
// a temporary file that replaces the old one.
class FileCredentialStore : public CredentialStore {
public:
    explicit FileCredentialStore(QString filePath = defaultFilePath());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

private:
    QHash<QString, QString> load() const;
    void save(const QHash<QString, QString>& entries) const;

    QString m_filePath;
};

// The system's secret service (through QtKeychain) with the file store behind it:
// when the secret service does not answer, this store and every later call use the
// file instead.
class SystemCredentialStore : public CredentialStore {
public:
    explicit SystemCredentialStore(QString serviceName, std::shared_ptr<CredentialStore> fallback);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

    bool usesFallback() const { return m_useFallback; }

private:
    QString m_serviceName;
    std::shared_ptr<CredentialStore> m_fallback;
    bool m_useFallback = false;
};
