#pragma once

#include <QString>
#include <QStringList>

class AppLocalizations;

// The kind of work a sync state or a failure count belongs to.
enum class SyncType { unknown, projects, works, steps, applicabilities, materials, settings, push, all };

// The kind's name in the retry messages, in the catalogue's language ("Проекты", …).
QString syncTypeDisplayName(SyncType type, const AppLocalizations& l);

// Which way the work of a one-record or one-kind event goes, as its failure names it:
// to the server, from the server, or only into this device's queue of delete notices.
enum class SyncDirection { upload, download, queue };

// The error state's text once the retry rule gave up on such work after `attempts`
// attempts: what failed, the kind, the attempts made (only when it was tried again),
// and that nothing here was lost.
QString syncFailedMessage(SyncDirection direction, SyncType type, int attempts, const AppLocalizations& l);

// The error state's text when the server refused the work's request with a status of
// its own (trying again does not help): the kind and the status. The server's own
// words (in its language, not the interface's) go to the log only.
QString syncRefusedMessage(SyncType type, int status, const AppLocalizations& l);

// What the user reads of projects the server refused for good, by title: those too
// large for the server (with what to do), then those it does not take; empty when both
// lists are.
QString syncRefusedProjectsText(const QStringList& tooLarge, const QStringList& notAccepted, const AppLocalizations& l);
