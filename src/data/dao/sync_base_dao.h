#pragma once

#include <QString>

#include <optional>

class Connection;

// Per synchronised record, the version of the server's copy that the record here was
// last brought level with: the copy a download stored, or the one an accepted upload
// sent. A download that brings another version while the record holds an unsent edit
// found the server's copy changed meanwhile on another device, whatever the two
// version numbers say. One table per kind, all of one shape; uuids match in any
// letter case, as the records' own look-ups match them. Inside the caller's
// transaction.
namespace SyncBaseDao {

enum class Kind { project, settingWork, settingMaterial, settingStep, settingApplicability };

// The table that holds the kind's versions.
QString table(Kind kind);
// The kinds' tables, for the schema.
inline constexpr const char* kProjectTable = "ProjectSyncBase";
inline constexpr const char* kSettingWorkTable = "SettingWorkSyncBase";
inline constexpr const char* kSettingMaterialTable = "SettingMaterialSyncBase";
inline constexpr const char* kSettingStepTable = "SettingStepSyncBase";
inline constexpr const char* kSettingApplicabilityTable = "SettingApplicabilitySyncBase";

// None when not known.
std::optional<qint64> version(Connection& c, Kind kind, const QString& uuid);
void set(Connection& c, Kind kind, const QString& uuid, qint64 version);
void drop(Connection& c, Kind kind, const QString& uuid);

// Whether a record that holds an unsent edit may keep it over the server's copy of
// `serverVersion`: only while that copy is the one it was last level with.
bool editGoesUpOver(Connection& c, Kind kind, const QString& uuid, qint64 serverVersion);

} // namespace SyncBaseDao
