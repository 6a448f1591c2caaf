#pragma once

#include "bloc/sync/bloc/sync_exception.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <set>
#include <type_traits>

// A named guard against running the full sync's delete step twice at once: a second
// run fails at once instead of waiting. It opens no database transaction. The
// container owns the one guard of the process.
class TransactionManager {
public:
    static constexpr char deleteSync[] = "delete_sync";

    bool isHeld(const QString& name) const { return m_held.count(name) > 0; }

    template <typename T>
    QCoro::Task<T> executeInTransaction(std::function<QCoro::Task<T>()> action)
    {
        const QString name = QString::fromLatin1(deleteSync);
        if (isHeld(name))
            throw SyncException(QStringLiteral("Транзакция delete_sync уже выполняется"));
        Mark mark(this, name);
        if constexpr (std::is_void_v<T>) {
            co_await action();
        } else {
            T result = co_await action();
            co_return result;
        }
    }

private:
    // Holds a name for its lifetime, so a failing action unmarks it too.
    class Mark {
    public:
        Mark(TransactionManager* owner, QString name)
            : m_owner(owner)
            , m_name(std::move(name))
        {
            m_owner->m_held.insert(m_name);
        }
        ~Mark() { m_owner->m_held.erase(m_name); }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

    private:
        TransactionManager* m_owner;
        QString m_name;
    };

    std::set<QString> m_held;
};
