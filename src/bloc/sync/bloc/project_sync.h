#pragma once

#include "bloc/sync/bloc/project_refusals.h"
#include "bloc/sync/bloc/sync_operations.h"
#include "core/services/app_config.h"
#include "data/dao/project_wire_dao.h"
#include "data/repository/project_repository.h"
#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "ground/date_time_value.h"

#include <QList>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DatabaseProvider;
class PageNotStored;
class PreferenceStorage;
class StorageSpace;
class SyncProjectsApi;
class SyncStopException;

// A page of a download (projects, catalogue works, materials, stages, sections) that
// did not arrive or could not be read: the download is incomplete, and a run that
// needed it does not end in success.
struct SyncPageMissing { };
// The page was refused or unreadable.
class SyncPageRefused : public ClientError, public SyncPageMissing {
public:
    using ClientError::ClientError;
};
// The page's request failed on its way; as a NetworkError of the same kind it is
// tried again by the retry rule.
class SyncPageUnreachable : public NetworkError, public SyncPageMissing {
public:
    using NetworkError::NetworkError;
};
// The title of the copy that keeps an edit made here (of a project or a catalogue
// work) which the server's copy overwrites, in the interface language of the moment,
// naming this device; the merges ask for it on the database worker.
std::function<QString(const QString& title)> localCopyTitle();
// This device's name as the copies' titles give it: the machine's host name.
QString syncDeviceName();

// The project part of the sync engine: the project record built from the local
// records, the three uploads with the clearing of the change marks after each, and
// the download of the server's project pages with their merge.
class ProjectSync {
public:
    // `space` tells whether a write that failed found the device's storage full;
    // `program` is this program's version, which a refusal of the server is noted with.
    ProjectSync(DatabaseProvider& provider, PreferenceStorage& preferences, SyncProjectsApi& api,
        const StorageSpace& space, QString program = AppConfig::version());

    // The project's record with its whole tree; its pictures encoded for the upload.
    // A room picture that cannot be read fails the build; the project's own is then
    // sent empty.
    QCoro::Task<SyncProjectEntity> GetSyncProjectByProjectEntity(ProjectEntity project);

    // The upload asked for after the project's save (or from its card): the download,
    // then every edited project and this one, unless the download took the server's copy
    // of it; nothing without a user.
    QCoro::Task<> syncProject(qint64 projectId, SyncEmit announce = {});
    // Every project that is not archived, replacing the server's set or merging with it.
    QCoro::Task<> syncProjects(SyncEmit announce, bool replace);
    // The full sync's project step: download, then the edited projects the download did
    // not take from the server.
    QCoro::Task<> syncProjectsNew(SyncEmit announce);

    // The server's project pages, merged page by page until one holds no project (at
    // most 100 requests). A page that does not come fails the download with a
    // SyncPageMissing; the pages before it stay merged.
    struct Received {
        QStringList merged; // every project merged, kept ones included
        QStringList overwritten; // created or overwritten from the server's copy
        QStringList keptCopies; // the titles of the copies that keep edits made here
        QStringList removed; // projects deleted on another device, removed here (by uuid)
        // The titles of the copies that keep edits made here of catalogue works and
        // materials deleted on another device (told as the catalogue downloads tell them).
        QStringList keptWorkCopies;
        QStringList keptMaterialCopies;
    };
    QCoro::Task<Received> syncGetProjects(SyncEmit announce);

    // After a successful send: each project's mark is cleared when it is still the
    // version sent (test and clear in one statement on the row), and the incomes and
    // expenses sent with it unless changed after the upload began.
    using UploadPair = std::pair<ProjectEntity, SyncProjectEntity>;
    QCoro::Task<> _markProjectsUploaded(QList<UploadPair> pairs, DateTimeValue uploadStart);

    // The picture files a download stopped before its page was stored left behind (the
    // program's own names, named by no record, written before this process began) are
    // removed; the full sync's project step does it first. Gives the names removed.
    QCoro::Task<QStringList> removeOrphanPictures();

    // Whether the error is a SyncPageMissing, or the retry rule's give-up after one.
    static bool pageMissing(const std::exception_ptr& error);
    // A merging upload's answer: the server's copies it kept over those sent (each sent
    // one named the base it was last level with, and the server's copy changed since
    // on another device). They are merged as a download's (an edit made here
    // kept in a copy) and their projects are not marked sent; gives their uuids in
    // lower case.
    QCoro::Task<QStringList> takeRefused(std::optional<ProjectsEntity> answer, SyncEmit announce);
    // Marks the projects sent, all but the refused ones.
    QCoro::Task<> markSent(QList<UploadPair> pairs, QStringList refused, DateTimeValue uploadStart);

    // The projects the server refused for good (every project upload leaves them out
    // while they are unchanged).
    ProjectRefusals& refusals() { return m_refusals; }

    static constexpr int kMaxPages = 100;
    static constexpr int kBatch = 5;
    // The bounds of one upload request: at most this many projects, and this many bytes
    // of their records (a project larger than that goes alone).
    static constexpr int kUploadRecords = 50;
    static constexpr qint64 kUploadBytes = 16LL * 1024 * 1024;

private:
    struct Upload {
        bool replace = false;
        // A project whose record cannot be built is left out (and logged) rather than
        // failing the upload; the sync screen's upload also reports its progress.
        bool leaveOutFailed = false;
        // An upload of nothing still sends one (empty) request.
        bool sendEmpty = false;
        // The user asked for this upload: a project left out for a refusal told before
        // is told again (all of them, or the one project asked for).
        bool tellKnown = false;
        QString requested;
    };
    struct Sending;
    // The projects in requests bounded by count and bytes, each acknowledged, merged
    // (a merging upload's answer) and marked sent before the next batch is built; a
    // replacing upload goes in parts that replace the server's set only with the last,
    // and all of them are marked sent once the last is stored. A project the server
    // refused for good, and has not changed since, is left out (a replacing upload
    // stops instead: it would remove the project from the server).
    QCoro::Task<> sendProjects(QString user, QList<ProjectEntity> projects, Upload upload, SyncEmit announce);
    // One request of the upload. Refused for good, a request of several projects goes
    // again one project at a time, and a request of one notes its project refused.
    QCoro::Task<> post(std::shared_ptr<Sending> sending, QList<UploadPair> pairs, bool last);
    QCoro::Task<> refused(std::shared_ptr<Sending> sending, QList<UploadPair> pairs, bool last, int status);
    // The replacing upload cannot complete without these projects.
    static SyncStopException replaceStopped(const SyncProjectRefusedState& refused);
    // The download, then every project edited here that it did not overwrite (and
    // `requested`, edited or not).
    QCoro::Task<> downloadThenUpload(SyncEmit announce, std::optional<qint64> requested);
    QCoro::Task<std::optional<QString>> token();
    SyncStopException notStored(const PageNotStored& error) const;

    DatabaseProvider& m_provider;
    PreferenceStorage& m_preferences;
    SyncProjectsApi& m_api;
    const StorageSpace& m_space;
    ProjectRepository m_projects;
    ProjectWireDao m_wire;
    ProjectRefusals m_refusals;
    // The account's token and the last page of its previous download, stored here but
    // not yet acknowledged: nothing remained after it, so that download asked no more.
    // The next download's first request acknowledges it.
    std::pair<QString, QString> m_lastPage;
};
