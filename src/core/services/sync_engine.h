#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

// One request to the sync engine, named as the engine's event ("SyncAllEvent",
// "SyncPushEvent", …) with the values it carries.
struct SyncRequest {
    QString name;
    QVariantMap values;
};

// The names of the engine's events, the one table that screens and the engine use.
namespace SyncEvents {
inline constexpr char syncProjects[] = "SyncProjectsEvent"; // "replace"
inline constexpr char syncProject[] = "SyncProjectEvent"; // "projectId"
inline constexpr char syncProjectDelete[] = "SyncProjectDeleteEvent"; // "uuid"
inline constexpr char syncSettingWorksUpload[] = "SyncSettingWorksUploadEvent"; // "replace"
inline constexpr char syncSettingWorksDownload[] = "SyncSettingWorksDownloadEvent";
inline constexpr char syncSettingWork[] = "SyncSettingWorkEvent"; // "uuid"
inline constexpr char syncSettingWorkDelete[] = "SyncSettingWorkDeleteEvent"; // "uuid"
inline constexpr char syncSettingStepDelete[] = "SyncSettingStepDeleteEvent"; // "uuid"
inline constexpr char syncSettingMaterial[] = "SyncSettingMaterialEvent"; // "uuid"
inline constexpr char syncSettingMaterialDelete[] = "SyncSettingMaterialDeleteEvent"; // "uuid"
inline constexpr char syncSettingApplicabilityDelete[] = "SyncSettingApplicabilityDeleteEvent"; // "uuid"
inline constexpr char syncSettings[] = "SyncSettingsEvent";
inline constexpr char syncGetSettingMaterials[] = "SyncGetSettingMaterialsEvent";
inline constexpr char syncPush[] = "SyncPushEvent";
inline constexpr char syncAll[] = "SyncAllEvent";

// Every name, in the order of the engine's event list.
inline constexpr const char* names[]
    = {syncProjects, syncProject, syncProjectDelete, syncSettingWorksUpload, syncSettingWorksDownload, syncSettingWork,
        syncSettingWorkDelete, syncSettingStepDelete, syncSettingMaterial, syncSettingMaterialDelete,
        syncSettingApplicabilityDelete, syncSettings, syncGetSettingMaterials, syncPush, syncAll};

// The keys of the values a request carries.
inline constexpr char replaceKey[] = "replace"; // bool
inline constexpr char projectIdKey[] = "projectId"; // int, the project's row id
inline constexpr char uuidKey[] = "uuid"; // text
} // namespace SyncEvents

// What a screen reads of the engine's current state.
struct SyncStatus {
    QString name; // the state's class name
    // Of a loading, progress or error state, and of a push download that read no list
    // (why not); else empty.
    QString message;
    QString kind; // the state's kind ("projects", "works", "all", …); empty without one
    bool complete = false; // a state of the complete family (SyncCompleteState and its kinds)
    // Of the project download's state: the projects it changed here (by uuid), and the
    // titles of the copies that keep edits made here which the server's copy overwrote.
    QStringList changedProjects = {};
    QStringList keptCopies = {};
    // Of the end of a works upload or download: the titles of the copied works that
    // keep edits made here which the server's copy overwrote.
    QStringList keptWorkCopies = {};
    // Of a page of the materials download: the same for catalogue materials.
    QStringList keptMaterialCopies = {};
    // Of the end of a stages or sections upload or download: the same for stages and
    // catalogue sections.
    QStringList keptStepCopies = {};
    QStringList keptSectionCopies = {};
    // Of the project download's state: the projects deleted on another device that it
    // removed here (by uuid).
    QStringList removedProjects = {};
    // Of an error state: false when trying again cannot succeed before the user acts
    // (the device's storage is full).
    bool retryable = true;
    // Of an upload's refusal notice: the titles of the projects the server refused for
    // good, too large for it and not taken by it.
    QStringList refusedTooLarge = {};
    QStringList refusedNotAccepted = {};
};

// The sync engine (SyncBloc) as the shell uses it: requests in, its state's name
// and closed flag out. A lookup in the container makes a new engine; every engine
// shares the process's one sync lock.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void add(SyncRequest request) = 0;
    // The class name of the current state, e.g. "SyncInitialState", "SyncLoadingState".
    virtual QString stateName() const = 0;
    virtual SyncStatus status() const { return SyncStatus {stateName(), {}, {}, false}; }
    virtual bool isClosed() const = 0;
    virtual void close() = 0;

    // A full sync is running: the state is a loading or a progress state.
    bool isBusy() const;

Q_SIGNALS:
    void stateChanged();
    // The handler of a request has ended (successfully or not).
    void requestFinished(const QString& name);
    // A request that writes synced records waits for another run to end: the states
    // announced until requestStarted(name) are that run's.
    void requestWaiting(const QString& name);
    void requestStarted(const QString& name);
};
