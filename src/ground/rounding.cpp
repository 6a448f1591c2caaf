#include "ground/rounding.h"

#include <cfloat>
#include <cmath>

namespace {

double scaleFor(int decimals)
{
    return std::pow(10.0, decimals);
}

// Snaps a value measured in whole units to the nearest whole number when it lies
// within the noise band around it.
double snapUnits(double units)
{
    if (!std::isfinite(units))
        return units;
    const double nearest = std::round(units);
    const double tolerance = std::max(0.5e-9, std::fabs(units) * 4 * DBL_EPSILON);
    return std::fabs(units - nearest) <= tolerance ? nearest : units;
}

// Leaves the result of a step without a negative zero.
double clean(double value)
{
    return value == 0.0 ? 0.0 : value;
}

} // namespace

double Rounding::snap(double value, int decimals)
{
    const double scale = scaleFor(decimals);
    const double snapped = snapUnits(value * scale);
    // Only a value that lies on (or was snapped to) a whole number of units changes.
    return snapped == std::round(snapped) ? clean(snapped / scale) : value;
}

double Rounding::ceilTo(double value, int decimals)
{
    const double scale = scaleFor(decimals);
    return clean(std::ceil(snapUnits(value * scale)) / scale);
}

double Rounding::floorTo(double value, int decimals)
{
    const double scale = scaleFor(decimals);
    return clean(std::floor(snapUnits(value * scale)) / scale);
}

double Rounding::roundTo(double value, int decimals)
{
    const double scale = scaleFor(decimals);
    // Snap at half units too, so that 1.005 (stored as 1.00499999999999989...) counts
    // as the half it was typed as.
    const double units = value * scale;
    const double doubled = snapUnits(units * 2) / 2;
    return clean(std::round(doubled) / scale);
}
