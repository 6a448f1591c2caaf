#include "bloc/sync/bloc/sync_type.h"

#include "l10n/app_localizations.h"

QString syncTypeDisplayName(SyncType type, const AppLocalizations& l)
{
    switch (type) {
    case SyncType::unknown:
        return l.sync_kind_unknown();
    case SyncType::projects:
        return l.sync_kind_projects();
    case SyncType::works:
        return l.sync_kind_works();
    case SyncType::steps:
        return l.sync_kind_steps();
    case SyncType::applicabilities:
        return l.sync_kind_applicabilities();
    case SyncType::materials:
        return l.sync_kind_materials();
    case SyncType::settings:
        return l.sync_kind_settings();
    case SyncType::push:
        return l.sync_kind_push();
    case SyncType::all:
        return l.sync_kind_all();
    }
    return l.sync_kind_unknown();
}

QString syncFailedMessage(SyncDirection direction, SyncType type, int attempts, const AppLocalizations& l)
{
    const QString kind = syncTypeDisplayName(type, l);
    switch (direction) {
    case SyncDirection::upload:
        return l.sync_upload_failed(kind, attempts);
    case SyncDirection::download:
        return l.sync_download_failed(kind, attempts);
    case SyncDirection::queue:
        return l.sync_delete_not_recorded(kind, attempts);
    }
    return l.sync_upload_failed(kind, attempts);
}

QString syncRefusedMessage(SyncType type, int status, const QString& reason, const AppLocalizations& l)
{
    const QString kind = syncTypeDisplayName(type, l);
    return reason.isEmpty() ? l.sync_server_refused_plain(kind, status) : l.sync_server_refused(kind, status, reason);
}
