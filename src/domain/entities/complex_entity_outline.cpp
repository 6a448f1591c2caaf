/*
 * Connects the stored outline text with the OutlineData functions that interpret and measure it.
 * Each reader decodes the text afresh through getData() and caches nothing, so a change to the
 * data shows at once, but the stored measures stay as they were until updateMeasures() runs.
 */
#include "domain/entities/complex_entity.h"

#include "ground/outline_data.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json ComplexEntity::getData() const
{
    return OutlineData::parse(data);
}

void ComplexEntity::setData(const nlohmann::ordered_json& map)
{
    // dump() throws on invalid UTF-8 before the assignment happens, so the previous outline
    // survives a failure. The measures are not refreshed here.
    data = QString::fromStdString(map.dump());
}

ComplexEntity::WallsSettings ComplexEntity::getWallsSettings() const
{
    return OutlineData::readWalls(getData());
}

nlohmann::ordered_json ComplexEntity::getWallSettings(const WallsSettings& walls, qint64 wall)
{
    return OutlineData::wallSettings(walls, wall);
}

std::optional<PlanePath> ComplexEntity::getSimplePath() const
{
    const auto decoded = getData();
    const auto points = decoded.find("points");
    // A missing key and an explicit null both mean that there are no corners; any other value is
    // left to readPoints to judge.
    if (points == decoded.end() || points->is_null())
        return std::nullopt;
    return OutlineData::simplePath(OutlineData::readPoints(decoded));
}

PlanePath ComplexEntity::getPath() const
{
    return OutlineData::path(getData());
}

void ComplexEntity::updateMeasures()
{
    // Everything is computed before anything is written, so a fault keeps the old measures.
    const auto m = OutlineData::measure(getData(), height.value_or(0.0));
    squareFloor = m.squareFloor;
    squareCeiling = m.squareCeiling;
    squareWall = m.squareWall;
    perimeterFloor = m.perimeterFloor;
    perimeterCeiling = m.perimeterCeiling;
    perimeterWall = m.perimeterWall;
}

double ComplexEntity::columnsAreaCm2() const
{
    try {
        return OutlineData::columnsAreaCm2(getData());
    } catch (const OutlineDataError&) {
        // A result of 0 can therefore mean either no columns or unreadable data. Exceptions of
        // other types still reach the caller.
        return 0.0;
    }
}
