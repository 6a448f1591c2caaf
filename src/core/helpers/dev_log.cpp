#include "core/helpers/dev_log.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

namespace {

const QLoggingCategory& categoryFor(const QString& logName)
{
    static QMutex mutex;
    static QHash<QString, QLoggingCategory*> categories;
    static QHash<QString, QByteArray> names;
    QMutexLocker lock(&mutex);
    const QString key = logName.isEmpty() ? QStringLiteral("tarvik") : logName;
    auto it = categories.find(key);
    if (it == categories.end()) {
        // QLoggingCategory keeps a pointer to its name: the bytes must live as long as it.
        QByteArray& stored = names[key];
        stored = key.toUtf8();
        it = categories.insert(key, new QLoggingCategory(stored.constData()));
    }
    return **it;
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
