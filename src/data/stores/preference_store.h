#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class QSettings;

// The key-value preference store of the operating-system user: typed values (text,
// boolean, real) by key, kept in an INI file in the user's configuration folder.
// A file that is not one the store writes (not INI text, a key of the preference
// table holding a value of another kind, a blank record, not the keys the store
// listed as written, or no key at all where the file is not empty) is kept beside it
// under a dated name and the store starts empty (every key at its default); an empty
// file is a first start.
// The container owns the one handle of the program; PreferenceStorageImpl and the
// screens share it.
class PreferenceStore {
public:
    explicit PreferenceStore(const QString& filePath);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    static QString defaultFilePath();
    // The key under which the store keeps the list of the other keys it wrote.
    static inline const QString kWrittenKeys = QStringLiteral(".writtenKeys");

    QString filePath() const;
    // Where the damaged file found when the store was opened was kept; empty when
    // the file was sound (or absent).
    QString damagedFileCopy() const { return m_damagedCopy; }
    bool containsKey(const QString& key) const;
    QStringList keys() const;

    std::optional<QString> getString(const QString& key) const;
    // "true"/"false" texts count as booleans; any other value gives no value.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;

    // Each write is flushed to the file before the task completes; the result tells
    // whether the file was written.
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setBool(QString key, bool value);
    QCoro::Task<bool> setDouble(QString key, double value);
    QCoro::Task<bool> remove(QString key);

    // The same writes as plain calls (also flushed; the result tells whether the
    // file was written), for callers outside a coroutine.
    bool writeString(const QString& key, const QString& value);
    bool writeBool(const QString& key, bool value);
    bool writeDouble(const QString& key, double value);
    bool removeKey(const QString& key);

private:
    void listWrittenKeys();
    bool flush();
    bool alreadyStored(bool same) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_damagedCopy;
};
