#pragma once

#include "bloc/sync/bloc/sync_operations.h"
#include "data/dao/catalogue_wire_dao.h"
#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/repositories/preference_storage/preference_keys.h"

#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class DatabaseProvider;
class PreferenceStorage;
class SyncApplicabilitiesApi;
class SyncMaterialsApi;
class SyncSettingsApi;
class SyncStepsApi;
class SyncUtils;
class SyncWorksApi;

// The catalogue and company-details part of the sync engine: the downloads of works,
// steps, materials and sections with their merges, the catalogue uploads, and the
// company details both ways. Operations that talk to the server read the stored user
// themselves and do nothing without one (the edited-works upload fails instead).
class CatalogueSync {
public:
    struct Services {
        DatabaseProvider& provider;
        std::shared_ptr<PreferenceStorage> preferences;
        std::shared_ptr<SyncWorksApi> works;
        std::shared_ptr<SyncStepsApi> steps;
        std::shared_ptr<SyncMaterialsApi> materials;
        std::shared_ptr<SyncApplicabilitiesApi> applicabilities;
        std::shared_ptr<SyncSettingsApi> settings; // may be null: no company-details sync then
    };
    explicit CatalogueSync(Services services);

    // Downloads.
    // Works pages until one brings no work and no step (at most 100 requests); the
    // uuids of the pages' works. A page that does not come fails the download (a
    // SyncPageMissing), as does a missing answer of the other downloads here.
    QCoro::Task<QStringList> syncGetSettingWorks(SyncEmit announce);
    // The server's whole catalogue in place of the local one, in one transaction: a
    // failure leaves the old catalogue. The uuids of the works merged.
    QCoro::Task<QStringList> syncSettingWorksDownload(SyncEmit announce);
    QCoro::Task<> worksClear();
    QCoro::Task<QStringList> syncGetSettingSteps(SyncEmit announce);
    // Materials pages until one brings no material (at most 100 requests); the uuids
    // of the pages' materials. A material edited here whose server copy changed since
    // it was last level with it is kept as a copy (told with its page's state).
    QCoro::Task<QStringList> syncGetSettingMaterials(SyncEmit announce);
    QCoro::Task<QStringList> syncGetSettingApplicabilities(SyncEmit announce);
    // The full sync's first look at the server's sections: their deletes, and on the
    // account's first full sync on this device the whole merge, after which the
    // account is marked as merged.
    QCoro::Task<> syncGetSettingApplicabilityDeletesOnly();
    // Before the account's first stages upload from this device: the server's stages
    // merged here once, then the account is marked. Nothing once marked.
    QCoro::Task<> mergeServerStepsOnce(SyncEmit announce);
    // Whether this device has merged the account's sections, or stages, from the
    // server: until then its own must not replace the server's.
    QCoro::Task<bool> sectionsMerged();
    QCoro::Task<bool> stagesMerged();

    // Uploads. Every record sent by a merging upload names the server version it was
    // last level with; one the server refused (its copy changed on another device since)
    // is answered with the server's copy, which is taken here, an edit made here kept
    // in a copy and told. A refused sections, steps, single-work or material upload
    // fails with a SyncException, so that nothing downloads over the unsent local
    // records.
    QCoro::Task<> syncSettingApplicabilitiesUpload(SyncEmit announce);
    QCoro::Task<> syncSettingStepsUpload(SyncEmit announce);
    // The full sync's works step: the works pages, then the edited works; fails with a
    // SyncException.
    QCoro::Task<> syncSettingWorksChanged(SyncEmit announce, SyncUtils& utils);
    // The full sync's materials step: the materials pages, then the edited materials.
    QCoro::Task<> syncSettingMaterialsChanged(SyncEmit announce);
    QCoro::Task<> syncSettingWorksUpload(SyncEmit announce, bool replace);
    // One work, or one material, as a save or the list's action asks: the server's
    // pages of the kind first, then the records of the kind edited here and that one
    // (unless the pages just brought the server's copy of it).
    QCoro::Task<> syncSettingWork(QString uuid, SyncEmit announce = {});
    QCoro::Task<> syncSettingMaterial(QString uuid, SyncEmit announce = {});
    // The server's copies a works upload's answer holds; gives the titles of the
    // copied works that keep edits made here.
    QCoro::Task<QStringList> _syncWorksFromServer(WorksEntity answer);
    QCoro::Task<> _syncStepsFromServer(WorksEntity answer);
    // After a send: a work's mark is cleared only while its version is the one sent.
    QCoro::Task<> clearEditedMarks(std::vector<SyncSettingWorkEntity> sent);

    // Company details.
    // True when the server's record came and was applied.
    QCoro::Task<bool> syncGetSettings();
    // Sends the details when a change made here is pending (the company forms' save
    // sets the mark), else nothing. True when the server accepted them; the mark is
    // cleared then unless the details changed again while they were on their way. A
    // failed upload leaves the mark set.
    QCoro::Task<bool> syncSettings();
    // The full sync's company step: with a pending change the upload goes first and
    // the download follows only after it succeeded. True when the download was applied.
    QCoro::Task<bool> companyStep();

    // The logo as it goes up, as base64 text: a picture above 500 pixels on a side is
    // scaled to 500 on its longer side and sent as JPEG of quality 85; a smaller one
    // or bytes that are no picture go as they are; no file gives the empty text.
    static QString logoText(const QString& path);

    // The upload's time limit of the edited-works upload.
    static constexpr int kChangedWorksLimitMs = 30000;
    static constexpr int kMaxPages = 100;

private:
    // The edited works (and the one asked for) in one merging upload, the refused ones
    // taken from the answer; the marks of the others cleared.
    QCoro::Task<> sendEditedWorks(SyncEmit announce, std::optional<QString> requested, QStringList downloaded);
    // The edited materials (and the one asked for), one request each; each mark cleared
    // once its material was taken. A material the server refused is taken from its
    // answer, an edit made here kept in a copy (told as a materials page tells them).
    QCoro::Task<> sendEditedMaterials(SyncEmit announce, std::optional<QString> requested, QStringList downloaded);
    QCoro::Task<std::optional<QString>> token();
    // The stored user's id as the merged marks hold it; empty without a user.
    QCoro::Task<QString> accountMark();
    QCoro::Task<bool> isMarked(PreferenceKey<QString> key);
    QCoro::Task<> mark(PreferenceKey<QString> key);

    Services m_services;
    CatalogueWireDao m_wire;
};
