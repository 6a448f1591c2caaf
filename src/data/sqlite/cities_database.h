#pragma once

#include "domain/entities/city_entity.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

class Database;
class SqlRow;

// The read-only places directory: a working copy of the installed asset in the
// documents folder, refreshed when the asset's fingerprint changes, searched by
// name as the user types.
class CitiesDatabase : public QObject {
public:
    static inline const QString kFileName = QStringLiteral("cities.sqlite");
    static constexpr int kLimit = 30;

    CitiesDatabase(QString assetPath, QString documentsDir, QObject* parent = nullptr);
    ~CitiesDatabase() override;

    // The program's directory: the asset installed beside the program, its copy in
    // the user's documents folder. The container keeps the one the program uses.
    static std::shared_ptr<CitiesDatabase> installed();

    // Matching places, best first, at most kLimit; nothing is opened for a blank query.
    QCoro::Task<std::vector<CityEntity>> search(QString query);

    bool isOpen() const { return static_cast<bool>(m_database); }
    QString targetPath() const;

    // Trimmed, lower case, "ё" as "е", single blanks: the form of "name_key".
    static QString normalize(const QString& query);
    // 31-bit FNV-1a of the bytes.
    static quint32 fingerprint(const QByteArray& bytes);
    // The place's kind, district and region, as shown under its name.
    static QString locationLabel(const SqlRow& row);
    // Copies the asset into place unless the copy matches its fingerprint; gives the path.
    static QString prepareFile(const QString& assetPath, const QString& target);

private:
    struct OpenSettled {
        CitiesDatabase* self;
        bool await_ready() const noexcept { return !self->m_opening; }
        void await_suspend(std::coroutine_handle<> waiter) { self->m_waiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };

    QCoro::Task<std::shared_ptr<Database>> open();
    QCoro::Task<std::shared_ptr<Database>> openFresh();
    void wakeWaiters();

    QString m_assetPath;
    QString m_documentsDir;
    std::shared_ptr<Database> m_database;
    bool m_opening = false;
    std::exception_ptr m_lastOpenError;
    std::vector<std::coroutine_handle<>> m_waiters;
};
