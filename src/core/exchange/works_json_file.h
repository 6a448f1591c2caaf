#pragma once

#include "data/models/setting_work_model.h"
#include "domain/entities/setting_applicability_entity.h"

#include <QByteArray>
#include <QList>

class WorksImportPlanner;

// The works catalogue as one JSON document: {"works": [...], "applicabilities": [...]},
// compact, keys in the exchange order. Older files hold only the list of works.
namespace WorksJsonFile {

QByteArray write(const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works);
// The same document built through the records' JSON writers: slower, the reference
// that tests hold the fast writer to.
QByteArray writeWithRecordWriters(
    const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works);

// Reads the file for an import: checks UTF-8 and JSON, applies the file's section
// list to the planner and reads every work item. Throws WorksImportError when the
// file cannot be used, also when one item cannot be read (the message names the
// work and the key).
QList<SettingWorkModel> read(const QByteArray& bytes, WorksImportPlanner& planner);

} // namespace WorksJsonFile
