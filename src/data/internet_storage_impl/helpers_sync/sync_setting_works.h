#pragma once

#include "domain/entities/http_entities/sync_page_entities.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/setting_work_group_entity.h"
#include "domain/entities/setting_work_material_entity.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// The merges of the catalogue downloads into the local database. Everything here
// works on a connection inside the caller's transaction: a page (or the whole answer
// of the replacing download) is one job, and each entry of it runs inside a savepoint
// of its own, so a failing entry is logged and undone alone while the others merge.
// A downloaded record overwrites the local one of the same uuid; a work's or a
// material's edited mark is cleared. A work or material that carries an edit made
// here and not sent stays as it is while the server's copy is the one it was last
// level with (its sync base), and goes up later; over any other server copy (changed
// meanwhile on another device) it is first kept as a new record (a work in the same
// section with its norms and members copied; a material alone), marked edited so
// that it goes up: nothing of the edit is lost. Every record taken from the server
// notes the server's version as its sync base.
class SyncSettingWorks {
public:
    // What one download has done so far, across its pages: the local works it took
    // (by uuid or by title) or created. A title match never takes one of them.
    struct Index;
    struct Download {
        QSet<qint64> used;
        QSet<qint64> created; // works created by this download: no norms or members of their own yet
        // The uuids (lower case) of the rows the merge writes, the works' title keys and
        // the catalogue-level headings, read once per job and kept in step with its
        // writes; a row found here is read again by its id before it is used.
        std::shared_ptr<Index> index;
        // The title of the copy that keeps a work's or a material's unsent edit, from
        // its title (none: the same title); and the titles of the copies this download
        // kept, of works and of materials.
        std::function<QString(const QString&)> copyTitle;
        QStringList keptCopies;
        QStringList keptMaterialCopies;
        // The same for the stages and the catalogue sections.
        QStringList keptStepCopies;
        QStringList keptSectionCopies;
    };

    // One works page: its steps, its delete notices ("project_delete",
    // "setting_work_delete", "setting_material_delete", "setting_step_delete"), its
    // works with norms and members. Gives the uuids of the page's works, failed ones
    // included.
    static QStringList sync(Connection& c, const WorksEntity& page, Download& download);

    // The local works on the chain of group merges that led here (lower-case uuids):
    // a member already on it is linked, not merged again.
    using Chain = QSet<QString>;
    static SettingWorkFields syncSettingWork(
        Connection& c, const SyncSettingWorkEntity& work, Download& download, bool deleteOrphans, Chain& chain);
    static void syncSettingWorkMaterial(
        Connection& c, const SyncSettingWorkEntity& work, qint64 localWorkId, Download& download, bool deleteOrphans);
    static std::optional<SettingWorkMaterialFields> syncSettingWorkMaterialElement(
        Connection& c, const SyncSettingWorkMaterialEntity& norm, qint64 localWorkId, Download& download);
    // Where a downloaded material comes from: the materials pages (the server's own
    // last copy), or a work's norm (the copy its work was last sent with).
    enum class MaterialSource { page, norm };
    static std::optional<SettingMaterialFields> syncSettingMaterial(Connection& c,
        const std::optional<SyncSettingMaterialEntity>& material, Download& download,
        MaterialSource source = MaterialSource::page);
    static void syncSettingWorkGroup(Connection& c, const SyncSettingWorkEntity& work, qint64 localGroupId,
        Download& download, bool deleteOrphans, Chain& chain);
    static SettingWorkGroupFields syncSettingWorkGroupElement(
        Connection& c, const SyncSettingWorkGroupEntity& member, qint64 localGroupId, Download& download, Chain& chain);
    // A stage by uuid. One that holds an edit made here (saved since it was last level
    // with the server) stays while the server's copy is the one it was level with, and
    // is otherwise first kept as a new stage (titled by `download`, which gathers the
    // copies' titles), as a work is. Notes the server's version as its sync base.
    static SettingStepFields syncSettingStep(Connection& c, const SyncStepEntity& step, Download* download = nullptr);

