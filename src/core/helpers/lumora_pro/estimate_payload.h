#pragma once

#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>

#include <nlohmann/json.hpp>

class AppLocalizations;

// The partner service's estimate document (format version 1): one section per room
// with its works, then its materials, each priced item with its name, unit, quantity
// (a real, four decimals at most) and unit price in kopecks; sections of more than
// 500 items are split into numbered parts. Works and materials of none of the rooms
// go to a works and a materials section at the end; lines without a quantity above
// zero are left out. Lengths count UTF-16 code units. Throws
// LumoraProEmptyEstimateException when no section is left and
// LumoraProTooLargeException for more than 100 sections. Reads no storage.
nlohmann::ordered_json buildLumoraProEstimate(const AppLocalizations& texts, const QList<MaterialEntity>& materials,
    const ProjectEntity& project, const QList<RoomEntity>& rooms, const QList<WorkEntity>& works);

namespace LumoraProPayload {
inline constexpr int kMaxSections = 100;
inline constexpr int kMaxItems = 500;
inline constexpr int kTitleLength = 255;
inline constexpr int kNameLength = 1000;
inline constexpr int kUnitLength = 32;
inline constexpr qint64 kMaxKopecks = 100000000000LL;

// The pieces of the document, open for their tests.
QString cleanText(const std::optional<QString>& text);
std::optional<double> quantity(const std::optional<double>& value);
qint64 kopecks(double amount);
} // namespace LumoraProPayload
