/*
 * Turns sync kinds and outcomes into text for the user. The wording comes from the localisation
 * object passed in; the code here picks the phrase and fills in the kind, counts or titles.
 */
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
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new kind lacks a case.
    return l.sync_kind_unknown();
}

QString syncFailedMessage(SyncDirection direction, SyncType type, int attempts, const AppLocalizations& l)
{
    const QString kind = syncTypeDisplayName(type, l);
    // A count of attempts says something only when the work was tried again.
    const bool once = attempts <= 1;
    // Uploads leave the switch and use the last return. With 1 attempt the "once" phrase is
    // chosen, with 3 the phrase that takes the count; 0 also counts as once.
    switch (direction) {
    case SyncDirection::upload:
        break;
    case SyncDirection::download:
        return once ? l.sync_download_failed_once(kind) : l.sync_download_failed(kind, attempts);
    case SyncDirection::queue:
        return once ? l.sync_delete_not_recorded_once(kind) : l.sync_delete_not_recorded(kind, attempts);
    }
    return once ? l.sync_upload_failed_once(kind) : l.sync_upload_failed(kind, attempts);
}

QString syncRefusedMessage(SyncType type, int status, const AppLocalizations& l)
{
    return l.sync_server_refused_plain(syncTypeDisplayName(type, l), status);
}

QString syncRefusedProjectsText(const QStringList& tooLarge, const QStringList& notAccepted, const AppLocalizations& l)
{
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    if (!tooLarge.isEmpty())
        parts << l.sync_projects_too_large(tooLarge.join(separator));
    if (!notAccepted.isEmpty())
        parts << l.sync_projects_not_accepted(notAccepted.join(separator));
    // Joining puts a space only between two parts, so a single filled list gives its sentence
    // alone and two empty lists give an empty string.
    return parts.join(QLatin1Char(' '));
}
