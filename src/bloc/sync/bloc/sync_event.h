#pragma once

#include <QString>

#include <variant>

// The events of the sync engine. A one-record event runs under the lock key of its
// name, "_" and the id or uuid it carries.

// Uploads every project: replacing the server's (replace) or merged.
struct SyncProjectsEvent {
    bool replace = false;
};
struct SyncProjectEvent {
    int projectId = 0;
};
struct SyncProjectDeleteEvent {
    QString uuid;
};
// Uploads the works catalogue: all works and stages replacing the server's (replace),
// or only the edited works, merged.
struct SyncSettingWorksUploadEvent {
    bool replace = false;
};
struct SyncSettingWorksDownloadEvent { };
struct SyncSettingWorkEvent {
    QString uuid;
};
struct SyncSettingWorkDeleteEvent {
    QString uuid;
};
struct SyncSettingStepDeleteEvent {
    QString uuid;
};
struct SyncSettingMaterialEvent {
    QString uuid;
};
struct SyncSettingMaterialDeleteEvent {
    QString uuid;
};
struct SyncSettingApplicabilityDeleteEvent {
    QString uuid;
};
struct SyncSettingsEvent { };
struct SyncGetSettingMaterialsEvent { };
struct SyncPushEvent { };
struct SyncAllEvent { };

using SyncEvent = std::variant<SyncProjectsEvent, SyncProjectEvent, SyncProjectDeleteEvent, SyncSettingWorksUploadEvent,
    SyncSettingWorksDownloadEvent, SyncSettingWorkEvent, SyncSettingWorkDeleteEvent, SyncSettingStepDeleteEvent,
    SyncSettingMaterialEvent, SyncSettingMaterialDeleteEvent, SyncSettingApplicabilityDeleteEvent, SyncSettingsEvent,
    SyncGetSettingMaterialsEvent, SyncPushEvent, SyncAllEvent>;

// The event's class name ("SyncAllEvent", …).
QString syncEventName(const SyncEvent& event);
