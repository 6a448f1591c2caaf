#pragma once

#include <QList>

class SettingApplicabilityEntity;
class WorkEntity;

// The order of works in an estimate, its screens and documents: by the sort index of
// their catalogue section (uuid looked up ignoring case; a section missing from the
// catalogue goes last), then by the lower-cased section uuid, then by id. A strict
// order, so a stale or deleted section never breaks the sort; equal keys keep their order.
void sortWorksBySection(QList<WorkEntity>& works, const QList<SettingApplicabilityEntity>& sections);
