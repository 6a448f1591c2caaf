#pragma once

#include <QString>

#include <QCoroTask>

class PreferenceStore;

// The mark that one account's local data must be uploaded again after the server
// restored the account: a boolean under "restore.upload.v1." + SHA-256 of the token.
class RestoreUpload {
public:
    RestoreUpload(PreferenceStore& store, QString token);

    QString key() const { return m_key; }
    QCoro::Task<bool> pending();
    // Throws std::runtime_error when the store cannot keep the mark.
    QCoro::Task<> begin();
    QCoro::Task<> finish();

    static QString digest(const QString& text);

private:
    PreferenceStore& m_store;
    QString m_key;
};
