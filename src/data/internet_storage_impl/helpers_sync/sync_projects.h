#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <stdexcept>

class Connection;
class DatabaseProvider;

// A page of the download that the device could not store: the database or the
// documents folder refused a write (a full disk, an I/O error) or the page's commit
// failed. Its transaction was undone, so nothing of the page counts as received.
class PageNotStored : public std::runtime_error {
public:
    // `file` and `bytes`: the file whose write failed and what it was to hold (none for
    // the database).
    PageNotStored(const QString& message, bool diskFull, QString file = {}, qint64 bytes = 0)
        : std::runtime_error(message.toStdString())
        , m_diskFull(diskFull)
        , m_file(std::move(file))
        , m_bytes(bytes)
    {
    }
    // The device's storage is full (as the write's own error said).
    bool diskFull() const { return m_diskFull; }
    QString file() const { return m_file; }
    qint64 bytes() const { return m_bytes; }

private:
    bool m_diskFull;
    QString m_file;
    qint64 m_bytes;
};

// Merges one page of the project download into the local database: first the page's
// delete notices, one after another, then its projects, each with everything below
// it inside a savepoint of its own within the page's transaction (a record that
// cannot be merged undoes that project only and leaves it out of the result; a
// write the storage refuses undoes the whole page and raises PageNotStored). Records
// match by uuid only. Picture files are written before their project's transaction
// and the files they replace removed after it commits.
//
// A project that carries an unsent edit here stays as it is while the server's copy
// is the one it was last level with (its sync base: the version last stored from the
// server or last taken by it), and goes up later. A server copy of any other version
// changed meanwhile on another device: it overwrites the project, and nothing of the
// edit is lost for that: the local project is first kept whole as a new project (a
// new uuid, a title made by `copyTitle`, marked edited so that it goes up), and the
// result names it. A delete notice keeps such a copy as well.
class SyncProjects {
public:
    // The title of the copy that keeps a local edit, from the project's title.
    using CopyTitle = std::function<QString(const QString& title)>;

    SyncProjects(DatabaseProvider& provider, ProjectsEntity page, QString documentsFolder, CopyTitle copyTitle = {});

    struct Result {
        QStringList merged; // every project whose merge finished, kept ones included
        QStringList overwritten; // created or overwritten by the server's copy
        QStringList keptCopies; // the titles of the copies that keep local edits
        // The titles of the copies that keep local edits of catalogue works and
        // materials the page's delete notices removed.
        QStringList keptWorkCopies;
        QStringList keptMaterialCopies;
        QStringList removed; // the uuids of the page's "project_delete" notices applied here
    };
    // Raises PageNotStored when the page could not be stored.
    QCoro::Task<Result> sync();

    // The pieces, on a connection (each project's merge inside its own transaction).
    enum class Outcome { created, overwritten, kept };
    static Outcome syncProject(Connection& c, const SyncProjectEntity& project, const QString& documentsFolder,
        const CopyTitle& copyTitle = {});
    // The projects of a page in one transaction, each inside a savepoint of its own,
    // so a failing project is undone alone; per project its outcome or its error. A
    // write the storage refuses undoes them all and raises PageNotStored.
    struct Merged {
        QString uuid;
        std::optional<Outcome> outcome;
        QString keptCopy; // the title of the copy that keeps the local edit, if one was made
        QString error;
        QString errorType;
    };
    static QList<Merged> syncProjects(Connection& c, const std::vector<SyncProjectEntity>& projects,
        const QString& documentsFolder, const CopyTitle& copyTitle = {});
    // A delete notice; gives the titles of the copies that keep local edits of the
    // deleted project, work or material, if one was made (the one list of its kind).
    struct KeptByDelete {
        QStringList projects;
        QStringList works;
        QStringList materials;
    };
    static KeptByDelete syncDelete(Connection& c, const SyncSyncEntity& notice, const QString& documentsFolder = {},
        const CopyTitle& copyTitle = {});
    // The project of that uuid with everything below it (its reworks kept), inside the
    // caller's transaction; nothing when no project has it. A project that carries an
    // unsent edit is first kept whole as a new project, as the merge keeps one (a
    // title made by `copyTitle`, marked edited so that it goes up); gives that copy's
    // title, or empty text. Every download's "project_delete" runs this one cascade.
    static QString deleteProject(
        Connection& c, const QString& uuid, const QString& documentsFolder = {}, const CopyTitle& copyTitle = {});
    // True when the local row wins over the server's copy: it carries an edit and the
    // server's time is not strictly later (an absent time on either side: true).
    static bool _serverCopyIsStale(
        qint64 isEdited, const std::optional<DateTimeValue>& local, const std::optional<QString>& server);

private:
    DatabaseProvider& m_provider;
    ProjectsEntity m_page;
    QString m_documentsFolder;
    CopyTitle m_copyTitle;
};
