#include "data/internet_storage_impl/restore_upload.h"

#include "data/stores/preference_store.h"

#include <QCryptographicHash>

#include <stdexcept>

RestoreUpload::RestoreUpload(PreferenceStore& store, QString token)
    : m_store(store)
    , m_key(QStringLiteral("restore.upload.v1.") + digest(token))
{
}

QString RestoreUpload::digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<bool> RestoreUpload::pending()
{
    co_return m_store.getBool(m_key).value_or(false);
}

QCoro::Task<> RestoreUpload::begin()
{
    const bool written = co_await m_store.setBool(m_key, true);
    if (!written)
        throw std::runtime_error("Не удалось сохранить задачу восстановления");
}

QCoro::Task<> RestoreUpload::finish()
{
    co_await m_store.remove(m_key);
}
