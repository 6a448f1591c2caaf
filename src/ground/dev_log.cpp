#include "ground/dev_log.h"

#include <QLoggingCategory>
#include <QMutex>

#include <map>
#include <memory>

namespace {

const QLoggingCategory& categoryFor(const QString& logName)
{
    // A category keeps a pointer to its name: the bytes live beside it, and both end
    // with the process (the category first).
    struct Entry {
        QByteArray name;
        std::unique_ptr<QLoggingCategory> category;
    };
    static QMutex mutex;
    static std::map<QString, Entry> categories;
    QMutexLocker lock(&mutex);
    const QString key = logName.isEmpty() ? QStringLiteral("tarvik") : logName;
    auto it = categories.find(key);
    if (it == categories.end()) {
        it = categories.emplace(key, Entry {key.toUtf8(), nullptr}).first;
        it->second.category = std::make_unique<QLoggingCategory>(it->second.name.constData());
    }
    return *it->second.category;
}

} // namespace

void devLog(const QString& tag, const QString& text, const QString& logName)
{
    const QLoggingCategory& category = categoryFor(logName);
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote()
            << QStringLiteral("[%1] %2").arg(tag, text);
}

QString maskSecret(const QString& secret)
{
    if (secret.isEmpty())
        return {};
    // Showing eight characters of a short secret would give most of it away.
    if (secret.size() < 16)
        return QStringLiteral("***");
    return secret.left(4) + QStringLiteral("…") + secret.right(4);
}