    // A delete notice, acted on when its type is one of `types`; other types pass. A
    // work or material that carries an unsent edit is first kept as a copy, as a
    // download keeps one; its title joins `download`'s copies of its kind.
    static void syncDelete(
        Connection& c, const SyncSyncEntity& notice, const QStringList& types, Download* download = nullptr);
    // The work or material of that uuid, a copy of it kept first when it carries an
    // unsent edit (marked edited, so that it goes up); gives the copy's title, or empty
    // text.
    static QString deleteSettingWork(Connection& c, const QString& uuid, Download* download = nullptr);
    static QString deleteSettingMaterial(Connection& c, const QString& uuid, Download* download = nullptr);
    static void deleteSettingStep(Connection& c, const QString& uuid);
    // The catalogue section and its catalogue-level heading; room works, room headings
    // and rework lines filed under it stay.
    static void deleteSettingApplicability(Connection& c, const QString& uuid);

    // Empties the works catalogue (works, memberships, norms); every section's works
    // count becomes 0 and a section without uuid gets one, with a date when it has none.
    // Materials and steps stay.
    static void worksClear(Connection& c);

    // The rows of a works upload's answer, the server's copies it kept over those sent:
    // works by uuid (created or overwritten, no title search, no norms or members; an
    // unsent edit kept as a copy, as a download keeps it) and steps by uuid. Gives the
    // titles of the copies kept.
    static QStringList syncWorksFromServer(
        Connection& c, const WorksEntity& answer, const std::function<QString(const QString&)>& copyTitle = {});
    static void syncStepsFromServer(Connection& c, const WorksEntity& answer);

    static const QStringList kWorksPageTypes;
    static const QStringList kMaterialsPageTypes;
    static const QStringList kStepsTypes;
};

// The steps answer: its "setting_step_delete" notices (an absent list counts as
// empty), then its steps (as syncSettingStep merges one). Gives the uuids of the steps
// merged.
class SyncSettingSteps {
public:
    static QStringList sync(Connection& c, const StepsEntity& answer, SyncSettingWorks::Download* download = nullptr);
    // After a stages upload: each stage the server took is level with it at the version
    // sent; the server's copies the answer holds, kept over those sent, are merged as a
    // download's (an edit made here kept in a copy). Gives the titles of the copies.
    static QStringList takeUpload(Connection& c, const std::vector<SyncStepEntity>& sent, const StepsEntity& answer,
        const std::function<QString(const QString&)>& copyTitle = {});
};

// One materials page: its materials, then its notices ("project_delete",
// "setting_work_delete", "setting_material_delete"). Gives the uuids of the page's
// materials.
class SyncSettingMaterials {
public:
    static QStringList sync(Connection& c, const MaterialsEntity& page);
    // The same across the pages of one download: `download` gives the copies' title
    // and gathers the titles of the copies kept.
    static QStringList sync(Connection& c, const MaterialsEntity& page, SyncSettingWorks::Download& download);
    // The server's copies a material upload's answer holds, kept over the one sent:
    // each stored by uuid, a material that carries an unsent edit kept as a copy
    // first (the server refused that edit). Gives the titles of the copies kept.
    static QStringList syncMaterialsFromServer(
        Connection& c, const MaterialsEntity& answer, const std::function<QString(const QString&)>& copyTitle = {});
};

// The sections answer: its "setting_applicability_delete" notices, then (unless
// `deletesOnly`) its sections by uuid, each as a stage merges (an edit made here stays
// over the copy it was level with, or is kept in a copy). Gives the uuids of the
// sections merged.
class SyncSettingApplicabilities {
public:
    static void applyDeletes(Connection& c, const ApplicabilitiesEntity& answer);
    static QStringList sync(
        Connection& c, const ApplicabilitiesEntity& answer, SyncSettingWorks::Download* download = nullptr);
    // As SyncSettingSteps::takeUpload, for a sections upload.
    static QStringList takeUpload(Connection& c, const std::vector<SyncSettingApplicabilityEntity>& sent,
        const ApplicabilitiesEntity& answer, const std::function<QString(const QString&)>& copyTitle = {});
};
