#pragma once

#include <QString>

class AppLocalizations;

// The kind of work a sync state or a failure count belongs to.
enum class SyncType { unknown, projects, works, steps, applicabilities, materials, settings, push, all };

// The kind's name in the retry messages, in the catalogue's language ("Проекты", …).
QString syncTypeDisplayName(SyncType type, const AppLocalizations& l);
