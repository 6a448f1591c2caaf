#pragma once

#include "bloc/sync/bloc/sync_state.h"
#include "data/dao/project_upload_refusal_dao.h"
#include "domain/entities/project_entity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class DatabaseProvider;

// The projects the server refused for good, as every project upload (the full sync's,
// the one after a save, the sync screen's and the restore upload) uses them: which
// refusal the server gives again, which projects to leave out while unchanged (or, too
// large, not smaller), noting a refusal, forgetting it once the server took the
// project, and the state that tells the user.
class ProjectRefusals {
public:
    // `program`: the version of this program; a refusal of another one does not hold
    // (a newer program may send the project otherwise).
    explicit ProjectRefusals(DatabaseProvider& provider, QString program);

    // A status the server gives again to the same request: 413 (the body is above its
    // cap) always; 400 and 422 (a record it does not read) only for a merging upload,
    // where nothing but the records can be at fault (a replacing upload's part marks
    // can).
    static bool lasting(int status, bool replace);
    // The status of a body above the server's cap.
    static constexpr int kTooLargeStatus = 413;
    static bool tooLarge(int status) { return status == kTooLargeStatus; }

    // Reads the refusals on record; the look-ups below answer from what it read.
    QCoro::Task<> load();
    // The status of the refusal on record that still holds for the project as it is
    // now: none when it changed since (version or update time), or another program
    // sent it.
    std::optional<int> refusedStatus(const ProjectEntity& project) const;
    // A refusal of the project is on record, holding or not.
    bool onRecord(const QString& uuid) const;
    // The bytes of the project's record that this program sent and the server refused
    // as too large: a record of the project as large or larger is too large as well
    // (its pictures are what makes it large), and is known so without sending it.
    std::optional<qint64> tooLargeFrom(const QString& uuid) const;

    // Notes the refusal of the project as it was sent (its record of `bytes`).
    QCoro::Task<> note(ProjectEntity project, int status, qint64 bytes);
    // Forgets the refusals of these projects: the server took them.
    QCoro::Task<> forget(QStringList uuids);

    // The state that tells the user of these refusals, each project by its title.
    struct Refused {
        ProjectEntity project;
        int status = 0;
    };
    static SyncProjectRefusedState told(const QList<Refused>& refused);

private:
    ProjectUploadRefusalDao m_dao;
    QString m_program;
    QList<ProjectUploadRefusalDao::Refusal> m_onRecord;
};
