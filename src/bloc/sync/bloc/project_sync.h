#pragma once

#include "bloc/sync/bloc/sync_operations.h"
#include "data/dao/project_wire_dao.h"
#include "data/repository/project_repository.h"
#include "domain/entities/http_entities/sync_project_entity.h"
#include "domain/entities/project_entity.h"
#include "ground/date_time_value.h"

#include <QList>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <utility>

class DatabaseProvider;
class PageNotStored;
class PreferenceStorage;
class StorageSpace;
class SyncProjectsApi;
class SyncStopException;

// The project part of the sync engine: the project record built from the local
// records, the three uploads with the clearing of the change marks after each, and
// the download of the server's project pages with their merge.
class ProjectSync {
public:
    // `space` tells whether a write that failed found the device's storage full.
    ProjectSync(
        DatabaseProvider& provider, PreferenceStorage& preferences, SyncProjectsApi& api, const StorageSpace& space);

    // The project's record with its whole tree; its pictures encoded for the upload.
    // A room picture that cannot be read fails the build; the project's own is then
    // sent empty.
    QCoro::Task<SyncProjectEntity> GetSyncProjectByProjectEntity(ProjectEntity project);

    // One project, merging with the server's set; nothing without a user or a project.
    QCoro::Task<> syncProject(qint64 projectId);
    // Every project that is not archived, replacing the server's set or merging with it.
    QCoro::Task<> syncProjects(SyncEmit announce, bool replace);
    // The full sync's project step: download, then the edited projects the download did
    // not take from the server.
    QCoro::Task<> syncProjectsNew(SyncEmit announce);

    // The server's project pages, merged page by page until one holds no project (at
    // most 100 requests).
    struct Received {
        QStringList merged; // every project merged, kept ones included
        QStringList overwritten; // created or overwritten from the server's copy
        QStringList keptCopies; // the titles of the copies that keep edits made here
        QStringList removed; // projects deleted on another device, removed here (by uuid)
    };
    QCoro::Task<Received> syncGetProjects(SyncEmit announce);

    // After a successful send: each project's mark is cleared when it is still the
    // version sent (test and clear in one statement on the row), and the incomes and
    // expenses sent with it unless changed after the upload began.
    using UploadPair = std::pair<ProjectEntity, SyncProjectEntity>;
    QCoro::Task<> _markProjectsUploaded(QList<UploadPair> pairs, DateTimeValue uploadStart);

    static constexpr int kMaxPages = 100;
    static constexpr int kBatch = 5;

private:
    QCoro::Task<std::optional<QString>> token();
    SyncStopException notStored(const PageNotStored& error) const;

    DatabaseProvider& m_provider;
    PreferenceStorage& m_preferences;
    SyncProjectsApi& m_api;
    const StorageSpace& m_space;
    ProjectRepository m_projects;
    ProjectWireDao m_wire;
};
