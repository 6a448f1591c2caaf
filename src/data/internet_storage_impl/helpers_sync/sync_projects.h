#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

class Connection;
class DatabaseProvider;

// Merges one page of the project download into the local database: first the page's
// delete notices, one after another, then its projects, each with everything below
// it inside a savepoint of its own within the page's transaction (a failure undoes
// that project only and leaves it out of the result). Records match by uuid only. Picture files are written before
// their project's transaction and the files they replace removed after it commits.
class SyncProjects {
public:
    SyncProjects(DatabaseProvider& provider, ProjectsEntity page, QString documentsFolder);

    struct Result {
        QStringList merged; // every project whose merge finished, kept ones included
        QStringList overwritten; // created or overwritten by the server's copy
    };
    QCoro::Task<Result> sync();

    // The pieces, on a connection (each project's merge inside its own transaction).
    enum class Outcome { created, overwritten, kept };
    static Outcome syncProject(Connection& c, const SyncProjectEntity& project, const QString& documentsFolder);
    // The projects of a page in one transaction, each inside a savepoint of its own,
    // so a failing project is undone alone; per project its outcome or its error.
    struct Merged {
        QString uuid;
        std::optional<Outcome> outcome;
        QString error;
        QString errorType;
    };
    static QList<Merged> syncProjects(
        Connection& c, const std::vector<SyncProjectEntity>& projects, const QString& documentsFolder);
    static void syncDelete(Connection& c, const SyncSyncEntity& notice);
    // The project of that uuid with everything below it (its reworks kept), inside the
    // caller's transaction; nothing when no project has it. Every download's
    // "project_delete" runs this one cascade.
    static void deleteProject(Connection& c, const QString& uuid);
    // True when the local row wins over the server's copy: it carries an edit and the
    // server's time is not strictly later (an absent time on either side: true).
    static bool _serverCopyIsStale(
        qint64 isEdited, const std::optional<DateTimeValue>& local, const std::optional<QString>& server);

private:
    DatabaseProvider& m_provider;
    ProjectsEntity m_page;
    QString m_documentsFolder;
};
