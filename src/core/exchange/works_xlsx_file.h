#pragma once

#include "data/models/setting_work_model.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_step_entity.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class WorksImportPlanner;

// The works catalogue as a workbook a person can read and edit: one sheet per
// section (a row per work, link cells to its members and norms), then "Материалы"
// (a line per norm) and "Списки" (the unit names).
namespace WorksXlsxFile {

inline constexpr char16_t kMaterialsSheet[] = u"Материалы";
inline constexpr char16_t kListsSheet[] = u"Списки";

// The sheet names of sections with these titles, in order: characters a sheet name
// cannot hold become "_", cut to 31 characters, and repeats (ignoring case) or the
// two fixed sheet names get " (2)", " (3)", ...
QStringList sheetNames(const QStringList& titles);

// Shortest text that reads back to the same value, with a point and ".0" for whole
// values.
QString numberText(double value);

// Throws std::runtime_error when the writer fails.
QByteArray write(const QList<SettingApplicabilityEntity>& sections, const QList<SettingWorkModel>& works,
    const QList<SettingStepEntity>& steps, const QStringList& workUnits, const QStringList& materialUnits);

// Reads the workbook for an import; materials of "Материалы" go to the planner.
// Throws WorksImportError when the file is not a workbook or a value is malformed.
QList<SettingWorkModel> read(const QByteArray& bytes, WorksImportPlanner& planner, const QStringList& workUnits,
    const QStringList& materialUnits);

} // namespace WorksXlsxFile
